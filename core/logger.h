#pragma once

// Log levels in use: 0 error, 1 information, 2 warning, 3 trace.
typedef int ELogLevel;

// The program's only log: printf-formatted text to stderr, exactly as given
// (no prefix, time or newline added), when the level passes the threshold.
class CLogger
{
public:
    static int currentLogLevel;

    // Writes and flushes when level <= currentLogLevel; returns the number of
    // characters written, 0 when filtered out, negative on an output error.
    static int log(ELogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
};
