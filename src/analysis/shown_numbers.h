#pragma once
// How the analyses' window shows numbers: with the user's decimal separator,
// the minus sign U+2212, p to four decimals (or "< 0,0001"), percentages and
// statistics to two, and the usual notation of a test ("t(27) = −2,31;
// p unilaterale = 0,014"). A value that could not be computed is shown in
// words. All texts are UTF-8.

#include <string>

namespace analysis {

inline constexpr const char* MinusSign = "\xE2\x88\x92";  // U+2212
inline constexpr const char* NotComputed = "non calcolabile";

// value with `decimals` digits after the separator; the minus sign U+2212.
std::string ShowFixed(double value, int decimals, char separator);
// A statistic (t, z): two decimals.
std::string ShowStatistic(double value, char separator);
// A probability: four decimals, or "< 0,0001" below 0.0001.
std::string ShowP(double p, char separator);
// A percentage, without the sign: two decimals, or "< 0,01" above 0 and
// below 0.005, "> 99,99" below 100 and above 99.995.
std::string ShowPercent(double percent, char separator);
// An interval's two limits, "lower – upper" (an en dash), each by show.
std::string ShowRange(const std::string& lower, const std::string& upper);
// A figure as typed back: six significant digits ("%g"), the minus sign.
std::string ShowFigure(double value, char separator);
// A whole number.
std::string ShowInteger(long long value);
// The usual notation of a t test: "t(df) = t; p <tails> = p" with p to
// three decimals or "p <tails> < 0,001".
std::string TTestNotation(double t, long long df, double p, const std::string& tails, char separator);
// value with at most maxDecimals digits after the separator, trailing zeros
// dropped (95 → "95", 0.05 → "0,05"), as a typed option is echoed.
std::string ShowTrimmed(double value, int maxDecimals, char separator);

} // namespace analysis
