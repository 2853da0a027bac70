#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KSCommon
{

// The code point of the well-formed UTF-8 sequence at text[at] (at below
// text.size()), with its length in bytes; false for an ill-formed one
// (overlong, a surrogate, past U+10FFFF, cut short by the end of text or by
// a byte that does not continue it).
bool decodeUtf8(const std::string& text, size_t at, uint32_t& codePoint, size_t& length);

} // namespace KSCommon
