#pragma once

#include <exception>
#include <string>

// The one exception the game's own code throws: an integer code and a
// printf-formatted message. Codes in use: -1 general failure, -13 missing or
// invalid resource data / video / images / failed writes, -14 screen GUI and
// image-cache bookkeeping failures.
class CException : public std::exception
{
public:
    // Code 0, "Unknown exception".
    CException();
    // Formats the message like printf; a text longer than 999 characters is cut.
    CException(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    int obtenerCodigo() const { return m_code; }
    const char* obtenerDescripcion() const { return m_message; }
    const char* what() const noexcept override { return m_message; }
    // The message without the blanks and line end it closes with, to say
    // inside another line.
    std::string reason() const { return withoutLineEnd(m_message); }
    // text without the blanks and line ends it closes with.
    static std::string withoutLineEnd(std::string text);

    static constexpr int MESSAGE_SIZE = 1000;

private:
    int m_code;
    char m_message[MESSAGE_SIZE];
};
