#pragma once

#include <string>

namespace KSCommon
{

// True when number is the finite value of text, a decimal: an optional sign,
// digits with at most one point (at least one digit), an optional exponent.
// Nothing else is a number: no blanks, no hexadecimal ("0x64", "0x1p8"), no
// "inf" or "nan", nothing after the digits (a NUL byte included). Read
// exactly (correctly rounded) whatever the program's locale.
bool readDecimal(const std::string& text, double& number);

} // namespace KSCommon
