/*
 * Reads a decimal number in two passes: a hand-written scan admits only the permitted grammar,
 * then strtod_l converts the text under the C locale. The output is assigned only after both
 * succeed.
 */
#include "platform/kscommon/decimal.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace KSCommon
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool readDecimal(const std::string& text, double& number)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && isDigit(text[at]); ++at)
            ++digits;
    // Digits on both sides of the point count together: "5." and ".5" pass, "." does not.
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (at == text.size() || !isDigit(text[at]))
            return false;
        while (at < text.size() && isDigit(text[at]))
            ++at;
    }
    if (at != text.size())
        return false;
    static const locale_t C_LOCALE = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, C_LOCALE);
    // Overflow such as "1e999" fits the grammar but converts to infinity, so it is refused here.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return false;
    number = value;
    return true;
}

} // namespace KSCommon
