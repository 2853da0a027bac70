#include "platform/ksstatsclient/xml_rpc_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/kscommon/decimal.h"
#include "platform/kscommon/utf8.h"
#include "platform/kscommon/xml_text.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{
namespace XmlRpc
{

namespace
{

const char* const TOO_LONG = "XML-RPC text longer than the read limit";
const char* const TOO_DEEP = "Elements nested deeper than the XML nesting limit";
const char* const NUL_BYTE = "A NUL byte in the XML text";
const char* const DECLARATION = "A DTD or entity declaration in an XML-RPC text";
const char* const LOOSE_STRUCT = "A struct outside a fault";
const char* const MANY_MEMBERS = "More struct members than a fault needs";
const char* const BAD_I8 = "An <i8> element that is not a plain 64-bit integer";
const char* const BAD_DOUBLE = "A <double> element that is not a finite decimal number";

// A fault is a struct of two members (faultCode, faultString); a few more
// are let through for servers that add their own.
const size_t MAX_FAULT_MEMBERS = 16;

const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";
const char* const REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD
const char* const REPLACEMENT_REFERENCE = "&#xFFFD;";

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// True when text[begin, end) is an optional sign and decimal digits whose
// value fits in 64 bits.
bool isInt64Text(const std::string& text, size_t begin, size_t end)
{
    size_t at = begin;
    const bool negative = at < end && text[at] == '-';
    if (at < end && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at == end)
        return false;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t value = 0;
    for (; at < end; ++at) {
        if (!isDigit(text[at]))
            return false;
        const unsigned digit = static_cast<unsigned>(text[at] - '0');
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// The offset of the '>' that ends the tag opened at text[open] (quoted
// attribute values may hold one), or npos.
size_t tagEnd(const std::string& text, size_t open)
{
    for (size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] == '>')
            return at;
        if (text[at] == '"' || text[at] == '\'') {
            at = text.find(text[at], at + 1);
            if (at == std::string::npos)
                return at;
        }
    }
    return std::string::npos;
}

// The code point of the character reference at text[at] ("&#" decimal or
// "&#x" hexadecimal digits, then ";"), with its length; false for anything
// else. Numbers past U+10FFFF are kept at 0x110000.
bool characterReference(const std::string& text, size_t at, uint32_t& codePoint, size_t& length)
{
    if (!startsWith(text, at, "&#"))
        return false;
    const bool hex = startsWith(text, at + 2, "x");
    const size_t first = at + (hex ? 3 : 2);
    KSCommon::SReferenceNumber number;
    const size_t end = first + KSCommon::readReferenceDigits(std::string_view(text).substr(first), hex, number);
    if (end == first || end == text.size() || text[end] != ';')
        return false;
    codePoint = number.pastUnicode ? 0x110000 : number.low;
    length = end + 1 - at;
    return true;
}

enum ENumber { EN_NONE, EN_INT, EN_I8, EN_DOUBLE };

ENumber numberKind(const std::string& elementName)
{
    if (elementName == "int" || elementName == "i4")
        return EN_INT;
    if (elementName == "i8" || elementName == "ex:i8")
        return EN_I8;
    return elementName == "double" ? EN_DOUBLE : EN_NONE;
}

// Why a number element that does not hold one plain number is refused;
// null for an int, whose content is the library's to read or refuse.
const char* badNumber(ENumber kind)
{
    return kind == EN_DOUBLE ? BAD_DOUBLE : kind == EN_I8 ? BAD_I8 : nullptr;
}

// Builds the screened text, one stretch of the original at a time.
class CScreenedTextBuilder
{
public:
    CScreenedTextBuilder(const std::string& text, SScreenedText& screened) : m_in(text), m_out(screened) {}

    const char* run()
    {
        m_out.text.clear();
        m_out.text.reserve(m_in.size());
        m_out.reals.clear();
        size_t at = startsWith(m_in, 0, BYTE_ORDER_MARK.c_str()) ? BYTE_ORDER_MARK.size() : 0;
        while (at < m_in.size()) {
            const size_t open = std::min(m_in.find('<', at), m_in.size());
            copy(at, open, true);
            if (open == m_in.size())
                break;
            const char* reason = markup(open, at);
            if (reason != nullptr)
                return reason;
        }
        return nullptr;
    }

private:
    // Copies m_in[from, to) with characters past the Basic Multilingual
    // Plane replaced; with references, also those written as references.
    void copy(size_t from, size_t to, bool references)
    {
        size_t copied = from;
        for (size_t at = from; at < to;) {
            uint32_t codePoint = 0;
            size_t length = 1;
            const unsigned char c = static_cast<unsigned char>(m_in[at]);
            if (c >= 0xF0 && KSCommon::decodeUtf8(m_in, at, codePoint, length) && at + length <= to) {
                m_out.text.append(m_in, copied, at - copied).append(REPLACEMENT);
                copied = at + length;
            } else if (c == '&' && references && characterReference(m_in, at, codePoint, length) && at + length <= to &&
                       codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
                m_out.text.append(m_in, copied, at - copied).append(REPLACEMENT_REFERENCE);
                copied = at + length;
            } else {
                length = 1;
            }
            at += length;
        }
        m_out.text.append(m_in, copied, to - copied);
    }

    // Copies through the end of what opens with "<" at m_in[open]; next is
    // where the text goes on.
    const char* markup(size_t open, size_t& next)
    {
        static const struct {
            const char* open;
            const char* close;
        } SECTIONS[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
        for (const auto& section : SECTIONS) {
            if (!startsWith(m_in, open, section.open))
                continue;
            const size_t close = m_in.find(section.close, open + std::char_traits<char>::length(section.open));
            next = close == std::string::npos ? m_in.size() : close + std::char_traits<char>::length(section.close);
            copy(open, next, false);
            return nullptr;
        }
        if (startsWith(m_in, open, "<!"))
            return DECLARATION;

        const size_t end = tagEnd(m_in, open);
        next = end == std::string::npos ? m_in.size() : end + 1;
        copy(open, next, false);
        if (end == std::string::npos)
            return nullptr; // the library refuses the unfinished tag
        const bool closing = m_in[open + 1] == '/';
        const size_t nameBegin = open + (closing ? 2 : 1);
        const size_t nameEnd = std::min(m_in.find_first_of(" \t\r\n/>", nameBegin), end);
        const std::string name = m_in.substr(nameBegin, nameEnd - nameBegin);
        if (closing) {
            if (name == "fault" && m_openFaults > 0)
                --m_openFaults;
            return nullptr;
        }
        // Also what lets putBackReals walk arrays only: a struct let through
        // outside a fault would have to hold no <double>.
        if (name == "struct" && m_openFaults == 0)
            return LOOSE_STRUCT;
        if (name == "member" && ++m_members > MAX_FAULT_MEMBERS)
            return MANY_MEMBERS;
        const ENumber kind = numberKind(name);
        if (m_in[end - 1] == '/') // an empty element
            return badNumber(kind);
        if (kind != EN_NONE)
            return number(kind, name, next);
        if (name == "fault")
            ++m_openFaults;
        return nullptr;
    }

    // The content of the number element name, which begins at m_in[begin]:
    // copied without its white space, a real number read and replaced by 0.
    // The reals taken out here go back into the parsed value in one step,
    // putBackReals below, which checks that each finds its 0.
    const char* number(ENumber kind, const std::string& name, size_t& begin)
    {
        const size_t end = std::min(m_in.find('<', begin), m_in.size());
        const size_t nameEnd = end + 2 + name.size();
        const bool plain = startsWith(m_in, end, "</") && m_in.compare(end + 2, name.size(), name) == 0 &&
                           nameEnd < m_in.size() && (isXmlSpace(m_in[nameEnd]) || m_in[nameEnd] == '>');
        if (!plain)
            return badNumber(kind);
        size_t first = begin;
        size_t last = end;
        while (first < last && isXmlSpace(m_in[first]))
            ++first;
        while (last > first && isXmlSpace(m_in[last - 1]))
            --last;
        if (kind == EN_DOUBLE) {
            double value = 0.0;
            if (!KSCommon::readDecimal(m_in.substr(first, last - first), value))
                return BAD_DOUBLE;
            m_out.reals.push_back(value);
            m_out.text += '0';
        } else {
            if (kind == EN_I8 && !isInt64Text(m_in, first, last))
                return BAD_I8;
            copy(first, last, true);
        }
        begin = end;
        return nullptr;
    }

    const std::string& m_in;
    SScreenedText& m_out;
    int m_openFaults = 0;
    size_t m_members = 0;
};

// The <double> values of value, along arrays.
size_t countReals(const XmlRpcValue& value)
{
    if (value.getType() == XMLRPC_TYPE_DOUBLE)
        return 1;
    size_t count = 0;
    forEachItem(value, [&](const XmlRpcValue& item) { count += countReals(item); });
    return count;
}

// value with its <double> values, along arrays, taken from reals[next] on.
XmlRpcValue withReals(const XmlRpcValue& value, const std::vector<double>& reals, size_t& next)
{
    if (value.getType() == XMLRPC_TYPE_DOUBLE)
        return makeDouble(reals[next++]);
    if (!isArray(value))
        return value;
    XmlRpcValue array = makeArray();
    forEachItem(value, [&](const XmlRpcValue& item) { append(array, withReals(item, reals, next)); });
    return array;
}

} // namespace

const char* screenText(const std::string& text, SScreenedText& screened)
{
    if (text.size() > MAX_READ_XML_BYTES)
        return TOO_LONG;
    if (text.find('\0') != std::string::npos)
        return NUL_BYTE;
    if (KSCommon::findElementDeeperThan(text, KSCommon::MAX_XML_NESTING) != std::string::npos)
        return TOO_DEEP;
    return CScreenedTextBuilder(text, screened).run();
}

bool putBackReals(const XmlRpcValue& parsed, const SScreenedText& screened, XmlRpcValue& value, std::string& failure)
{
    const size_t found = countReals(parsed);
    if (found != screened.reals.size()) {
        failure = "The XML-RPC screen took out " + std::to_string(screened.reals.size()) +
                  " real numbers, and the walk over the parsed arrays found " + std::to_string(found) +
                  " <double> values";
        return false;
    }
    size_t next = 0;
    value = screened.reals.empty() ? parsed : withReals(parsed, screened.reals, next);
    return true;
}

} // namespace XmlRpc
} // namespace KSStatsClient
