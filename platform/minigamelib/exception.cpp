#include "platform/minigamelib/exception.h"

#include <cstdarg>

#include "platform/kscommon/utils.h"

namespace MiniGameLib
{

CException::CException(const char* format, ...)
{
    char buffer[1000] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        KSCommon::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
    }
    m_message = buffer;
}

} // namespace MiniGameLib
