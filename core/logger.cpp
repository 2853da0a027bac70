/*
 * Filters printf-style messages by level against one shared threshold and writes those that pass
 * to stderr at once.
 */
#include "core/logger.h"

#include <cstdarg>
#include <cstdio>

int CLogger::currentLogLevel = 3;

int CLogger::log(ELogLevel level, const char* format, ...)
{
    if (level > currentLogLevel)
        return 0;
    va_list args;
    va_start(args, format);
    int written = std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    return written;
}
