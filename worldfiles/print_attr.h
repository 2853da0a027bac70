#pragma once

#include <cstdint>
#include <string>

// The attribute texts of the world, entity and solution writers: a blank,
// the name, '=', the quoted value and a blank, so that consecutive attributes
// are two blanks apart.

namespace Zarvoline
{

// Instantiated for uint32_t and int32_t (decimal), float (as %g with six
// significant digits) and std::string (escaped, see escapeXml).
template <typename T> std::string printAttr(const std::string& name, T value);
// "true" or "false".
std::string printAttr(const std::string& name, bool value);

// text as XML character data that TinyXML reads back byte for byte: the five
// markup characters as entities, control characters as character references,
// and, unless the text is an attribute value, every blank that TinyXML would
// condense (all but single spaces between other characters) as a reference;
// a text of blanks alone becomes a CDATA section.
std::string escapeXml(const std::string& text, bool attribute);

} // namespace Zarvoline
