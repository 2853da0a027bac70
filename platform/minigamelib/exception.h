#pragma once

#include <exception>
#include <string>

namespace MiniGameLib
{

// The exception of the installed-minigame record and the plug-in interface:
// a printf-formatted message of at most 999 characters.
class CException : public std::exception
{
public:
    explicit CException(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace MiniGameLib
