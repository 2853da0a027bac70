#pragma once

#include <exception>
#include <string>

namespace KSStatsClient
{

// The statistics client's exception (distinct from the program-wide CException).
class CException : public std::exception
{
public:
    enum EErrorCode {
        EEC_SUCCESS = 0, // only inside a response's result, never thrown
        EEC_GENERAL = 1,
        EEC_MALFORMED = 4 // malformed value or unknown method
    };

    CException(EErrorCode code, const std::string& message);
    // printf-style; at most 999 characters are kept.
    CException(EErrorCode code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ~CException() override {}

    const char* what() const noexcept override { return m_message.c_str(); }
    EErrorCode getErrorCode() const { return m_code; }
    const std::string& getMessage() const { return m_message; }

private:
    EErrorCode m_code;
    std::string m_message;
};

} // namespace KSStatsClient
