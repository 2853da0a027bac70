#pragma once

#include <cstddef>
#include <string>

#include <tinyxml.h>

namespace KSCommon
{

// TinyXML parses and frees element trees recursively: a text whose elements
// nest deeper than this is refused before it is parsed, so that no file can
// exhaust the stack.
const int MAX_XML_NESTING = 1000;

// Where and why a text did not become a document: 1-based row and column.
struct SXmlFailure {
    int row = 1;
    int column = 1;
    std::string description;
};

// The offset of the first element that opens deeper than maxNesting, or
// npos. One pass over the text, reading tags as TinyXML does: comments,
// CDATA, declarations and quoted attribute values hide what looks like tags.
size_t findElementDeeperThan(const std::string& text, int maxNesting);

// Parses text into an empty document. False, with failure filled when
// given, when TinyXML reports an error or the elements nest deeper than
// maxNesting (then nothing is parsed). The text may end anywhere, also in the
// middle of a UTF-8 sequence: TinyXML never reads past it.
bool parseXml(const std::string& text, TiXmlDocument& document, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING,
              SXmlFailure* failure = nullptr, int maxNesting = MAX_XML_NESTING);

} // namespace KSCommon
