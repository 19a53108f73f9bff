#include "text/number_format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace text {
namespace {

// A finite double as a decimal digit string: value = ±0.d1d2d3... × 10^exponent.
// An empty digit string is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The 18 significant digits nearest to the value. std::to_chars with
// precision 17 in scientific form rounds correctly to nearest, so the digits
// are exact, independent of the C library's printf.
Decimal ReduceTo18Digits(double value)
{
    char buffer[40];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 17);
    (void)ec; // 40 characters always suffice for "d.<17 digits>e-ddd"
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    Decimal d;
    d.negative = std::signbit(value);
    const std::size_t ePos = text.find('e');
    d.digits.push_back(text[0]);
    d.digits.append(text.substr(2, ePos - 2));
    int exponent = 0;
    std::string_view expText = text.substr(ePos + 1);
    if (expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    d.exponent = exponent + 1;

    return d;
}

// Keeps the first `keep` digits, rounding half up (ties away from zero, as the
// sign is separate): a first dropped digit of 5 or more raises the magnitude.
// `keep` may be zero or negative when the value lies below the last shown
// place; a carry out of the first digit moves the exponent up.
void RoundHalfUp(Decimal& d, int keep)
{
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < static_cast<int>(d.digits.size())) {
        const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
        d.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
                d.digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++d.digits[static_cast<std::size_t>(i)];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The digit of 10^power in d (0 outside the digit string).
char DigitAt(const Decimal& d, int power)
{
    const int index = d.exponent - 1 - power;
    if (index < 0 || index >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

// Infinities and NaN never reach the formats; give them a readable text.
bool FormatNonFinite(double value, std::string& out)
{
    if (std::isfinite(value))
        return false;
    out = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return true;
}

} // namespace

std::string FormatFixed(double value, int decimals, char decimalSeparator, int minWidth)
{
    std::string out;
    if (!FormatNonFinite(value, out)) {
        Decimal d = ReduceTo18Digits(value);
        // The last shown digit is that of 10^-decimals.
        RoundHalfUp(d, d.exponent + decimals);

        if (d.negative && !d.digits.empty())
            out.push_back('-');
        for (int power = d.exponent > 0 ? d.exponent - 1 : 0; power >= 0; --power)
            out.push_back(DigitAt(d, power));
        if (decimals > 0) {
            out.push_back(decimalSeparator);
            for (int power = -1; power >= -decimals; --power)
                out.push_back(DigitAt(d, power));
        }
    }
    if (static_cast<int>(out.size()) < minWidth)
        out.insert(0, static_cast<std::size_t>(minWidth) - out.size(), ' ');
    return out;
}

std::string FormatInteger(long long value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
}

std::string FormatGeneral6(double value, char decimalSeparator)
{
    std::string out;
    if (FormatNonFinite(value, out))
        return out;
    Decimal d = ReduceTo18Digits(value);
    RoundHalfUp(d, 6);
    if (d.digits.empty())
        return "0";

    if (d.negative)
        out.push_back('-');
    // The notation depends on the exponent after rounding: 999999.5 becomes 1E6.
    const int e = d.exponent;
    const auto count = static_cast<int>(d.digits.size());
    if (e >= -3 && e <= 6) {
        if (e <= 0) {
            out.push_back('0');
            out.push_back(decimalSeparator);
            out.append(static_cast<std::size_t>(-e), '0');
            out.append(d.digits);
        } else {
            for (int i = 0; i < e; ++i)
                out.push_back(i < count ? d.digits[static_cast<std::size_t>(i)] : '0');
            if (count > e) {
                out.push_back(decimalSeparator);
                out.append(d.digits, static_cast<std::size_t>(e));
            }
        }
    } else {
        out.push_back(d.digits[0]);
        if (count > 1) {
            out.push_back(decimalSeparator);
            out.append(d.digits, 1);
        }
        out.push_back('E');
        out.append(FormatInteger(e - 1));
    }
    return out;
}

} // namespace text
