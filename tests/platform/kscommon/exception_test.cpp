/*
 * Checks how CException turns a code and a printf-style format into a message, and what its
 * accessors give back. Each test builds its own exception, so nothing carries over between them.
 * The last two cover what a handler relies on: catching through std::exception, and a message
 * trimmed of its ending.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/kscommon/exception.h"

TEST(CException, FormatsCodeAndMessage)
{
    CException e(-13, "CScreen::init Invalid bpp %d \n", 24);
    EXPECT_EQ(-13, e.obtenerCodigo());
    EXPECT_STREQ("CScreen::init Invalid bpp 24 \n", e.obtenerDescripcion());
    EXPECT_STREQ(e.obtenerDescripcion(), e.what());
}

TEST(CException, FormatWithoutArgumentsReducesDoubledPercent)
{
    CException e(-1, "100%% sure");
    EXPECT_STREQ("100% sure", e.what());
}

TEST(CException, LongMessageIsCutAt999Characters)
{
    std::string longText(1500, 'x');
    CException e(-1, "%s", longText.c_str());
    EXPECT_EQ(std::string(999, 'x'), e.what());
}

TEST(CException, DefaultIsCodeZeroUnknown)
{
    CException e;
    EXPECT_EQ(0, e.obtenerCodigo());
    EXPECT_STREQ("Unknown exception", e.what());
}

TEST(CException, SurvivesCopyWhenThrownAndCaughtAsStdException)
{
    try {
        throw CException(-14, "CStatsScreen::loadResources %s", "stats.xml");
    } catch (const std::exception& e) {
        EXPECT_STREQ("CStatsScreen::loadResources stats.xml", e.what());
        // A cast to a reference throws std::bad_cast on a mismatch, so this also proves that the
        // caught object is still a CException.
        EXPECT_EQ(-14, dynamic_cast<const CException&>(e).obtenerCodigo());
    }
}

TEST(CException, TheReasonIsTheMessageWithoutItsLineEnd)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CScreen::init Invalid bpp 24 \n", "CScreen::init Invalid bpp 24"},
        {"CException::reason no line end", "CException::reason no line end"},
        {"two \n lines \n\n", "two \n lines"},
        {" \n", ""},
    };
    // The blank before a final line end goes too, while the " \n" inside "two \n lines" stays.
    for (const auto& c : cases)
        EXPECT_EQ(c.second, CException(-1, "%s", c.first).reason()) << c.first;
}
