#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "platform/kscommon/xml_text.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/value.h"
#include "platform/ksstatsclient/xml_rpc_values.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::W;
using zvtest::wireText;

namespace
{

std::string response(const std::string& body)
{
    return "<?xml version=\"1.0\"?><methodResponse>" + body + "</methodResponse>";
}

std::string nestedArrays(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<value><array><data>";
    for (int i = 0; i < depth; ++i)
        text += "</data></array></value>";
    return text;
}

} // namespace

TEST(XmlRpcValues, ParsesResponseValuesOnly)
{
    XmlRpcValue value;
    ASSERT_TRUE(XmlRpc::parseResponseValue(
        response("<params><param><value><array><data><value>a</value><value><i4>2</i4></value></data></array>"
                 "</value></param></params>"),
        value));
    EXPECT_EQ(wireText(W{"a", 2}), wireText(value));

    const std::string refused[] = {
        response("<fault><value><struct><member><name>faultCode</name><value><int>3</int></value></member>"
                 "<member><name>faultString</name><value>no</value></member></struct></value></fault>"),
        response("<params></params>"),
        response("<params><param>" + nestedArrays(70) + "</param></params>"), // the library's own limit
        response("<params><param>" + nestedArrays(KSCommon::MAX_XML_NESTING) + "</param></params>"),
        "<methodResponse>",
        "",
    };
    for (const std::string& text : refused)
        EXPECT_FALSE(XmlRpc::parseResponseValue(text, value)) << text.substr(0, 120);
}

TEST(XmlRpcValues, OnlyPlain64BitIntegersReachTheLibrary)
{
    struct Case {
        std::string element;
        bool read;
    };
    const Case cases[] = {
        {"<i8>-9223372036854775808</i8>", true},
        {"<i8>9223372036854775807</i8>", true},
        {"<i8>+0009223372036854775807</i8>", true},
        {"<ex:i8>-0</ex:i8>", true},
        {"<i8>9223372036854775808</i8>", false},
        {"<i8>-9223372036854775809</i8>", false},
        {"<ex:i8>99999999999999999999</ex:i8>", false},
        {"<i8>x</i8>", false},
        {"<i8>-</i8>", false},
        {"<i8>7 </i8>", false},
        {"<i8>1<!-- split -->2</i8>", false},
        {"<i8><![CDATA[x]]></i8>", false},
        {"<i8>&#120;</i8>", false},
        {"<i8 a=\"1\">x</i8>", false},
        {"<i8/>", false},
        {"<i8>", false},
        // Other types report their bad values without harm.
        {"<int>x</int>", false},
        {"<double>x</double>", false},
        {"<boolean>2</boolean>", false},
        {"<dateTime.iso8601>x</dateTime.iso8601>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        XmlRpcValue value;
        std::string failure;
        EXPECT_EQ(c.read,
                  XmlRpc::parseResponseValue(
                      response("<params><param><value>" + c.element + "</value></param></params>"), value, &failure))
            << failure;
        if (c.read) {
            EXPECT_EQ(XMLRPC_TYPE_I8, value.getType());
        }
    }

    // The library also reads UTF-16, where tags hold NUL bytes.
    std::string utf16 = "\xFF\xFE";
    for (char c : response("<params><param><value><i8>x</i8></value></param></params>"))
        utf16 += std::string(1, c) + '\0';
    XmlRpcValue value;
    std::string failure;
    EXPECT_FALSE(XmlRpc::parseResponseValue(utf16, value, &failure));
    EXPECT_EQ("A NUL byte in the XML text", failure);
}

TEST(XmlRpcValues, WhatIsWrittenReadsBackUpToTheLimit)
{
    // A text at the written limit, with the response around it.
    std::string text;
    const std::string wrapping = "<value><string></string></value>";
    const std::string longest(XmlRpc::MAX_WRITTEN_XML_BYTES - wrapping.size() - 200, 'a');
    ASSERT_TRUE(XmlRpc::serializeResponse(XmlRpc::makeString(longest), text));
    XmlRpcValue value;
    std::string failure;
    ASSERT_TRUE(XmlRpc::parseResponseValue(text, value, &failure)) << failure;
    EXPECT_TRUE(longest == XmlRpc::readString(value));

    // Longer texts are not written.
    EXPECT_FALSE(XmlRpc::serializeValue(XmlRpc::makeString(longest + std::string(201, 'a')), text));
}

TEST(XmlRpcValues, TextsThatAreNotUtf8AreReplaced)
{
    const std::string R = "\xEF\xBF\xBD"; // U+FFFD
    struct Case {
        std::string text;
        std::string held;
    };
    const Case cases[] = {
        {"plain \xC3\xB1 \xE2\x82\xAC \xEF\xBF\xBD", "plain \xC3\xB1 \xE2\x82\xAC \xEF\xBF\xBD"},
        {"\xff", R},
        {"a\xC0\x80"
         "b",
         "a" + R + R + "b"},                              // overlong
        {"\xED\xA0\x80", R + R + R},                      // a surrogate
        {"\xF0\x9F\x98\x80!", R + "!"},                   // past the 16-bit range
        {"\xEF\xBF\xBE", R},                              // U+FFFE
        {"ab\xE2\x82", "ab" + R + R},                     // cut short
        {"\xE2\x82\xE2\x82\xAC", R + R + "\xE2\x82\xAC"}, // cut short by the next character
        {"x\x80"
         "y",
         "x" + R + "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlRpcValue value;
        ASSERT_EQ("no exception", zvtest::thrownStatsError([&] { value = XmlRpc::makeString(c.text); }));
        EXPECT_EQ(c.held, XmlRpc::readString(value));
        std::string text;
        ASSERT_TRUE(XmlRpc::serializeResponse(value, text));
        XmlRpcValue back;
        ASSERT_TRUE(XmlRpc::parseResponseValue(text, back));
        EXPECT_EQ(c.held, XmlRpc::readString(back));
    }
}

TEST(XmlRpcValues, LibraryFailuresAreStatsClientExceptions)
{
    EXPECT_EQ("1 KSStatsClient::XmlRpc - ",
              zvtest::thrownStatsError([] { XmlRpc::readInt(XmlRpc::makeString("7")); }).substr(0, 26));
    // Texts with zero bytes are kept whole.
    const std::string zeros(3, '\0');
    EXPECT_EQ(zeros, XmlRpc::readString(XmlRpc::makeString(zeros)));
}

TEST(XmlRpcValues, ShapeChecks)
{
    EXPECT_TRUE(XmlRpc::isArrayOf(W{}, {}));
    EXPECT_FALSE(XmlRpc::isArrayOf(W("a"), {}));
    EXPECT_TRUE(XmlRpc::isArrayOf(W{"a", 1, 0.5}, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_DOUBLE}));
    EXPECT_FALSE(XmlRpc::isArrayOf(W{"a", 1}, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_DOUBLE}));
    EXPECT_FALSE(XmlRpc::isArrayOf(W{"a", 1, 1}, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_DOUBLE}));
    EXPECT_EQ(0u, XmlRpc::arraySize(W(5)));
    EXPECT_EQ(wireText(W{"c", "d"}), wireText(XmlRpc::arrayTail(W{"a", "b", "c", "d"}, 2)));
}

// Each writer in a child process: an infinity overflowed the library's stack
// (SIGSEGV), and NaN was written as 0.
TEST(XmlRpcValuesDeathTest, NoWriterTakesARealNumberThatIsNotFinite)
{
    const double INF = std::numeric_limits<double>::infinity();
    const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    const std::string REFUSED = "1 KSStatsClient::XmlRpc - A real number that is not finite";
    // Values that the library's own constructor makes, past makeDouble's check.
    const XmlRpcValue infinity = XmlRpcValue::makeDouble(INF);
    const XmlRpcValue notANumber = XmlRpcValue::makeDouble(NOT_A_NUMBER);
    auto scoreWith = [](double number) {
        CScore score;
        score.push_back(CValue("", 1, number, CIndicator("time")));
        return score;
    };
    struct Case {
        const char* name;
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"makeDouble", [&] { return zvtest::thrownStatsError([&] { XmlRpc::makeDouble(INF); }) == REFUSED; }},
        {"makeDouble -inf", [&] { return zvtest::thrownStatsError([&] { XmlRpc::makeDouble(-INF); }) == REFUSED; }},
        {"makeDouble NaN",
         [&] { return zvtest::thrownStatsError([&] { XmlRpc::makeDouble(NOT_A_NUMBER); }) == REFUSED; }},
        {"serializeValue",
         [&] {
             std::string text = "kept";
             return !XmlRpc::serializeValue(W{1, infinity}, text) && text == "kept";
         }},
        {"serializeCall",
         [&] {
             std::string text;
             return !XmlRpc::serializeCall("ksstats.addMinigameScore", W{"h", W{infinity}}, text);
         }},
        {"serializeResponse",
         [&] {
             std::string text;
             return !XmlRpc::serializeResponse(W{notANumber}, text);
         }},
        {"IXmlRpcObject::toXmlString", [&] { return CValue("", 1, INF, CIndicator("time")).toXmlString().empty(); }},
        {"IXmlRpcObject::toXmlString NaN", [&] { return scoreWith(NOT_A_NUMBER).toXmlString().empty(); }},
        {"CServerRequest::setData_",
         [&] {
             CServerRequest request;
             return zvtest::thrownStatsError([&] { request.setData_setMinigameProfile("h", scoreWith(-INF)); }) ==
                    REFUSED;
         }},
        {"CServerRequest::toXmlString of a call read",
         [&] {
             CServerRequest request;
             request.fromXmlString("<?xml version=\"1.0\"?><methodCall><methodName>ksstats.addMinigameScore"
                                   "</methodName><params><param><value><double>inf</double></value></param>"
                                   "</params></methodCall>");
             return request.getRemoteMethod() == CProtocol::ERM_UNKNOWN || request.toXmlString().empty();
         }},
        {"CServerResponse::toXmlString",
         [&] {
             CServerResponse answer(CProtocol::ERM_GET_MINIGAME_PROFILE);
             answer.setResult(W{W{W{"", 0, infinity, "time"}}});
             return answer.toXmlString().empty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::exit(c.refused() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    }
}

TEST(XmlRpcValues, TextsThatXmlCannotHoldAreNotWritten)
{
    const std::string unwritable[] = {std::string("a\x01"
                                                  "b"),
                                      std::string(1, '\0'),
                                      "\x1F",
                                      "\x0B",
                                      "\x0C",
                                      "\x7F\x08"};
    for (const std::string& text : unwritable) {
        SCOPED_TRACE(static_cast<int>(text.back()));
        std::string written = "kept";
        EXPECT_FALSE(XmlRpc::serializeValue(W(text), written));
        EXPECT_FALSE(XmlRpc::serializeCall("m", W{text}, written));
        EXPECT_FALSE(XmlRpc::serializeResponse(W{"ok", W{text}}, written));
        EXPECT_EQ("kept", written);
        CScore score;
        score.push_back(CValue(text, 1, 0.0, CIndicator("n")));
        EXPECT_EQ("", score.toXmlString());
        CServerRequest request;
        request.setData_authenticatePlayer(text, "p");
        EXPECT_EQ("", request.toXmlString());
    }
    XmlRpcValue keyed = XmlRpcValue::makeStruct();
    keyed.structSetValue("a\x02", W(1));
    std::string written;
    EXPECT_FALSE(XmlRpc::serializeValue(keyed, written));
    EXPECT_FALSE(XmlRpc::serializeCall("m\x03", W{}, written));

    // Tab and LF are written as they are; CR as a reference, which XML does
    // not turn into LF.
    EXPECT_EQ("a\rb", XmlRpc::readString(XmlRpc::makeString("a\rb")));
    ASSERT_TRUE(XmlRpc::serializeValue(W("a\tb\nc\rd\r\n"), written));
    EXPECT_EQ("<value><string>a\tb\nc&#13;d&#13;\n</string></value>", written);
}
