#pragma once

#include <string>
#include <vector>

#include <XmlRpcCpp.h>

namespace KSStatsClient
{
namespace XmlRpc
{

// An XML-RPC text as the library may parse it, and the real numbers it held.
// The library reads neither every decimal spelling nor any of them exactly,
// so the screen reads each <double> element's number itself and leaves the
// library a 0 in its place; putBackReals then puts the numbers into the
// value the library parsed.
struct SScreenedText {
    std::string text;
    // In document order.
    std::vector<double> reals;
};

// The one pass every XML-RPC text takes before the library parses it. Null,
// with screened filled, or why text must not reach the library:
// - longer than MAX_READ_XML_BYTES, elements nested deeper than the XML
//   nesting limit, or a NUL byte (no UTF-8 XML text holds one; the library
//   also reads UTF-16, whose tags this byte scan would not see);
// - a DTD or any other markup declaration: XML-RPC needs none, and the
//   library expands entities without bound;
// - a struct outside a fault, or more members than a fault needs: the
//   library reads struct members in quadratic time, and the protocol has
//   structs only in faults;
// - a number element whose content is not one number: <double> must hold a
//   finite decimal (no infinity, NaN or hexadecimal), <i8> a 64-bit integer
//   (the library crashes formatting the fault of some bad ones).
// On the way it drops a UTF-8 byte order mark, the white space around the
// content of <int>, <i4>, <i8> and <double>, and turns each character past
// the Basic Multilingual Plane (which the library refuses), written raw or
// as a character reference, into U+FFFD: Python reads all of these.
const char* screenText(const std::string& text, SScreenedText& screened);

// The screen's second half, the one way its real numbers come back: value
// receives parsed, the library's value of screened.text, with the 0 of each
// <double> replaced by screened.reals in document order. The walk follows
// arrays only: outside a fault the screen lets no struct through, and a
// struct's members need not keep document order (a repeated name replaces
// the earlier member). False, with failure naming both counts, when the
// walk does not find exactly as many <double> values as the screen took out
// (a struct holding one, or a text the screen and the library read apart).
bool putBackReals(const XmlRpcValue& parsed, const SScreenedText& screened, XmlRpcValue& value, std::string& failure);

} // namespace XmlRpc
} // namespace KSStatsClient
