#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include <XmlRpcCpp.h>

namespace KSCommon
{
class CBinaryData;
}

namespace KSStatsClient
{

// Checked access to XML-RPC values through the library's C interface, which
// reports through an error environment instead of throwing XmlRpcFault (not
// a std::exception). Readers expect the caller to have checked the type;
// every library failure is thrown as KSStatsClient::CException code 1.
namespace XmlRpc
{

// The longest XML-RPC text read. The largest answer of the protocol is a
// ranking: the game asks for 5 rows, each of the 84 values of a profile,
// under 84 described columns, about 110 kB as Python writes it. The limit
// leaves room for a ranking of 100 such rows (1.8 MB), or an avatar of about
// 1 MB; the library's own limit (512 KiB) is below what a 300 kB avatar
// takes. Memory: the library takes up to 55 bytes for each byte of text (an
// array of empty values; an array of integers 25), so an answer at the limit
// peaks at about 110 MB more (a 25 MB array of integers took 618 MB).
const size_t MAX_READ_XML_BYTES = 2u << 20;
// The longest text the writers below give (they fail past it): half the read
// limit, so that whatever was written reads back, also re-indented.
const size_t MAX_WRITTEN_XML_BYTES = MAX_READ_XML_BYTES / 2;

bool isArray(const XmlRpcValue& value);
// An array of exactly types.size() items, each of the type in its place.
bool isArrayOf(const XmlRpcValue& value, std::initializer_list<xmlrpc_type> types);
// The item count of an array; 0 for any other value.
size_t arraySize(const XmlRpcValue& value);
// The item at index of an array (index below arraySize).
XmlRpcValue arrayItem(const XmlRpcValue& array, size_t index);
// An array of the items of array from index first on.
XmlRpcValue arrayTail(const XmlRpcValue& array, size_t first);

std::string readString(const XmlRpcValue& value);
int readInt(const XmlRpcValue& value);
double readDouble(const XmlRpcValue& value);
// The same, of the item at index of an array.
std::string stringAt(const XmlRpcValue& array, size_t index);
int intAt(const XmlRpcValue& array, size_t index);
double doubleAt(const XmlRpcValue& array, size_t index);
// An owning copy of a base64 item's bytes.
KSCommon::CBinaryData readBase64(const XmlRpcValue& value);

// An array of the items, in order.
XmlRpcValue makeArray(std::initializer_list<XmlRpcValue> items = {});
// Bytes that are not UTF-8, and characters past U+FFFD (which the library
// cannot hold), become U+FFFD: a text never makes it fail. CR is kept (the
// library would make it LF). A text with other control characters is held,
// but not written (see serializeValue).
XmlRpcValue makeString(const std::string& text);
XmlRpcValue makeInt(int number);
// A number that is not finite is held, but not written (see serializeValue):
// no XML-RPC text holds one.
XmlRpcValue makeDouble(double number);
XmlRpcValue makeBase64(const KSCommon::CBinaryData& bytes);
void append(XmlRpcValue& array, const XmlRpcValue& item);

// Calls action with each item of an array, in order.
template <typename Action> void forEachItem(const XmlRpcValue& array, Action action)
{
    for (size_t i = 0, n = arraySize(array); i < n; ++i)
        action(arrayItem(array, i));
}
// An array of the wire values of a range of wire objects, in order.
template <typename Range> XmlRpcValue arrayOf(const Range& objects)
{
    XmlRpcValue array = makeArray();
    for (const auto& object : objects)
        append(array, object.toXmlRpcValue());
    return array;
}

// The value of an XML-RPC method response text: screenText
// (xml_rpc_screen.h), the library's parse of what it let through, then
// putBackReals, so that real numbers are read exactly. False for a text that
// does not parse or is refused, a fault response, or a response without a
// value; failure, when given, then receives the reason (a fault's own text,
// or the screen's or the parser's description).
bool parseResponseValue(const std::string& text, XmlRpcValue& value, std::string* failure = nullptr);
// The method name and parameter array of an XML-RPC method call text, behind
// the same screen. False, leaving both untouched, for a text that does not
// parse or is refused.
bool parseCall(const std::string& text, std::string& methodName, XmlRpcValue& params);

// The serialisation of the value alone (no declaration, no wrapping), laid
// out as the library lays it out, with real numbers as plain decimals of 17
// significant digits (which read back exactly) and CR as a character
// reference. False, text untouched, for a value that no XML 1.0 text can
// hold (a real number that is not finite, a text with a control character
// other than tab, LF and CR, NUL included) or a text longer than
// MAX_WRITTEN_XML_BYTES; the same for the two writers below.
bool serializeValue(const XmlRpcValue& value, std::string& text);
// The method-call text of a method name and a parameter array.
bool serializeCall(const std::string& methodName, const XmlRpcValue& params, std::string& text);
// The method-response text of a value.
bool serializeResponse(const XmlRpcValue& value, std::string& text);

} // namespace XmlRpc
} // namespace KSStatsClient
