/*
 * Checks the attribute text printAttr builds for each value type, and that escapeXml output
 * survives a TinyXML parse unchanged, both as an attribute and as element content.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <tinyxml.h>

#include "worldfiles/print_attr.h"

using Zarvoline::escapeXml;
using Zarvoline::printAttr;

TEST(PrintAttr, ValueTexts)
{
    // Each result carries a space on both sides, so attributes can be joined as they are. Floats
    // have six significant digits: 123.456789 becomes 123.457, and 1000000 needs seven digits, so
    // it turns to 1e+06.
    struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {printAttr("w", 1024.0f), " w=\"1024\" "},
        {printAttr("w", 0.2f), " w=\"0.2\" "},
        {printAttr("w", 1000000.0f), " w=\"1e+06\" "},
        {printAttr("w", 0.00001f), " w=\"1e-05\" "},
        {printAttr("w", 123.456789f), " w=\"123.457\" "},
        {printAttr("w", -0.0001f), " w=\"-0.0001\" "},
        {printAttr("w", std::numeric_limits<float>::max()), " w=\"3.40282e+38\" "},
        {printAttr("n", uint32_t(4000000000u)), " n=\"4000000000\" "},
        {printAttr("n", int32_t(-7)), " n=\"-7\" "},
        {printAttr("b", true), " b=\"true\" "},
        {printAttr("b", false), " b=\"false\" "},
        {printAttr("s", std::string("plain text")), " s=\"plain text\" "},
        {printAttr("s", std::string("<a & \"b\">")), " s=\"&lt;a &amp; &quot;b&quot;&gt;\" "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.text);
}

TEST(PrintAttr, EscapedTextsReadBackByteForByte)
{
    // TinyXML by default trims and condenses white space in element text, so blanks, tabs and line
    // breaks are the hard cases here. "&#x41;" must come back as those six characters, not as A.
    const std::string texts[] = {
        "",       "plain",           " lead and trail ", "two  spaces",           "tab\there", "line\nbreak\r\n",
        "&#x41;", "&amp; &lt; '\"'", "\x01\x1f\x7f",     "\xc3\xb1o\xe2\x82\xac", "   ",       " \r\n\t",
    };
    for (const std::string& text : texts) {
        TiXmlDocument document;
        document.Parse(("<e a=\"" + escapeXml(text, true) + "\">" + escapeXml(text, false) + "</e>").c_str());
        ASSERT_FALSE(document.Error()) << text;
        EXPECT_EQ(text, document.RootElement()->Attribute("a"));
        // GetText gives null for an element with no text, as happens for the empty string.
        const char* content = document.RootElement()->GetText();
        EXPECT_EQ(text, content ? content : "");
    }
}
