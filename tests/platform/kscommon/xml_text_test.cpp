#include <string>

#include <gtest/gtest.h>

#include "platform/kscommon/xml_text.h"
#include "tests/support/xml_depth.h"

namespace
{

std::string repeated(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// The deepest element level TinyXML reaches on text, unguarded.
int parsedDepth(const std::string& text, TiXmlEncoding encoding)
{
    std::string padded = text + std::string(4, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str(), nullptr, encoding);
    return zvtest::elementDepth(document);
}

std::string nested(int levels, const std::string& open = "<a>")
{
    return repeated(open, levels) + repeated("</a>", levels);
}

TEST(XmlText, ElementDepthIsFoundAsTinyXmlReadsTags)
{
    const int limit = 3;
    struct Case {
        std::string text;
        size_t deeperAt;
    };
    const Case cases[] = {
        {nested(3), std::string::npos},
        {nested(4), 9},
        {"<r>" + std::string("<a/><a/><a/><a/><a/>") + "</r>", std::string::npos},
        // Self-closing look-alikes inside attribute values hide no depth.
        {nested(4, "<a x=\"/>\">"), 30},
        {nested(4, "<a x = '/>'>"), 36},
        // Tags in comments, CDATA and declarations are not elements.
        {"<?xml version='1.0'?><!-- <a><a><a><a> --><r><![CDATA[<a><a><a><a>]]></r>", std::string::npos},
        {"<!DOCTYPE r><r><a><b><c>", 21},
        // Closing more than was opened does not buy depth.
        {"</a></a></a><a><a><a><a>", 21},
        // An unterminated tag or comment ends the scan.
        {"<a><a><a x='", std::string::npos},
        {"<a><!-- <a><a><a>", std::string::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.deeperAt, KSCommon::findElementDeeperThan(c.text, limit)) << c.text;
}

// Where TinyXML reads bytes otherwise than one at a time, the guard counts
// the depth it reaches, no more and no less.
TEST(XmlText, DepthIsCountedWithTinyXmlsStrides)
{
    const std::string declaration = "<?xml version=\"1.0\"?>";
    // Read as UTF-8, a lead byte takes the three bytes after it along, so
    // "</a>" after it is text.
    const std::string hiddenEnd = repeated("<a>\xF0</a>", 4);
    struct Case {
        const char* name;
        std::string text;
        TiXmlEncoding encoding;
        int depth;
    };
    const Case cases[] = {
        {"UTF-8 after a declaration without encoding", declaration + hiddenEnd, TIXML_DEFAULT_ENCODING, 4},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF" + hiddenEnd, TIXML_DEFAULT_ENCODING, 4},
        {"UTF-8 chosen by the caller", hiddenEnd, TIXML_ENCODING_UTF8, 4},
        {"UTF-8 named in the declaration", "<?xml version='1.0' encoding='utf-8'?>" + hiddenEnd, TIXML_DEFAULT_ENCODING,
         4},
        {"UTF-8 named with an entity", "<?xml version='1.0' encoding='UTF&#45;8'?>" + hiddenEnd, TIXML_DEFAULT_ENCODING,
         4},
        {"bytes without a declaration", hiddenEnd, TIXML_DEFAULT_ENCODING, 1},
        {"bytes in a legacy encoding", "<?xml version='1.0' encoding='ISO-8859-1'?>" + hiddenEnd,
         TIXML_DEFAULT_ENCODING, 1},
        {"bytes chosen by the caller", declaration + hiddenEnd, TIXML_ENCODING_LEGACY, 1},
        {"a declaration inside an element comes too late", "<r>" + declaration + hiddenEnd + "</r>",
         TIXML_DEFAULT_ENCODING, 2},
        {"a quote taken along", declaration + repeated("<a x=\"\xF0\"/>\">", 4), TIXML_DEFAULT_ENCODING, 4},
        {"end tags in a quoted declaration value", repeated("<a><?xml version=\"></a>\"?>", 4), TIXML_DEFAULT_ENCODING,
         4},
        {"end tags in a numeric entity", repeated("<a>&#</a>#1;", 4), TIXML_DEFAULT_ENCODING, 4},
        {"end tags in a hexadecimal entity", repeated("<a>&#x</a>x1;", 4), TIXML_DEFAULT_ENCODING, 4},
        // TinyXML stops at the first error, or at text after the first element.
        {"a repeated attribute", "<a x='1' x='2'>" + nested(4), TIXML_DEFAULT_ENCODING, 1},
        {"a wrong end tag", "<a><b></c>" + nested(4), TIXML_DEFAULT_ENCODING, 2},
        {"text after the first element", "<a/>text" + nested(4), TIXML_DEFAULT_ENCODING, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.depth, parsedDepth(c.text, c.encoding));
        EXPECT_NE(std::string::npos, KSCommon::findElementDeeperThan(c.text, c.depth - 1, c.encoding));
        EXPECT_EQ(std::string::npos, KSCommon::findElementDeeperThan(c.text, c.depth, c.encoding));
    }
}

TEST(XmlText, ReferenceDigitsAreReadUpToTheFirstOtherCharacter)
{
    struct Case {
        std::string text;
        bool hex;
        size_t read;
        uint32_t low;
        bool pastUnicode;
    };
    const Case cases[] = {
        {"65;", false, 2, 65, false},
        {"aF;", true, 2, 0xAF, false},
        {"aF;", false, 0, 0, false},
        {";", true, 0, 0, false},
        {"x41", true, 0, 0, false},
        {"0001F600", true, 8, 0x1F600, false},
        {"10FFFF", true, 6, 0x10FFFF, false},
        {"110000", true, 6, 0x110000, true},
        {"1114111", false, 7, 0x10FFFF, false},
        {"1114112", false, 7, 0x110000, true},
        // Modulo 2^32, as TinyXML keeps it; past every code point all the same.
        {"100000041", true, 9, 0x41, true},
        {"4294967361", false, 10, 65, true},
        {"123456789012345678901234567890", false, 30, 1312754386u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KSCommon::SReferenceNumber number;
        number.low = 7;
        number.pastUnicode = true;
        EXPECT_EQ(c.read, KSCommon::readReferenceDigits(c.text, c.hex, number));
        EXPECT_EQ(c.low, number.low);
        EXPECT_EQ(c.pastUnicode, number.pastUnicode);
    }
}

TEST(XmlText, TooDeepTextsAreRefusedWithTheirPlaceAndOthersParse)
{
    TiXmlDocument deep;
    KSCommon::SXmlFailure failure;
    EXPECT_FALSE(KSCommon::parseXml("<r>\n  " + nested(3), deep, TIXML_DEFAULT_ENCODING, &failure, 3));
    EXPECT_EQ(nullptr, deep.RootElement());
    EXPECT_EQ(2, failure.row);
    EXPECT_EQ(9, failure.column);
    EXPECT_EQ("Elements nested deeper than 3 levels", failure.description);

    // A huge depth is refused quickly, before TinyXML recurses into it.
    TiXmlDocument huge;
    EXPECT_FALSE(KSCommon::parseXml(nested(200000), huge));
    TiXmlDocument hidden;
    EXPECT_FALSE(KSCommon::parseXml("<?xml version=\"1.0\"?>\n" + repeated("<a>\xF0</a>", 200000), hidden,
                                    TIXML_DEFAULT_ENCODING, &failure));
    EXPECT_EQ(2, failure.row);
    EXPECT_EQ(1 + 8 * KSCommon::MAX_XML_NESTING, failure.column);

    TiXmlDocument broken;
    EXPECT_FALSE(KSCommon::parseXml("<r></s>", broken, TIXML_DEFAULT_ENCODING, &failure));
    EXPECT_EQ(1, failure.row);
    EXPECT_EQ(std::string(broken.ErrorDesc()), failure.description);

    TiXmlDocument fine;
    ASSERT_TRUE(KSCommon::parseXml(nested(KSCommon::MAX_XML_NESTING), fine));
    EXPECT_STREQ("a", fine.RootElement()->Value());
}

// An element with n attributes a0="0" a1="1" ..., its tag left open when
// closed is false.
std::string attributes(int n, bool closed = true)
{
    std::string text = "<r>\n <e";
    for (int i = 0; i < n; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return closed ? text + "/></r>" : text;
}

TEST(XmlText, ElementsWithMoreAttributesThanOurFilesNeedAreRefusedBeforeParsing)
{
    TiXmlDocument fine;
    ASSERT_TRUE(KSCommon::parseXml(attributes(KSCommon::MAX_XML_ATTRIBUTES), fine));
    EXPECT_STREQ(std::to_string(KSCommon::MAX_XML_ATTRIBUTES - 1).c_str(),
                 fine.RootElement()->FirstChildElement("e")->Attribute(
                     ("a" + std::to_string(KSCommon::MAX_XML_ATTRIBUTES - 1)).c_str()));

    KSCommon::SXmlFailure failure;
    // TinyXML would take quadratic time over the attributes of a tag even
    // when it then gives up on it: such tags are refused too.
    for (const std::string& text :
         {attributes(KSCommon::MAX_XML_ATTRIBUTES + 1), attributes(40000), attributes(40000, false)}) {
        TiXmlDocument many;
        EXPECT_FALSE(KSCommon::parseXml(text, many, TIXML_DEFAULT_ENCODING, &failure)) << text.size();
        EXPECT_EQ(nullptr, many.RootElement());
        EXPECT_EQ(2, failure.row);
        EXPECT_EQ(2, failure.column);
        EXPECT_EQ("An element with more than " + std::to_string(KSCommon::MAX_XML_ATTRIBUTES) + " attributes",
                  failure.description);
    }
    // The depth scan alone takes any number.
    EXPECT_EQ(std::string::npos, KSCommon::findElementDeeperThan(attributes(40000), 2));
}

} // namespace
