/*
 * Checks the conversions between enum values and their texts, for platforms and for hash
 * functions. The two families treat unknown text differently: a platform throws a std::string, a
 * hash function falls back to EHF_NONE. Unknown enum values throw in both.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kscommon/platform_names.h"
#include "tests/support/thrown_text.h"

using namespace KSCommon;
using zvtest::thrownText;

TEST(PlatformNames, EveryPlatformConvertsBothWays)
{
    const struct {
        EPlatform platform;
        const char* text;
    } cases[] = {{EP_LINUX_I386, "linux-i386"},
                 {EP_LINUX_AMD64, "linux-amd64"},
                 {EP_WINDOWS_I386, "windows-i386"},
                 {EP_WINDOWS_AMD64, "windows-amd64"},
                 {EP_MACOSX_AMD64, "macosx-amd64"}};
    for (int i = 0; i < 5; ++i) {
        // The table order pins the numeric values 0 to 4, so reordering the enum fails here even
        // if the texts still match.
        EXPECT_EQ(i, static_cast<int>(cases[i].platform));
        EXPECT_EQ(cases[i].text, platformToString(cases[i].platform));
        EXPECT_EQ(cases[i].platform, platformFromString(cases[i].text));
    }
    EXPECT_EQ(EP_LINUX_I386, getCurrentPlatform());
}

TEST(PlatformNames, UnknownPlatformsThrowTheirTexts)
{
    // 5 is the first value after EP_MACOSX_AMD64 and -1 lies just below the first, so both ends of
    // the range are tried.
    EXPECT_EQ("KSCommon::platformToString - Invalid platform",
              thrownText([] { platformToString(static_cast<EPlatform>(5)); }));
    EXPECT_EQ("KSCommon::platformToString - Invalid platform",
              thrownText([] { platformToString(static_cast<EPlatform>(-1)); }));
    // Matching is exact: another case, a trailing blank or a mere prefix is refused.
    for (const char* text : {"Linux-i386", "", "linux-i386 ", "linux"}) {
        try {
            platformFromString(text);
            ADD_FAILURE() << text;
        } catch (const std::string& error) {
            EXPECT_EQ("KSCommon::platformFromString - Invalid platform string", error);
        }
    }
}

TEST(PlatformNames, HashFunctionTexts)
{
    EXPECT_EQ("", hashFunctionToString(EHF_NONE));
    EXPECT_EQ("sha256", hashFunctionToString(EHF_SHA256));
    EXPECT_EQ("KSCommon::hashFunctionToString() - Invalid hash function",
              thrownText([] { hashFunctionToString(static_cast<EHashFunction>(2)); }));
    EXPECT_EQ(EHF_SHA256, hashFunctionFromString("sha256"));
    for (const char* text : {"SHA256", "", "sha-256", "md5"})
        EXPECT_EQ(EHF_NONE, hashFunctionFromString(text)) << text;
}
