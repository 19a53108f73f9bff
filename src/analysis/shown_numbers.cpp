/*
 * Formats numbers for the analyses' window on top of text::FormatFixed, FormatGeneral6 and
 * FormatInteger, passing the caller's separator through. Non-finite values become NotComputed
 * before any formatting. A leading '-' is replaced by the multi-byte MinusSign in WithMinusSign;
 * ShowP and ShowPercent format directly, without that replacement.
 */
#include "analysis/shown_numbers.h"

#include <cmath>

#include "text/number_format.h"

namespace analysis {
namespace {

// text with its leading '-' (FormatFixed's) turned into the minus sign.
std::string WithMinusSign(std::string text)
{
    // Only the first byte is checked; replace swaps that one byte for the three UTF-8 bytes of
    // U+2212.
    if (!text.empty() && text[0] == '-')
        text.replace(0, 1, MinusSign);
    return text;
}

} // namespace

std::string ShowFixed(double value, int decimals, char separator)
{
    if (!std::isfinite(value))
        return NotComputed;
    return WithMinusSign(text::FormatFixed(value, decimals, separator));
}

std::string ShowStatistic(double value, char separator) { return ShowFixed(value, 2, separator); }

std::string ShowP(double p, char separator)
{
    if (!std::isfinite(p))
        return NotComputed;
    // With a comma separator, p = 0.00004 gives "< 0,0001" rather than "0,0000".
    if (p < 0.0001)
        return "< " + text::FormatFixed(0.0001, 4, separator);
    return text::FormatFixed(p, 4, separator);
}

std::string ShowPercent(double percent, char separator)
{
    if (!std::isfinite(percent))
        return NotComputed;
    // Without these cases 0.003 would round to "0,00" and 99.997 to "100,00"; the strict bounds
    // keep an exact 0 or 100 shown as such.
    if (percent > 0 && percent < 0.005)
        return "< " + text::FormatFixed(0.01, 2, separator);
    if (percent < 100 && percent >= 99.995)
        return "> " + text::FormatFixed(99.99, 2, separator);
    return text::FormatFixed(percent, 2, separator);
}

std::string ShowRange(const std::string& lower, const std::string& upper)
{
    // Only two uncomputed limits collapse to one phrase; a single uncomputed limit still appears
    // on its side of the dash.
    if (lower == NotComputed && upper == NotComputed)
        return NotComputed;
    return lower + " \xE2\x80\x93 " + upper;
}

std::string ShowFigure(double value, char separator)
{
    if (!std::isfinite(value))
        return NotComputed;
    return WithMinusSign(text::FormatGeneral6(value, separator));
}

std::string ShowInteger(long long value) { return WithMinusSign(text::FormatInteger(value)); }

std::string TTestNotation(double t, long long df, double p, const std::string& tails, char separator)
{
    std::string text = "t(" + ShowInteger(df) + ") = " + ShowStatistic(t, separator) + "; p " + tails;
    if (!std::isfinite(p))
        return text + " " + NotComputed;
    if (p < 0.001)
        return text + " < " + text::FormatFixed(0.001, 3, separator);
    return text + " = " + text::FormatFixed(p, 3, separator);
}

std::string ShowTrimmed(double value, int maxDecimals, char separator)
{
    std::string text = text::FormatFixed(value, maxDecimals, separator);
    // The find guard keeps zeros of a whole number: 100 with 0 decimals stays "100". With 6
    // decimals, 0.05 is "0,050000", trimmed to "0,05".
    while (text.find(separator) != std::string::npos && text.back() == '0')
        text.pop_back();
    // A value whose decimals are all zeros, such as 95.00, leaves a bare separator, dropped here
    // to give "95".
    if (!text.empty() && text.back() == separator)
        text.pop_back();
    return WithMinusSign(text);
}

} // namespace analysis
