/*
 * Checks the XmlRpc functions that turn values into XML text and back, with the limits they set
 * around the XML-RPC library. On reading, a screen works on the raw text and takes the real
 * numbers out, and putBackReals sets them into the parsed arrays afterwards; declarations, structs
 * outside faults, malformed numbers and texts over the read limit are refused with a message. On
 * writing, reals that are not finite, characters XML cannot hold and texts over the written limit
 * are refused, and the tests check that the output string then keeps its content. Helpers wrap a
 * value or a fault in a response, and readResponse returns value and failure text together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/kscommon/xml_text.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/value.h"
#include "platform/ksstatsclient/xml_rpc_screen.h"
#include "platform/ksstatsclient/xml_rpc_values.h"
#include "tests/support/peak_memory.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::W;
using zvtest::wireText;

namespace
{

// body goes in as it is, without escaping, and so do the arguments of the helpers below. That lets
// a test put malformed markup exactly where it wants it.
std::string response(const std::string& body)
{
    return "<?xml version=\"1.0\"?><methodResponse>" + body + "</methodResponse>";
}

// The shape of a successful answer: one param with one value. valueXml may be a typed element or
// bare text, which XML-RPC takes as a string.
std::string valueResponse(const std::string& valueXml)
{
    return response("<params><param><value>" + valueXml + "</value></param></params>");
}

// members is a run of elements made by faultMember. Reading such a response fails, with the
// faultString as the failure text.
std::string faultResponse(const std::string& members)
{
    return response("<fault><value><struct>" + members + "</struct></value></fault>");
}

std::string faultMember(const std::string& name, const std::string& valueXml)
{
    return "<member><name>" + name + "</name><value>" + valueXml + "</value></member>";
}

// Lets doubles be compared by their bits, since == takes 0.0 and -0.0 for equal. memcpy reads the
// bytes without breaking the aliasing rules.
uint64_t bitsOf(double number)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return bits;
}

const std::string REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

// What the statistics client reads from a text: the value, or why not.
struct SRead {
    bool read = false;
    XmlRpcValue value;
    std::string failure;
};

SRead readResponse(const std::string& text)
{
    SRead result;
    // The failure text is an optional last argument; some tests below leave it out and look at the
    // result alone.
    result.read = XmlRpc::parseResponseValue(text, result.value, &result.failure);
    return result;
}

// Each level adds three elements (value, array, data), so the XML is three times as deep as the
// arrays: 70 levels make 210 nested elements.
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

    // Besides too deep nesting these are answers without a value to return: a well-formed fault
    // counts as a failed read, just like empty params or a text cut short.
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
    // Both ends of the 64-bit range pass and the numbers one step further out do not. A namespace
    // prefix does not hide an i8 element from the check, and digits split by a comment are refused
    // although they would join to 12.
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
        {"<i8>7 </i8>", true}, // white space around the number, as Python reads it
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
            // A small number stays 64-bit as well: the 7 from an i8 element is not narrowed to an
            // int.
            EXPECT_EQ(XMLRPC_TYPE_I8, value.getType());
        }
    }

    // The library also reads UTF-16, where tags hold NUL bytes.
    std::string utf16 = "\xFF\xFE";
    // Puts a zero byte behind each ASCII character, as little-endian UTF-16 does; FF FE is its
    // byte order mark. The bytes of an i8 tag never stand side by side in such a text, so a search
    // for them would miss it, and the NUL byte is what gets it refused.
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
    // The 200 bytes leave room for the declaration and the response elements around the value, so
    // this response still fits. The 201 characters added further down bring the value alone to
    // MAX_WRITTEN_XML_BYTES + 1.
    const std::string longest(XmlRpc::MAX_WRITTEN_XML_BYTES - wrapping.size() - 200, 'a');
    ASSERT_TRUE(XmlRpc::serializeResponse(XmlRpc::makeString(longest), text));
    XmlRpcValue value;
    std::string failure;
    ASSERT_TRUE(XmlRpc::parseResponseValue(text, value, &failure)) << failure;
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both huge strings on a mismatch.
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
    // Malformed input is replaced byte by byte: the three bytes of the surrogate ED A0 80 give
    // three U+FFFD. A well-formed sequence that cannot be held, such as the four bytes of F0 9F 98
    // 80 or U+FFFE, gives a single one.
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
        // The replacement happens in makeString, so the value already holds the text that will
        // arrive, and writing and reading it back change nothing more.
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
    // The prefix "1 KSStatsClient::XmlRpc - " is 26 characters long. What follows it is cut off,
    // so the test does not depend on the wording there.
    EXPECT_EQ("1 KSStatsClient::XmlRpc - ",
              zvtest::thrownStatsError([] { XmlRpc::readInt(XmlRpc::makeString("7")); }).substr(0, 26));
    // Texts with zero bytes are kept whole.
    const std::string zeros(3, '\0');
    EXPECT_EQ(zeros, XmlRpc::readString(XmlRpc::makeString(zeros)));
}

TEST(XmlRpcValues, ShapeChecks)
{
    // The type list fixes count and types at once: one item too few fails like one wrong type, and
    // a value that is no array gives false and does not throw.
    EXPECT_TRUE(XmlRpc::isArrayOf(W{}, {}));
    EXPECT_FALSE(XmlRpc::isArrayOf(W("a"), {}));
    EXPECT_TRUE(XmlRpc::isArrayOf(W{"a", 1, 0.5}, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_DOUBLE}));
    EXPECT_FALSE(XmlRpc::isArrayOf(W{"a", 1}, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_DOUBLE}));
    EXPECT_FALSE(XmlRpc::isArrayOf(W{"a", 1, 1}, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_DOUBLE}));
    // A value that is no array has size 0 too, so a size of 0 does not by itself mean an empty
    // array.
    EXPECT_EQ(0u, XmlRpc::arraySize(W(5)));
    EXPECT_EQ(wireText(W{"c", "d"}), wireText(XmlRpc::arrayTail(W{"a", "b", "c", "d"}, 2)));
}

// Each writer in a child process: an infinity overflowed the library's stack
// (SIGSEGV), and NaN was written as 0.
TEST(XmlRpcValuesDeathTest, NoWriterTakesARealNumberThatIsNotFinite)
{
    const double INF = std::numeric_limits<double>::infinity();
    const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    // Held as they are, to be refused by every writer.
    const XmlRpcValue infinity = XmlRpc::makeDouble(INF);
    const XmlRpcValue notANumber = XmlRpc::makeDouble(NOT_A_NUMBER);
    ASSERT_EQ(INF, XmlRpc::readDouble(infinity));
    ASSERT_TRUE(std::isnan(XmlRpc::readDouble(notANumber)));
    // Buries the number in a value inside a score, so the refusal is also tried on a real that
    // lies deeper in nested arrays.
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
        {"serializeValue -inf",
         [&] {
             // A refusal must show twice: the writer returns false, and the text given to it still
             // reads "kept". The object writers further down have only the empty text to show it.
             std::string text = "kept";
             return !XmlRpc::serializeValue(XmlRpc::makeDouble(-INF), text) && text == "kept";
         }},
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
        {"CServerRequest::toXmlString after setData_",
         [&] {
             CServerRequest request;
             request.setData_setMinigameProfile("h", scoreWith(-INF));
             return request.toXmlString().empty();
         }},
        {"CServerRequest::toXmlString of a call read",
         [&] {
             CServerRequest request;
             request.fromXmlString("<?xml version=\"1.0\"?><methodCall><methodName>ksstats.addMinigameScore"
                                   "</methodName><params><param><value><double>inf</double></value></param>"
                                   "</params></methodCall>");
             // Two outcomes are right: the read refuses the call, which leaves the method unknown,
             // or the call is read and then cannot be written.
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
        // Exit code 0 means refused and 1 means that the writer took the number. A signal matches
        // neither, so a crash fails its own case and the later cases still run.
        EXPECT_EXIT(std::exit(c.refused() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    }
}

TEST(XmlRpcValues, RealsAreWrittenWith17DigitsAndReadExactly)
{
    struct Written {
        double number;
        std::string text;
    };
    // Seventeen significant digits tell any double from its neighbours, which is why 0.1 shows its
    // rounding. No exponent is written: 1e21 becomes a 1 with 21 zeros, and 5e-324, the smallest
    // double above zero, has 323 zeros after the point before its 17 digits.
    const Written written[] = {
        {0.1, "0.10000000000000001"},
        {0.30000000000000004, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {123.456, "123.456"},
        {1.0, "1"},
        {1e21, "1000000000000000000000"},
        {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
        {5e-324, "0." + std::string(323, '0') + "49406564584124654"},
        {0.0, "0"},
        {-0.0, "-0"}, // the sign kept
    };
    for (const Written& w : written) {
        SCOPED_TRACE(w.text);
        std::string text;
        ASSERT_TRUE(XmlRpc::serializeValue(XmlRpc::makeDouble(w.number), text));
        EXPECT_EQ("<value><double>" + w.text + "</double></value>", text);
        const SRead back = readResponse(valueResponse("<double>" + w.text + "</double>"));
        ASSERT_TRUE(back.read) << back.failure;
        // Comparing bits and not numbers is what makes the -0.0 case count.
        EXPECT_EQ(bitsOf(w.number), bitsOf(XmlRpc::readDouble(back.value)));
    }

    // Every finite double, in a sample over all bit patterns.
    std::mt19937_64 random(44);
    // The seed is fixed, so each run tries the same patterns. A pattern with all eleven exponent
    // bits set, about one in 2048, is an infinity or NaN and is skipped, since writers refuse it.
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double number = 0.0;
        std::memcpy(&number, &bits, sizeof number);
        if (!std::isfinite(number))
            continue;
        std::string text;
        ASSERT_TRUE(XmlRpc::serializeResponse(XmlRpc::makeDouble(number), text));
        const SRead back = readResponse(text);
        ASSERT_TRUE(back.read) << back.failure;
        ASSERT_EQ(bits, bitsOf(XmlRpc::readDouble(back.value))) << text;
    }
}

TEST(XmlRpcValues, RealsAreReadFromEveryFiniteDecimalSpelling)
{
    struct Spelling {
        std::string text;
        double number;
    };
    // As Python writes them, then as other writers may.
    const Spelling read[] = {
        {"5e-324", 5e-324},
        {"1e-300", 1e-300},
        {"0.1", 0.1},
        {"1.7976931348623157e+308", 1.7976931348623157e308},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"0.30000000000000004", 0.30000000000000004},
        {"1e+16", 1e16},
        {"-0.0", -0.0},
        {"-12.214", -12.214},
        {".5", 0.5},
        {"7.", 7.0},
        {"+1.5", 1.5},
        {"1E5", 1e5},
        {"1e-400", 0.0}, // finite: rounds to 0, as Python reads it
        {" 1.5 ", 1.5},
        {"\n\t2.5\r\n", 2.5},
    };
    // The compiler rounds the literal and the reader rounds the text; equal bits show that they
    // agree. 1e-400 is far below the smallest double and becomes 0, while 1e400 is refused further
    // down because it would round to an infinity.
    for (const Spelling& s : read) {
        SCOPED_TRACE(s.text);
        const SRead back = readResponse(valueResponse("<double>" + s.text + "</double>"));
        ASSERT_TRUE(back.read) << back.failure;
        EXPECT_EQ(bitsOf(s.number), bitsOf(XmlRpc::readDouble(back.value)));
    }
    // The reference &#49; stands for the digit 1 in XML but is refused, as a real has to be
    // spelled in plain characters. Hexadecimal, a decimal comma, an underscore and an exponent
    // without digits are refused too.
    const std::string refused[] = {"inf",    "-inf", "infinity", "Infinity", "nan", "NaN",  "1e400",
                                   "-1e400", "0x10", "1,5",      "",         " ",   "1e",   "e5",
                                   ".",      "-",    "1.5.2",    "1 5",      "1_0", "&#49;"};
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        const SRead back = readResponse(valueResponse("<double>" + text + "</double>"));
        EXPECT_FALSE(back.read);
        EXPECT_EQ("A <double> element that is not a finite decimal number", back.failure);
    }
    // Inside an array, and in a call.
    EXPECT_FALSE(readResponse(valueResponse("<array><data><value><double>nan</double></value></data></array>")).read);
    std::string name;
    XmlRpcValue params;
    EXPECT_FALSE(XmlRpc::parseCall("<?xml version=\"1.0\"?><methodCall><methodName>m</methodName><params><param>"
                                   "<value><double>-inf</double></value></param></params></methodCall>",
                                   name, params));
}

// The screen's reals come back in one step that places every one or none.
TEST(XmlRpcValues, TheScreensRealsArePutBackExactlyOrRefusedByCount)
{
    XmlRpc::SScreenedText screened;
    ASSERT_EQ(nullptr, XmlRpc::screenText(valueResponse("<array><data><value><double>0.1</double></value><value>"
                                                        "<array><data><value><double>-2.5e-3</double></value>"
                                                        "</data></array></value><value>a</value></data></array>"),
                                          screened));
    // The reals are collected in document order, going into nested arrays on the way, and
    // putBackReals hands them out in the same order.
    EXPECT_EQ((std::vector<double>{0.1, -2.5e-3}), screened.reals);
    // The number's own spelling is gone from the text, so the library cannot round it in its own
    // way.
    EXPECT_EQ(std::string::npos, screened.text.find("0.1"));

    XmlRpcValue value;
    std::string failure;
    // The 0.0 items mark the places to fill: the outer one receives 0.1, the nested one -0.0025,
    // and the string between the brackets is passed over.
    ASSERT_TRUE(XmlRpc::putBackReals(W{0.0, W{0.0}, "a"}, screened, value, failure)) << failure;
    EXPECT_EQ(wireText(W{0.1, W{-2.5e-3}, "a"}), wireText(value));

    // Whatever the walk finds in another number than the screen took out
    // is refused, and says so: a struct (which the walk does not enter)
    // holding a real, a real too many or too few.
    XmlRpcValue keyed = XmlRpcValue::makeStruct();
    keyed.structSetValue("time", W(0.0));
    struct Case {
        const char* name;
        XmlRpcValue parsed;
        std::string failure;
    };
    // The screen holds two reals. W{0.0, keyed} offers one place, since the real inside the struct
    // is not counted, and W{0.0, W{0.0, 0.0}} offers three. With the counts unequal there is no
    // telling which number belongs where.
    const Case cases[] = {
        {"a struct holding a real", W{0.0, keyed},
         "The XML-RPC screen took out 2 real numbers, and the walk over the parsed arrays found 1 <double> values"},
        {"one too many", W{0.0, W{0.0, 0.0}},
         "The XML-RPC screen took out 2 real numbers, and the walk over the parsed arrays found 3 <double> values"},
        {"none", W{"a"},
         "The XML-RPC screen took out 2 real numbers, and the walk over the parsed arrays found 0 <double> values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must still read "kept" afterwards: a refused call hands out no partly filled value.
        XmlRpcValue kept = W("kept");
        std::string why;
        EXPECT_FALSE(XmlRpc::putBackReals(c.parsed, screened, kept, why));
        EXPECT_EQ(c.failure, why);
        EXPECT_EQ("kept", XmlRpc::readString(kept));
    }
}

TEST(XmlRpcValues, WhiteSpaceAroundNumbersAndAByteOrderMarkAreRead)
{
    struct Case {
        std::string valueXml;
        std::string read;
    };
    const Case cases[] = {
        {"<int> 7 </int>", wireText(W(7))},
        {"<i4>\n-7\r\n</i4>", wireText(W(-7))},
        {"<int>\t2147483647</int>", wireText(W(2147483647))},
        {"<double> 0.5\n</double>", wireText(W(0.5))},
        {"<array><data><value><int> 1 </int></value><value><double> 2 </double></value></data></array>",
         wireText(W{1, 2.0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueXml);
        const SRead back = readResponse(valueResponse(c.valueXml));
        ASSERT_TRUE(back.read) << back.failure;
        EXPECT_EQ(c.read, wireText(back.value));
    }
    // EF BB BF is the UTF-8 byte order mark. It stands before the XML declaration, where no other
    // character may come.
    const SRead marked = readResponse("\xEF\xBB\xBF" + valueResponse("<int>3</int>"));
    ASSERT_TRUE(marked.read) << marked.failure;
    EXPECT_EQ(3, XmlRpc::readInt(marked.value));
    std::string name;
    XmlRpcValue params;
    ASSERT_TRUE(XmlRpc::parseCall("\xEF\xBB\xBF<?xml version=\"1.0\"?><methodCall><methodName>m</methodName><params>"
                                  "<param><value><i4> 5 </i4></value></param></params></methodCall>",
                                  name, params));
    // parseCall returns the parameters as one array, so a single 5 comes back as W{5}.
    EXPECT_EQ(wireText(W{5}), wireText(params));
    // Still one number: no text beside it.
    EXPECT_FALSE(readResponse(valueResponse("<int>1 2</int>")).read);
}

TEST(XmlRpcValues, DeclarationsAreRefusedBeforeParsing)
{
    // A million copies of "ha" from a few hundred bytes.
    std::string entities = "<!ENTITY a0 \"ha\">";
    // Each level repeats the one below it ten times: a1 is 10 copies of "ha" and a6 is 1,000,000,
    // which would expand to 2 MB.
    for (int level = 1; level <= 6; ++level) {
        entities += "<!ENTITY a" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            entities += "&a" + std::to_string(level - 1) + ";";
        entities += "\">";
    }
    const std::string declared = "<?xml version=\"1.0\"?><!DOCTYPE methodResponse [" + entities + "]>";
    const std::string body = "<methodResponse><params><param><value><string>&a6;</string></value></param></params>"
                             "</methodResponse>";
    // A declaration is refused for being there, whatever it holds: with entities, empty, pointing
    // to an external DTD, or as an ENTITY outside a DOCTYPE.
    const std::string refused[] = {
        declared + body,
        "<?xml version=\"1.0\"?><!DOCTYPE methodResponse><methodResponse><params><param><value>x</value></param>"
        "</params></methodResponse>",
        "<!DOCTYPE methodResponse SYSTEM \"http://example.org/x.dtd\">" + valueResponse("<int>1</int>"),
        "<!ENTITY x \"y\">" + valueResponse("<int>1</int>"),
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 80));
        const SRead back = readResponse(text);
        EXPECT_FALSE(back.read);
        EXPECT_EQ("A DTD or entity declaration in an XML-RPC text", back.failure);
    }
    // Starts as "kept" to show that a refused call does not write its method name to the output.
    std::string name = "kept";
    XmlRpcValue params;
    EXPECT_FALSE(XmlRpc::parseCall("<?xml version=\"1.0\"?><!DOCTYPE methodCall [" + entities +
                                       "]><methodCall><methodName>&a6;</methodName><params/></methodCall>",
                                   name, params));
    EXPECT_EQ("kept", name);

    // Declarations that are only text are no declarations.
    const SRead commented =
        readResponse(response("<!-- <!DOCTYPE x> --><params><param><value><string><![CDATA[<!DOCTYPE x>]]></string>"
                              "</value></param></params>"));
    ASSERT_TRUE(commented.read) << commented.failure;
    // A plain search for the characters of a DOCTYPE would have refused this answer, so the check
    // has to follow comments and CDATA sections.
    EXPECT_EQ("<!DOCTYPE x>", XmlRpc::readString(commented.value));
}

TEST(XmlRpcValues, CharactersPastTheBasicPlaneAreReadAsReplacements)
{
    struct Case {
        std::string valueXml;
        std::string text;
    };
    // 1F600 in hexadecimal is 128512, so the first three cases spell the same character as bytes
    // and as two kinds of reference; each gives one U+FFFD, leading zeros or not. References
    // inside the 16-bit range come through, such as &#xE9; as C3 A9.
    const Case cases[] = {
        {"<string>bob \xF0\x9F\x98\x80</string>", "bob " + REPLACEMENT},
        {"<string>bob &#x1F600;</string>", "bob " + REPLACEMENT},
        {"<string>bob &#128512;</string>", "bob " + REPLACEMENT},
        {"<string>&#x10FFFF;&#x0001F600;</string>", REPLACEMENT + REPLACEMENT},
        {"a\xF0\x9F\x98\x80"
         "b&#x1F601;c&#xE9;&#xFFFD;&lt;",
         "a" + REPLACEMENT + "b" + REPLACEMENT + "c\xC3\xA9" + REPLACEMENT + "<"},
        // Inside CDATA a reference is text.
        {"<string><![CDATA[&#x1F600; \xF0\x9F\x98\x80]]></string>", "&#x1F600; " + REPLACEMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueXml);
        const SRead back = readResponse(valueResponse(c.valueXml));
        ASSERT_TRUE(back.read) << back.failure;
        EXPECT_EQ(c.text, XmlRpc::readString(back.value));
    }
    // A fault keeps the server's text.
    for (const std::string& emoji : {std::string("\xF0\x9F\x98\x80"), std::string("&#128512;")}) {
        const SRead fault = readResponse(faultResponse(faultMember("faultCode", "<int>4</int>") +
                                                       faultMember("faultString", "No such player " + emoji)));
        EXPECT_FALSE(fault.read);
        // Only the faultString arrives in the failure text; the faultCode 4 does not appear in it.
        EXPECT_EQ("No such player " + REPLACEMENT, fault.failure);
    }
}

TEST(XmlRpcValues, StructsAreReadInFaultsOnly)
{
    // A struct of 30,000 members as Python writes a dict: its reading took
    // quadratic time.
    std::string members;
    for (int i = 0; i < 30000; ++i)
        members += "<member>\n<name>k" + std::to_string(i) + "</name>\n<value><int>1</int></value>\n</member>\n";
    // Guards the test itself: a text over the read limit would be refused for its length, and the
    // struct rule would go untested.
    ASSERT_LT(members.size(), XmlRpc::MAX_READ_XML_BYTES);
    // The element alone is enough for the refusal, whether it is large, empty or an item of an
    // array.
    const std::string refused[] = {
        valueResponse("<struct>" + members + "</struct>"),
        valueResponse("<struct></struct>"),
        valueResponse("<array><data><value><struct/></value></data></array>"),
    };
    for (const std::string& text : refused) {
        const SRead back = readResponse(text);
        EXPECT_FALSE(back.read);
        EXPECT_EQ("A struct outside a fault", back.failure);
    }
    std::string name;
    XmlRpcValue params;
    EXPECT_FALSE(XmlRpc::parseCall("<?xml version=\"1.0\"?><methodCall><methodName>m</methodName><params><param>"
                                   "<value><struct></struct></value></param></params></methodCall>",
                                   name, params));

    const std::string code = faultMember("faultCode", "<int>4</int>");
    const std::string text = faultMember("faultString", "<string>no</string>");
    // A fault has two members, its code and its text. Those two alone are read, and the same two
    // followed by 30,000 others are refused with a message of their own.
    EXPECT_EQ("no", readResponse(faultResponse(code + text)).failure);
    EXPECT_EQ("More struct members than a fault needs", readResponse(faultResponse(code + text + members)).failure);
}

TEST(XmlRpcValues, ReadingStopsAtTheReadLimit)
{
    std::string text = valueResponse("<string></string>");
    // Fills the string until the whole text is exactly MAX_READ_XML_BYTES long, which is still
    // accepted; the single character inserted below puts it one byte over.
    text.insert(text.find("</string>"), XmlRpc::MAX_READ_XML_BYTES - text.size(), 'a');
    const SRead longest = readResponse(text);
    ASSERT_TRUE(longest.read) << longest.failure;
    text.insert(text.find("</string>"), "a");
    EXPECT_EQ("XML-RPC text longer than the read limit", readResponse(text).failure);
}

// The most memory for its size that an answer makes the library take: a
// flat array of the shortest items, empty values.
TEST(XmlRpcValues, AnAnswerAtTheReadLimitTakesBoundedMemory)
{
    if (!zvtest::PEAK_GROWTH_MEASURED)
        GTEST_SKIP() << "the address sanitizer's allocator keeps what is freed";
    const std::string item = "<value/>";
    std::string items;
    const std::string empty = valueResponse("<array><data></data></array>");
    items.reserve(XmlRpc::MAX_READ_XML_BYTES);
    // Adds items as long as the finished text still fits. An item is 8 bytes long, so the text
    // ends less than 8 bytes below the limit.
    while (empty.size() + items.size() + item.size() <= XmlRpc::MAX_READ_XML_BYTES)
        items += item;
    const std::string text = valueResponse("<array><data>" + items + "</data></array>");
    size_t count = 0;
    const size_t grown = zvtest::peakGrowthOf([&] {
        XmlRpcValue value;
        if (XmlRpc::parseResponseValue(text, value))
            count = XmlRpc::arraySize(value);
        // The count is checked inside the measured code, and a mismatch ends the process at once.
        // A refused or shortened read would need little memory and could otherwise pass as a good
        // result.
        if (count != items.size() / item.size())
            _exit(2);
    });
    // 160 shifted by 20 bits is 160 MB, or 167,772,160 bytes. In the message a shift by 20 gives
    // megabytes and one by 10 gives kilobytes.
    EXPECT_LT(grown, size_t(160) << 20) << "peak growth " << (grown >> 20) << " MB for " << (text.size() >> 10)
                                        << " kB";
}

TEST(XmlRpcValues, TextsThatXmlCannotHoldAreNotWritten)
{
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // with the b joined on it would be the single character 1B. Below code 20 hexadecimal, XML 1.0
    // allows only tab, LF and CR. In the last text it is the 08 that counts, as 7F is allowed.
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
        // One string went through three refused writers and is still unchanged. The score and the
        // request below report the same refusal as an empty text.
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
    // Names fall under the same rule as values: here a struct member's name holds the character,
    // and in the next line the method name does.
    EXPECT_FALSE(XmlRpc::serializeValue(keyed, written));
    EXPECT_FALSE(XmlRpc::serializeCall("m\x03", W{}, written));

    // Tab and LF are written as they are; CR as a reference, which XML does
    // not turn into LF.
    EXPECT_EQ("a\rb", XmlRpc::readString(XmlRpc::makeString("a\rb")));
    // The CR LF at the end goes out as a reference followed by a plain LF, which keeps both
    // characters; written raw, the pair would be read back as one LF.
    ASSERT_TRUE(XmlRpc::serializeValue(W("a\tb\nc\rd\r\n"), written));
    EXPECT_EQ("<value><string>a\tb\nc&#13;d&#13;\n</string></value>", written);
}
