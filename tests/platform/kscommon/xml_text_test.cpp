#include <string>

#include <gtest/gtest.h>

#include "platform/kscommon/xml_text.h"

namespace
{

std::string nested(int levels, const std::string& open = "<a>")
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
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

    TiXmlDocument broken;
    EXPECT_FALSE(KSCommon::parseXml("<r></s>", broken, TIXML_DEFAULT_ENCODING, &failure));
    EXPECT_EQ(1, failure.row);
    EXPECT_EQ(std::string(broken.ErrorDesc()), failure.description);

    TiXmlDocument fine;
    ASSERT_TRUE(KSCommon::parseXml(nested(KSCommon::MAX_XML_NESTING), fine));
    EXPECT_STREQ("a", fine.RootElement()->Value());
}

} // namespace
