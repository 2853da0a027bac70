#pragma once

#include <string>

#include <tinyxml.h>

#include "platform/kscommon/xml_text.h"
#include "tests/support/xml_depth.h"

namespace zvfuzz
{

// Traps unless the nesting guard sees text as TinyXML parses it: what the
// guard lets through parses no deeper than the limit, for every limit, and a
// document that parses is not refused at its own depth.
inline void checkNestingGuard(const std::string& text, TiXmlEncoding encoding)
{
    // Refused at the game's limit: kept away from TinyXML here as well.
    if (KSCommon::findElementDeeperThan(text, KSCommon::MAX_XML_NESTING, encoding) != std::string::npos)
        return;
    TiXmlDocument document;
    // Refused for too many attributes, it is not parsed at all.
    const bool parsed = KSCommon::parseXml(text, document, encoding);
    const int depth = zvtest::elementDepth(document);
    if (depth > KSCommon::MAX_XML_NESTING)
        __builtin_trap();
    // One level less must be refused, or a text that nests one deeper than
    // any limit gets through.
    if (depth > 0 && KSCommon::findElementDeeperThan(text, depth - 1, encoding) == std::string::npos)
        __builtin_trap();
    if (parsed && KSCommon::findElementDeeperThan(text, depth, encoding) != std::string::npos)
        __builtin_trap();
}

} // namespace zvfuzz
