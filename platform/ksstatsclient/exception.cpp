/*
 * Stores an error code with a message, either given complete or formatted from printf-style
 * arguments.
 */
#include "platform/ksstatsclient/exception.h"

#include <cstdarg>

#include "platform/kscommon/utils.h"

namespace KSStatsClient
{

CException::CException(EErrorCode code, const std::string& message) : m_code(code), m_message(message) {}

// A plain literal selects this overload, so a '%' in it starts a conversion; a std::string selects
// the other.
CException::CException(EErrorCode code, const char* format, ...) : m_code(code)
{
    va_list args;
    va_start(args, format);
    m_message = KSCommon::formatMessage(format, args);
    va_end(args);
}

} // namespace KSStatsClient
