#include "platform/kscommon/xml_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace KSCommon
{

namespace
{

const size_t STOPPED = std::string::npos;

// Follows a text through the steps TinyXML 2.6 takes when it parses it,
// building nothing: the same encoding (a byte-order mark, a caller's choice,
// or the first declaration at the top), the same strides over UTF-8
// sequences and entities, the same reading of quotes, comments, CDATA and
// declarations, and the same places where parsing stops. Reading bytes any
// other way lets a text hide end tags inside what TinyXML takes as one
// character, or tags inside what it takes as one entity.
class CNestingScan
{
public:
    CNestingScan(const std::string& text, TiXmlEncoding encoding, int maxAttributes = INT_MAX)
        : m_text(text), m_encoding(encoding), m_maxAttributes(maxAttributes)
    {
    }

    size_t findElementDeeperThan(int maxNesting);
    // Whether the scan stopped at an element with too many attributes.
    bool manyAttributes() const { return m_manyAttributes; }

private:
    struct SOpenElement {
        size_t name;
        size_t length;
    };

    // TinyXML reads the text as a C string padded with terminators.
    char at(size_t p) const { return p < m_text.size() ? m_text[p] : '\0'; }
    bool utf8() const { return m_encoding == TIXML_ENCODING_UTF8; }

    static bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    // Every byte from 127 up may start or continue a name.
    static bool isAlpha(char c)
    {
        unsigned char b = static_cast<unsigned char>(c);
        return b >= 127 || std::isalpha(b);
    }
    static bool isAlphaNum(char c)
    {
        unsigned char b = static_cast<unsigned char>(c);
        return b >= 127 || std::isalnum(b);
    }
    static int lower(char c)
    {
        unsigned char b = static_cast<unsigned char>(c);
        return b < 128 ? std::tolower(b) : b;
    }

    // "UTF-8" or "UTF8" begins the name, in any case.
    static bool namesUtf8(const std::string& encoding)
    {
        CNestingScan name(encoding, TIXML_ENCODING_UNKNOWN);
        return name.startsWith(0, "utf-8", true) || name.startsWith(0, "utf8", true);
    }

    bool startsWith(size_t p, std::string_view tag, bool ignoreCase) const;
    // Each step returns where its TinyXML counterpart leaves the text, or
    // STOPPED where that gives up: TinyXML parses no further then.
    size_t skipWhite(size_t p) const;
    size_t readName(size_t p) const;
    size_t stepChar(size_t p, std::string* value) const;
    size_t stepEntity(size_t p, std::string* value) const;
    size_t readText(size_t p, char end, bool trim, std::string* value) const;
    size_t readAttribute(size_t p, std::string_view* name, std::string* value) const;
    size_t readDeclaration(size_t p, std::string& encoding) const;
    size_t readOpenTag(size_t p, SOpenElement& element, bool& closed);
    size_t readEndTag(size_t p, const SOpenElement& element) const;
    size_t skipTo(size_t p, std::string_view end) const;

    const std::string& m_text;
    TiXmlEncoding m_encoding;
    int m_maxAttributes;
    bool m_manyAttributes = false;
};

// A prefix test that fails at a terminator, as TinyXML's StringEqual.
bool CNestingScan::startsWith(size_t p, std::string_view tag, bool ignoreCase) const
{
    for (char t : tag) {
        char c = at(p++);
        if (c == '\0' || (ignoreCase ? lower(c) != lower(t) : c != t))
            return false;
    }
    return true;
}

// In UTF-8 texts the three byte-order marks count as white space.
size_t CNestingScan::skipWhite(size_t p) const
{
    for (;;) {
        if (utf8() && at(p) == '\xEF' &&
            ((at(p + 1) == '\xBB' && at(p + 2) == '\xBF') ||
             (at(p + 1) == '\xBF' && (at(p + 2) == '\xBE' || at(p + 2) == '\xBF')))) {
            p += 3;
        } else if (at(p) != '\0' && isWhite(at(p))) {
            ++p;
        } else {
            return p;
        }
    }
}

size_t CNestingScan::readName(size_t p) const
{
    char c = at(p);
    if (c == '\0' || !(isAlpha(c) || c == '_'))
        return STOPPED;
    while (c != '\0' && (isAlphaNum(c) || c == '_' || c == '-' || c == '.' || c == ':'))
        c = at(++p);
    return p;
}

// One character of text or of a quoted value: a whole UTF-8 sequence as the
// lead byte announces it (even over a terminator), or an entity. value
// collects what legacy reading makes of it.
size_t CNestingScan::stepChar(size_t p, std::string* value) const
{
    int length = utf8() ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(at(p))] : 1;
    if (length == 0)
        return STOPPED;
    if (length > 1)
        return p + static_cast<size_t>(length);
    if (at(p) == '&')
        return stepEntity(p, value);
    if (value != nullptr)
        *value += at(p);
    return p + 1;
}

// A numeric reference runs to the first ';' and is checked backwards only
// down to the last '#' (or 'x'): all before that is skipped unread, '<'
// included.
size_t CNestingScan::stepEntity(size_t p, std::string* value) const
{
    if (at(p + 1) == '#' && at(p + 2) != '\0') {
        const bool hex = at(p + 2) == 'x';
        size_t semicolon = hex ? p + 3 : p + 2;
        if (at(semicolon) == '\0')
            return STOPPED;
        while (at(semicolon) != '\0' && at(semicolon) != ';')
            ++semicolon;
        if (at(semicolon) == '\0')
            return STOPPED;
        // The digits are those after the last marker before the ';'.
        const size_t first = m_text.rfind(hex ? 'x' : '#', semicolon - 1) + 1;
        SReferenceNumber number;
        if (readReferenceDigits(std::string_view(m_text).substr(first, semicolon - first), hex, number) !=
            semicolon - first)
            return STOPPED;
        if (value != nullptr)
            *value += static_cast<char>(number.low);
        return semicolon + 1;
    }
    static const struct {
        std::string_view text;
        char character;
    } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : named) {
        if (startsWith(p, entity.text, false)) {
            if (value != nullptr)
                *value += entity.character;
            return p + entity.text.size();
        }
    }
    // An unknown entity's '&' is stepped over and kept out of the value.
    return p + 1;
}

// Text up to and past end; stopped when the text ends before or right after it.
size_t CNestingScan::readText(size_t p, char end, bool trim, std::string* value) const
{
    if (trim)
        p = skipWhite(p);
    while (at(p) != '\0' && at(p) != end) {
        if (trim && isWhite(at(p))) {
            ++p;
            continue;
        }
        p = stepChar(p, value);
        if (p == STOPPED)
            return STOPPED;
    }
    if (at(p) == '\0' || at(p + 1) == '\0')
        return STOPPED;
    return p + 1;
}

size_t CNestingScan::readAttribute(size_t p, std::string_view* name, std::string* value) const
{
    p = skipWhite(p);
    const size_t nameStart = p;
    p = readName(p);
    if (p == STOPPED || at(p) == '\0')
        return STOPPED;
    if (name != nullptr)
        *name = std::string_view(m_text).substr(nameStart, p - nameStart);
    p = skipWhite(p);
    if (at(p) != '=')
        return STOPPED;
    p = skipWhite(p + 1);
    const char quote = at(p);
    if (quote == '\0')
        return STOPPED;
    if (quote == '"' || quote == '\'')
        return readText(p + 1, quote, false, value);
    for (char c = at(p); c != '\0' && !isWhite(c) && c != '/' && c != '>'; c = at(++p)) {
        if (c == '"' || c == '\'')
            return STOPPED;
        if (value != nullptr)
            *value += c;
    }
    return p;
}

// p is at "<?xml". Anything but the three known attributes is passed over
// up to white space or '>', quotes and all.
size_t CNestingScan::readDeclaration(size_t p, std::string& encoding) const
{
    p += 5;
    while (at(p) != '\0') {
        if (at(p) == '>')
            return p + 1;
        p = skipWhite(p);
        if (startsWith(p, "version", true) || startsWith(p, "standalone", true)) {
            p = readAttribute(p, nullptr, nullptr);
        } else if (startsWith(p, "encoding", true)) {
            encoding.clear();
            p = readAttribute(p, nullptr, &encoding);
        } else {
            while (at(p) != '\0' && at(p) != '>' && !isWhite(at(p)))
                ++p;
        }
        if (p == STOPPED)
            return STOPPED;
    }
    return STOPPED;
}

// p is at '<'. Attributes may not repeat a name, nor number more than the
// limit (then m_manyAttributes).
size_t CNestingScan::readOpenTag(size_t p, SOpenElement& element, bool& closed)
{
    p = skipWhite(p + 1);
    element.name = p;
    p = readName(p);
    if (p == STOPPED || at(p) == '\0')
        return STOPPED;
    element.length = p - element.name;
    std::unordered_set<std::string_view> names;
    for (;;) {
        p = skipWhite(p);
        if (at(p) == '\0')
            return STOPPED;
        if (at(p) == '/' || at(p) == '>') {
            closed = at(p) == '/';
            if (closed && at(p + 1) != '>')
                return STOPPED;
            return p + (closed ? 2 : 1);
        }
        if (static_cast<int>(names.size()) >= m_maxAttributes) {
            m_manyAttributes = true;
            return STOPPED;
        }
        std::string_view name;
        p = readAttribute(p, &name, nullptr);
        if (p == STOPPED || at(p) == '\0' || !names.insert(name).second)
            return STOPPED;
    }
}

// p is at "</": only the innermost open element's name may follow.
size_t CNestingScan::readEndTag(size_t p, const SOpenElement& element) const
{
    p += 2;
    for (size_t k = 0; k < element.length; ++k) {
        if (at(p++) != m_text[element.name + k])
            return STOPPED;
    }
    p = skipWhite(p);
    return at(p) == '>' ? p + 1 : STOPPED;
}

// Past end, or at the terminator when end does not come first.
size_t CNestingScan::skipTo(size_t p, std::string_view end) const
{
    while (at(p) != '\0' && !startsWith(p, end, false))
        ++p;
    return at(p) == '\0' ? p : p + end.size();
}

size_t CNestingScan::findElementDeeperThan(int maxNesting)
{
    if (m_encoding == TIXML_ENCODING_UNKNOWN && startsWith(0, "\xEF\xBB\xBF", false))
        m_encoding = TIXML_ENCODING_UTF8;
    std::vector<SOpenElement> open;
    size_t p = 0;
    for (;;) {
        p = skipWhite(p);
        if (at(p) == '\0')
            return std::string::npos;
        if (at(p) != '<') {
            // The document ends at text outside every element.
            if (open.empty())
                return std::string::npos;
            p = readText(p, '<', true, nullptr);
            if (p == STOPPED)
                return std::string::npos;
            --p;
        } else if (!open.empty() && at(p + 1) == '/') {
            p = readEndTag(p, open.back());
            open.pop_back();
        } else if (startsWith(p, "<?xml", true)) {
            std::string encoding;
            p = readDeclaration(p, encoding);
            if (open.empty() && m_encoding == TIXML_ENCODING_UNKNOWN) {
                // The name ends at its first NUL; no name means UTF-8.
                encoding.resize(std::min(encoding.size(), encoding.find('\0')));
                m_encoding = encoding.empty() || namesUtf8(encoding) ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
            }
        } else if (startsWith(p, "<!--", false)) {
            p = skipTo(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[", false)) {
            // CDATA that ends the text ends the parse.
            p = skipTo(p + 9, "]]>");
            if (at(p) == '\0')
                return std::string::npos;
        } else if (startsWith(p, "<!", false) || !(isAlpha(at(p + 1)) || at(p + 1) == '_')) {
            p = skipTo(p + 1, ">");
        } else {
            if (static_cast<int>(open.size()) >= maxNesting)
                return p;
            SOpenElement element;
            bool closed = false;
            const size_t start = p;
            p = readOpenTag(p, element, closed);
            if (m_manyAttributes)
                return start;
            if (p != STOPPED && !closed)
                open.push_back(element);
        }
        if (p == STOPPED)
            return std::string::npos;
    }
}

} // namespace

size_t readReferenceDigits(std::string_view text, bool hex, SReferenceNumber& number)
{
    number = SReferenceNumber();
    size_t read = 0;
    for (; read < text.size(); ++read) {
        const char c = text[read];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        const uint32_t base = hex ? 16 : 10;
        // Once past U+10FFFF a number stays past it: checked before the
        // 32-bit product wraps.
        number.pastUnicode = number.pastUnicode || number.low > (0x10FFFF - digit) / base;
        number.low = number.low * base + digit;
    }
    return read;
}

size_t findElementDeeperThan(const std::string& text, int maxNesting, TiXmlEncoding encoding)
{
    return CNestingScan(text, encoding).findElementDeeperThan(maxNesting);
}

size_t findRefusedElement(const std::string& text, int maxNesting, int maxAttributes, TiXmlEncoding encoding,
                          bool& manyAttributes)
{
    CNestingScan scan(text, encoding, maxAttributes);
    const size_t refused = scan.findElementDeeperThan(maxNesting);
    manyAttributes = scan.manyAttributes();
    return refused;
}

bool parseXml(const std::string& text, TiXmlDocument& document, TiXmlEncoding encoding, SXmlFailure* failure,
              int maxNesting)
{
    bool manyAttributes = false;
    size_t refused = findRefusedElement(text, maxNesting, MAX_XML_ATTRIBUTES, encoding, manyAttributes);
    if (refused != std::string::npos) {
        if (failure != nullptr) {
            size_t lineStart = text.rfind('\n', refused);
            failure->row = 1 + static_cast<int>(std::count(text.begin(), text.begin() + refused, '\n'));
            failure->column = static_cast<int>(lineStart == std::string::npos ? refused + 1 : refused - lineStart);
            failure->description =
                manyAttributes ? "An element with more than " + std::to_string(MAX_XML_ATTRIBUTES) + " attributes"
                               : "Elements nested deeper than " + std::to_string(maxNesting) + " levels";
        }
        return false;
    }
    // TinyXML steps over a whole UTF-8 sequence even when the text ends
    // inside one: pad with terminators so it never reads past the buffer.
    std::string padded = text;
    padded.append(4, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
    if (!document.Error())
        return true;
    if (failure != nullptr) {
        failure->row = document.ErrorRow();
        failure->column = document.ErrorCol();
        failure->description = document.ErrorDesc();
    }
    return false;
}

} // namespace KSCommon
