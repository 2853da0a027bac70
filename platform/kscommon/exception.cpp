/*
 * Fills the fixed message buffer of CException and trims the ends of texts.
 */
#include "platform/kscommon/exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CException::CException() : m_code(0)
{
    std::strcpy(m_message, "Unknown exception");
}

CException::CException(int code, const char* format, ...) : m_code(code)
{
    // Set first so that a null format leaves an empty message rather than unset bytes.
    m_message[0] = '\0';
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_message, sizeof m_message, format, args);
    va_end(args);
}

std::string CException::withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
