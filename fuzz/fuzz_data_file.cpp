// Any bytes as the control-sample data file, read back into entry texts; and
// the same bytes as entry texts, written and read again.
//
// Properties:
// - reading agrees with an independent reading of the file rule (numbers
//   split at codes 0 to 32, cut at 64 characters, code 26 ends the data,
//   [+|-]digits[.digits][E|e[+|-]digits]): the first bad number stops it with
//   code 106 and keeps exactly the texts before it; a number too large for a
//   double counts as bad; missing numbers read 0;
// - every restored text is "%1.6g" of the number read, with the point as
//   separator: at most six significant digits, within half a unit of the
//   sixth digit, fixed notation exactly for 1e-4 <= |x| < 1e6;
// - any eight texts a user could type (digits, '-', '.', at most six
//   characters) that the compute command accepts, written and read back,
//   give texts that ParseEntry reads as the same
//   doubles. The one exception is by design: a value below 1e-4 (".00005")
//   comes back in scientific notation ("5E-5"), which the entry grammar
//   refuses;
// - whatever the texts, the file written holds exactly eight numbers, each
//   followed by one space.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "dialogs/entry_dialogs.h"
#include "support/recording_ui.h"
#include "rules/data_file.h"

using namespace dialogs;

namespace {

constexpr std::size_t MaxNumberLength = 64;

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Token { Missing, Number, Bad };

// One number of the file as the rule reads it: its kind and value.
Token ReadNumber(std::string_view token, double& value)
{
    value = 0;
    if (token.empty())
        return Token::Missing;
    std::size_t i = 0;
    if (token[i] == '+' || token[i] == '-')
        ++i;
    int digits = 0;
    bool point = false;
    while (i < token.size() && (IsDigit(token[i]) || (token[i] == '.' && !point))) {
        point = point || token[i] == '.';
        digits += IsDigit(token[i]) ? 1 : 0;
        ++i;
    }
    if (digits == 0 && !point)
        return Token::Bad;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        const std::size_t expBegin = i;
        while (i < token.size() && IsDigit(token[i]))
            ++i;
        if (i == expBegin)
            return Token::Bad;
    }
    if (i != token.size())
        return Token::Bad;
    if (digits == 0) {
        value = token[0] == '-' ? -0.0 : 0.0;
        return Token::Number;
    }
    // The token is plain decimal: strtod in the C locale (whatever the
    // process's locale) reads it correctly rounded, and tells an overflow
    // by an infinite result.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string s(token);
    char* end = nullptr;
    value = strtod_l(s.c_str(), &end, cLocale);
    if (end != s.c_str() + s.size())
        return Token::Bad;
    return std::isinf(value) ? Token::Bad : Token::Number;
}

// text is "%1.6g" of value with separator.
bool IsGeneral6Of(const std::string& text, double value, char separator)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    std::string mantissa;    // the digits
    std::size_t intDigits = 0;
    while (i < text.size() && IsDigit(text[i]))
        mantissa += text[i++], ++intDigits;
    if (intDigits == 0)
        return false;
    if (i < text.size() && text[i] == separator) {
        ++i;
        const std::size_t fracBegin = mantissa.size();
        while (i < text.size() && IsDigit(text[i]))
            mantissa += text[i++];
        if (mantissa.size() == fracBegin || mantissa.back() == '0')
            return false; // no empty fraction, no trailing zeros
    }
    bool scientific = false;
    int exponent = 0;
    if (i < text.size() && text[i] == 'E') {
        scientific = true;
        ++i;
        const bool expNegative = i < text.size() && text[i] == '-';
        if (expNegative)
            ++i;
        const std::size_t expBegin = i;
        while (i < text.size() && IsDigit(text[i]))
            exponent = exponent * 10 + (text[i++] - '0');
        if (i == expBegin || text[expBegin] == '0' || i - expBegin > 3)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != text.size())
        return false;
    if (scientific && (intDigits != 1 || mantissa[0] == '0'))
        return false;
    if (!scientific && intDigits > 1 && mantissa[0] == '0')
        return false;
    const std::size_t firstSignificant = mantissa.find_first_not_of('0');
    if (firstSignificant != std::string::npos && mantissa.size() - firstSignificant > 6)
        return false;

    std::string plain = text;
    for (char& c : plain)
        if (c == separator)
            c = '.';
    double shown = 0;
    if (std::from_chars(plain.data(), plain.data() + plain.size(), shown).ec != std::errc())
        return false;

    if (shown == 0)
        return text == "0" && std::fabs(value) < std::numeric_limits<double>::min();
    if (std::signbit(shown) != std::signbit(value))
        return false;
    const double magnitude = std::fabs(shown);
    if (scientific == (magnitude >= 1e-4 && magnitude < 1e6))
        return false;
    // Half a unit of the sixth significant digit of the value read, with
    // room for the reduction to 18 digits that precedes the rounding.
    if (std::fabs(value) < std::numeric_limits<double>::min())
        return std::fabs(shown - value) <= 1e-300;
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 5);
    return std::fabs(shown - value) <= 0.5 * unit * (1 + 1e-9);
}

void VerifyDecode(std::string_view bytes, int count, const std::string& input)
{
    const rules::DataFileRead read = rules::DecodeDataFile(bytes, count);

    std::string_view data = bytes.substr(0, bytes.find('\x1a'));
    std::size_t pos = 0;
    for (int k = 0; k < count; ++k) {
        while (pos < data.size() && IsSeparator(data[pos]))
            ++pos;
        const std::size_t begin = pos;
        while (pos < data.size() && !IsSeparator(data[pos]) && pos - begin < MaxNumberLength)
            ++pos;
        double value = 0;
        const Token kind = ReadNumber(data.substr(begin, pos - begin), value);
        if (kind == Token::Bad) {
            FUZZ_REQUIRE(read.badNumber, input);
            FUZZ_REQUIRE(read.texts.size() == static_cast<std::size_t>(k), input);
            return;
        }
        FUZZ_REQUIRE(read.texts.size() > static_cast<std::size_t>(k), input);
        const std::string& text = read.texts[static_cast<std::size_t>(k)];
        if (kind == Token::Missing)
            FUZZ_REQUIRE(text == "0", input);
        else
            FUZZ_REQUIRE(IsGeneral6Of(text, value, '.'), input);
    }
    FUZZ_REQUIRE(!read.badNumber, input);
    FUZZ_REQUIRE(read.texts.size() == static_cast<std::size_t>(count), input);
}

// The input's first eight runs between codes 0 to 32, each cut to six
// characters from those that can be typed; missing ones take the example.
std::array<std::string, 8> TypableTexts(std::string_view bytes)
{
    static constexpr std::string_view Typable = "0123456789.-";
    std::array<std::string, 8> texts{"100", "15", "100", "15", "0.6", "20", "85", "110"};
    std::size_t pos = 0;
    for (std::string& text : texts) {
        while (pos < bytes.size() && IsSeparator(bytes[pos]))
            ++pos;
        if (pos == bytes.size())
            break;
        text.clear();
        for (; pos < bytes.size() && !IsSeparator(bytes[pos]); ++pos) {
            const char c = bytes[pos];
            if (text.size() < 6)
                text += Typable.find(c) != std::string_view::npos
                            ? c
                            : Typable[static_cast<unsigned char>(c) % Typable.size()];
        }
    }
    return texts;
}

bool ComputeAccepts(const std::array<std::string, 8>& texts, std::array<double, 8>& values)
{
    for (std::size_t k = 0; k < 8; ++k) {
        values[k] = ParseEntry(texts[k], "Entry");
        if (EntryErrorFlag)
            return false;
    }
    return CheckStdDev("Entry", values[1]) && CheckStdDev("Entry", values[3])
           && CheckCorrelation("Entry", values[4]) && CheckSampleSize("Entry", values[5]);
}

void VerifyTypedRoundTrip(std::string_view bytes, const std::string& input)
{
    const std::array<std::string, 8> typed = TypableTexts(bytes);
    std::array<double, 8> values{};
    if (!ComputeAccepts(typed, values))
        return;
    const rules::DataFileRead read = rules::DecodeDataFile(rules::EncodeDataFile(typed), 6);
    FUZZ_REQUIRE(!read.badNumber && read.texts.size() == 6, input);
    for (std::size_t k = 0; k < 6; ++k) {
        const std::string& restored = read.texts[k];
        const double again = ParseEntry(restored, "Entry");
        if (EntryErrorFlag) {
            const double magnitude = std::fabs(values[k]);
            FUZZ_REQUIRE(magnitude > 0 && magnitude < 1e-4, input);
            FUZZ_REQUIRE(restored.find('E') != std::string::npos, input);
            FUZZ_REQUIRE(IsGeneral6Of(restored, values[k], '.'), input);
            continue;
        }
        FUZZ_REQUIRE(again == values[k], input);
    }
}

// Up to eight texts separated by line feeds, written as they stand.
void VerifyEncode(std::string_view bytes, const std::string& input)
{
    std::array<std::string, 8> texts;
    std::size_t pos = 0;
    for (std::string& text : texts) {
        const std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
        if (pos < bytes.size())
            text = std::string(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (pos > bytes.size())
            break;
    }
    const std::string file = rules::EncodeDataFile(texts);
    FUZZ_REQUIRE(!file.empty() && file.back() == ' ', input);
    int spaces = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (!IsSeparator(file[i]))
            continue;
        FUZZ_REQUIRE(file[i] == ' ' && i > 0 && file[i - 1] != ' ', input);
        ++spaces;
    }
    FUZZ_REQUIRE(spaces == 8, input);
    rules::DecodeDataFile(file, 8);
}

} // namespace

void FuzzDataFile(const std::uint8_t* data, std::size_t size)
{
    static RecordingUi ui; // swallows the warnings of refused entries
    ui::Install(&ui); // the replay test runs several targets in one process
    ui.Clear();
    const std::string input(reinterpret_cast<const char*>(data), size);
    VerifyDecode(input, 6, input);
    VerifyDecode(input, 8, input);
    VerifyTypedRoundTrip(input, input);
    VerifyEncode(input, input);
}

NALF_FUZZ_TARGET(FuzzDataFile)
