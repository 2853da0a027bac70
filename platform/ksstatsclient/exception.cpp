#include "platform/ksstatsclient/exception.h"

#include <cstdarg>

#include "platform/kscommon/utils.h"

namespace KSStatsClient
{

CException::CException(EErrorCode code, const std::string& message) : m_code(code), m_message(message) {}

CException::CException(EErrorCode code, const char* format, ...) : m_code(code)
{
    char buffer[1000];
    buffer[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        KSCommon::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
    }
    m_message = buffer;
}

} // namespace KSStatsClient
