#include <gtest/gtest.h>

#include <string>

#include "platform/kscommon/xml_text.h"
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

TEST(XmlRpcValues, LibraryFailuresAreStatsClientExceptions)
{
    EXPECT_EQ("1 KSStatsClient::XmlRpc - ", zvtest::thrownStatsError([] { XmlRpc::makeString("\xff"); }).substr(0, 26));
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
