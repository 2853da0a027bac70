/*
 * Formats the printf-style message at construction and stores it, so what() only hands out the
 * kept text.
 */
#include "platform/minigamelib/exception.h"

#include <cstdarg>

#include "platform/kscommon/utils.h"

namespace MiniGameLib
{

CException::CException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_message = KSCommon::formatMessage(format, args);
    va_end(args);
}

} // namespace MiniGameLib
