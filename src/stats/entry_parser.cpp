#include "stats/entry_parser.h"

#include "platform/user_interface.h"
#include "stats/extended_precision.h"
#include "text/number_format.h"

#include <cmath>
#include <cstdint>

bool EntryErrorFlag = false;

namespace {

using stats::Extended;

enum class EntryProblem { Empty, NotNumeric, Correlation, StdDev, SampleSize };

// Every entry warning is laid out here. Line breaks are single CRs; `shown` is
// the refused text or the formatted value.
std::string EntryWarning(EntryProblem problem, const std::string& caption, const std::string& shown)
{
    const std::string opening = "Errore di input\r";
    switch (problem) {
    case EntryProblem::Empty:
        return opening + "\r(  " + caption + "  )\r\rI dati non sono stati inseriti in questo campo.";
    case EntryProblem::NotNumeric:
        return opening + "(  " + caption + "  " + shown + "  )\r\rInserire solo dati numerici.";
    case EntryProblem::Correlation:
        return opening + "(  " + caption + "  " + shown
               + "  )\rLa correlazione deve avere valore da -1.0 a 1.0. ";
    case EntryProblem::StdDev:
        return opening + "(  " + caption + "  " + shown
               + "  )\rLe deviazioni standard devono avere un valore positivo.";
    case EntryProblem::SampleSize:
        return opening + "(  " + caption + "  " + shown
               + "  )\rIl calore per la numerosità del campione deve essere un numero intero maggiore di 2.";
    }
    return {};
}

void Warn(EntryProblem problem, const std::string& caption, const std::string& shown = {})
{
    platform::ShowMessageDialog(EntryWarning(problem, caption, shown), platform::DialogType::Warning,
                                platform::DialogButtons::Ok);
}

// A checked value as the warnings show it ("%3.3f").
bool RefuseValue(EntryProblem problem, const std::string& caption, double value)
{
    Warn(problem, caption, text::FormatFixed(value, 3, platform::DecimalSeparator(), 3));
    return false;
}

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
double ParseEntry(const std::string& text, const std::string& caption)
{
    if (text.empty()) {
        EntryErrorFlag = true;
        Warn(EntryProblem::Empty, caption);
        return 0;
    }
    EntryErrorFlag = false;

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

    if (!valid) {
        EntryErrorFlag = true;
        Warn(EntryProblem::NotNumeric, caption, text);
        return 0;
    }
    return negative ? -value : value;
}

bool CheckCorrelation(const std::string& caption, double value)
{
    if (value > -1 && value < 1)
        return true;
    return RefuseValue(EntryProblem::Correlation, caption, value);
}

bool CheckStdDev(const std::string& caption, double value)
{
    if (value > 0)
        return true;
    return RefuseValue(EntryProblem::StdDev, caption, value);
}

// A whole number above 2. Sizes from 2^31 up (only from texts longer than an
// entry holds) are refused as well: the test counts in 32-bit integers.
bool CheckSampleSize(const std::string& caption, double value)
{
    if (value > 2 && value < 2147483648.0) {
        const auto whole = static_cast<std::int64_t>(value);  // truncated toward zero
        if (value - static_cast<double>(whole) == 0 && whole > 2)
            return true;
    }
    return RefuseValue(EntryProblem::SampleSize, caption, value);
}
