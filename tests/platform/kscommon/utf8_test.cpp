#include <gtest/gtest.h>

#include <string>

#include "platform/kscommon/utf8.h"

TEST(Utf8, DecodesWellFormedSequencesOnly)
{
    struct Case {
        std::string text;
        bool wellFormed;
        uint32_t codePoint;
        size_t length;
    };
    const Case cases[] = {
        {"a", true, 'a', 1},
        {"\xC3\xB1", true, 0xF1, 2},
        {"\xE2\x82\xAC", true, 0x20AC, 3},
        {"\xEF\xBF\xBF", true, 0xFFFF, 3},
        {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"\xC0\x80", false, 0, 0},         // overlong
        {"\xE0\x9F\xBF", false, 0, 0},     // overlong
        {"\xF0\x8F\xBF\xBF", false, 0, 0}, // overlong
        {"\xED\xA0\x80", false, 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", false, 0, 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", false, 0, 0},
        {"\x80", false, 0, 0},
        {"\xE2\x82", false, 0, 0}, // cut short by the end
        {"\xE2\x82"
         "a",
         false, 0, 0}, // by a byte that does not continue it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t codePoint = 0;
        size_t length = 0;
        // Read after a byte of its own, as within a text.
        ASSERT_EQ(c.wellFormed, KSCommon::decodeUtf8("x" + c.text, 1, codePoint, length));
        if (c.wellFormed) {
            EXPECT_EQ(c.codePoint, codePoint);
            EXPECT_EQ(c.length, length);
        }
    }
}
