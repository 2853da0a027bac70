/*
 * Decodes one UTF-8 sequence and checks that it is well formed. The lead byte sets the length and
 * the first bits, and each following byte adds six more: E2 82 AC gives 0x2, then 0x82, then
 * 0x20AC.
 */
#include "platform/kscommon/utf8.h"

namespace KSCommon
{

// On false the outputs may already have been changed, so callers must not use them.
bool decodeUtf8(const std::string& text, size_t at, uint32_t& codePoint, size_t& length)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    uint32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        length = 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        codePoint = lead & 0x1F;
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        codePoint = lead & 0x0F;
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        codePoint = lead & 0x07;
        length = 4;
        lowest = 0x10000;
    } else {
        return false;
    }
    if (text.size() - at < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // E0 80 80 would yield 0, below the lowest value 0x800 for three bytes, and is refused as
    // overlong.
    return codePoint >= lowest && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

} // namespace KSCommon
