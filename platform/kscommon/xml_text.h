#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <tinyxml.h>

namespace KSCommon
{

// TinyXML parses and frees element trees recursively: a text whose elements
// nest deeper than this is refused before it is parsed, so that no file can
// exhaust the stack.
const int MAX_XML_NESTING = 1000;

// TinyXML checks every attribute it adds against all the element's earlier
// ones, so an element with very many attributes parses in quadratic time
// (40,000 take seconds). No file of ours needs more than 16 on one element.
const int MAX_XML_ATTRIBUTES = 64;

// Where and why a text did not become a document: 1-based row and column.
struct SXmlFailure {
    int row = 1;
    int column = 1;
    std::string description;
};

// The offset of the first element that TinyXML, parsing text with
// encoding, would open deeper than maxNesting, or npos. One pass that steps
// as TinyXML does: it takes the same encoding, strides over a UTF-8 sequence
// or an entity as one character (whatever bytes that covers), reads
// comments, CDATA, declarations and quoted values as it does, and stops
// where it stops, so that no text parses deeper than this finds.
size_t findElementDeeperThan(const std::string& text, int maxNesting, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
// The same scan, which also stops at the first element that TinyXML would
// give more than maxAttributes attributes (counted as it reads them, so also
// in a tag it then gives up on); manyAttributes tells which limit stopped it.
size_t findRefusedElement(const std::string& text, int maxNesting, int maxAttributes, TiXmlEncoding encoding,
                          bool& manyAttributes);

// Parses text into an empty document. False, with failure filled when
// given, when TinyXML reports an error, or the elements nest deeper than
// maxNesting or one carries more than MAX_XML_ATTRIBUTES attributes (then
// nothing is parsed). The text may end anywhere, also in the
// middle of a UTF-8 sequence: TinyXML never reads past it.
bool parseXml(const std::string& text, TiXmlDocument& document, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING,
              SXmlFailure* failure = nullptr, int maxNesting = MAX_XML_NESTING);

// The number of a numeric character reference ("&#" and decimal digits, or
// "&#x" and hexadecimal ones, then ";").
struct SReferenceNumber {
    // The number modulo 2^32, as TinyXML keeps it (its legacy reading takes
    // the low byte).
    uint32_t low = 0;
    // Past U+10FFFF, the last code point: no character.
    bool pastUnicode = false;
};
// Reads the digits at the start of text, in base 16 when hex (either case)
// or 10, up to the first character that is not one; returns how many it
// read (none read make the number 0). The one reader of reference digits:
// each parser's own rules of where they stand and what follows them stay
// with its caller.
size_t readReferenceDigits(std::string_view text, bool hex, SReferenceNumber& number);

} // namespace KSCommon
