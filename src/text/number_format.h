#pragma once
// Locale-independent number formatting; the decimal separator is an argument.
//
// One rounding routine serves every format: the double is first reduced to
// 18 significant decimal digits (to nearest), and that digit string is then
// rounded half up (ties away from zero) at the last digit shown.

#include <string>

namespace text {

// printf-style "%W.Df": fixed notation with `decimals` digits after the
// separator, at least one digit before it, left-padded with spaces to
// `minWidth`. A value whose shown digits are all zero carries no sign.
// "%1.3f" is FormatFixed(v, 3, sep), "%3.3f" is FormatFixed(v, 3, sep, 3).
std::string FormatFixed(double value, int decimals, char decimalSeparator, int minWidth = 1);

// "%d".
std::string FormatInteger(long long value);

// "%1.6g": 6 significant digits half up, trailing zeros dropped; fixed
// notation for 1e-4 <= |x| < 1e6, otherwise 2.5E6 / 5E-5 (no plus sign, no
// leading exponent zeros). Zero, negative zero included, is "0".
std::string FormatGeneral6(double value, char decimalSeparator);

} // namespace text
