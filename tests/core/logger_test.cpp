/*
 * Captures stderr to show that a message is written when its level does not exceed
 * currentLogLevel, and that log returns the characters written, 0 when dropped.
 */
#include <gtest/gtest.h>

#include "core/logger.h"

TEST(CLogger, WritesExactlyTheTextUpToTheThreshold)
{
    int saved = CLogger::currentLogLevel;
    testing::internal::CaptureStderr();
    CLogger::currentLogLevel = 3;
    EXPECT_EQ(5, CLogger::log(3, "a%d%s", 1, "bcd"));
    EXPECT_EQ(4, CLogger::log(0, "ef\n "));
    CLogger::currentLogLevel = 2;
    EXPECT_EQ(0, CLogger::log(3, "hidden"));
    EXPECT_EQ(1, CLogger::log(-1, "g"));
    std::string written = testing::internal::GetCapturedStderr();
    CLogger::currentLogLevel = saved;
    EXPECT_EQ("a1bcdef\n g", written);
}
