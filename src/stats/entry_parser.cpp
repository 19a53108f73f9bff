#include "stats/entry_parser.h"

#include "stats/extended_precision.h"

#include <cmath>
#include <cstdint>

namespace stats {

namespace {

using stats::Extended;

// 10^j, exactly, for the fractional digit at position j. Entries are short
// enough for the 32-bit PowerOfTen (j <= 9); longer texts get a 64-bit
// integer up to 10^18 and long double powers beyond (exact to 10^27; past
// about 10^4932 they become infinite and the digit adds nothing).
Extended FractionDivisor(int j)
{
    if (j <= 9)
        return PowerOfTen(10, j);
    if (j <= 18) {
        std::int64_t power = 1;
        for (int k = 0; k < j; ++k)
            power *= 10;
        return static_cast<Extended>(power);
    }
    // Square-and-multiply keeps a text of many thousand digits linear.
    Extended power = 1e18L;
    Extended factor = 10;
    for (int e = j - 18; e > 0; e >>= 1) {
        if (e & 1)
            power *= factor;
        factor *= factor;
    }
    return power;
}

} // namespace

int PowerOfTen(int base, int exponent)
{
    int result = 1;
    for (int k = 0; k < exponent; ++k)
        result *= base;
    return result;
}

// The value is built one character at a time; each update is evaluated in
// long double and stored to double before the next character. Fractional
// digits are added one by one as their own quotients, so a text may differ
// from a correctly rounded conversion in the last bit ("0.12" gives
// 0.12000000000000001). Do not replace this by strtod/from_chars.
ParsedEntry ParseEntryText(const std::string& text)
{
    if (text.empty())
        return {0, EntryProblem::Empty};

    double value = 0;
    bool integerPart = true;
    int j = 0;  // position of the next fractional digit
    bool negative = false;
    bool valid = true;
    for (std::size_t pos = 0; pos < text.size() && valid; ++pos) {
        const char ch = text[pos];
        if (ch == ' ')
            continue;
        if (ch == '-') {
            if (pos == 0)
                negative = true;
            else
                valid = false;
        } else if (ch == '.') {
            if (!integerPart)
                valid = false;
            integerPart = false;
            j = 1;
        } else if (ch >= '0' && ch <= '9') {
            const int d = ch - '0';
            if (integerPart) {
                value = static_cast<double>(static_cast<Extended>(value) * 10 + d);
            } else {
                value = static_cast<double>(d / FractionDivisor(j) + value);
                ++j;
            }
        } else {
            valid = false;
        }
    }
    // Hundreds of digits overflow the double: not a number the tests can use.
    if (valid && !std::isfinite(value))
        valid = false;

    if (!valid)
        return {0, EntryProblem::NotNumeric};
    return {negative ? -value : value, EntryProblem::None};
}

EntryProblem CorrelationProblem(double value)
{
    return value > -1 && value < 1 ? EntryProblem::None : EntryProblem::Correlation;
}

EntryProblem StdDevProblem(double value)
{
    return value > 0 ? EntryProblem::None : EntryProblem::StdDev;
}

// A whole number above 2. Sizes from 2^31 up (only from texts longer than an
// entry holds) are refused as well: the test counts in 32-bit integers.
EntryProblem SampleSizeProblem(double value)
{
    if (value > 2 && value < 2147483648.0) {
        const auto whole = static_cast<std::int64_t>(value);  // truncated toward zero
        if (value - static_cast<double>(whole) == 0 && whole > 2)
            return EntryProblem::None;
    }
    return EntryProblem::SampleSize;
}

} // namespace stats
