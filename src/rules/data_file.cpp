#include "rules/data_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "text/characters.h"
#include "text/code_page.h"
#include "text/number_format.h"

namespace rules {

namespace {

constexpr char EndOfFileMark = 26;
constexpr std::size_t MaxNumberLength = 64;

// Numbers are separated by runs of codes 0 to 32.
bool IsSeparator(char c)
{
    return text::IsBlankOrControl(c);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Converts one number of the file: [+|-] digits [. digits] [E|e [+|-] digits].
// Either digit run may be empty, but the part before the exponent must hold a
// digit or the point, so a lone sign is refused and a lone point reads 0.
// The point is the only decimal separator. Returns false for a bad number.
bool ParseFileNumber(std::string_view s, double& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t intBegin = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    const std::string_view intDigits = s.substr(intBegin, i - intBegin);
    bool point = false;
    std::string_view fracDigits;
    if (i < s.size() && s[i] == '.') {
        point = true;
        const std::size_t fracBegin = ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        fracDigits = s.substr(fracBegin, i - fracBegin);
    }
    if (intDigits.empty() && fracDigits.empty() && !point)
        return false;
    bool expNegative = false;
    std::string_view expDigits;
    if (i < s.size() && text::EqualsIgnoringCase(s[i], 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            expNegative = s[i++] == '-';
        const std::size_t expBegin = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        expDigits = s.substr(expBegin, i - expBegin);
        if (expDigits.empty())
            return false;
    }
    if (i != s.size())
        return false;

    // from_chars takes neither a '+' nor an empty digit run, so hand it a
    // canonical form: [-]int.frac[e[-]exp].
    std::string canonical;
    if (negative)
        canonical += '-';
    canonical += intDigits.empty() ? std::string_view("0") : intDigits;
    canonical += '.';
    canonical += fracDigits.empty() ? std::string_view("0") : fracDigits;
    if (!expDigits.empty()) {
        canonical += 'e';
        if (expNegative)
            canonical += '-';
        canonical += expDigits;
    }
    double parsed = 0.0;
    const char* end = canonical.data() + canonical.size();
    const auto [ptr, ec] = std::from_chars(canonical.data(), end, parsed);
    if (ec == std::errc() && ptr == end) {
        value = parsed;
        return true;
    }
    if (ec != std::errc::result_out_of_range)
        return false;

    // Out of the double's range: the value is about 10^magnitude. Too small
    // reads as zero; too large is not a number this program could use.
    const std::string digits = std::string(intDigits) + std::string(fracDigits);
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    long long exponent = 0;
    for (char d : expDigits) {
        exponent = exponent * 10 + (d - '0');
        if (exponent > 100000)
            break; // only the sign of the magnitude matters from here on
    }
    if (expNegative)
        exponent = -exponent;
    const long long magnitude = exponent + static_cast<long long>(intDigits.size())
                                - static_cast<long long>(firstNonZero);
    if (magnitude > 0)
        return false;
    value = negative ? -0.0 : 0.0;
    return true;
}

} // namespace

std::string EncodeDataFile(const std::array<std::string, 8>& entryTexts)
{
    std::string bytes;
    for (const std::string& entryText : entryTexts) {
        // The reader splits numbers at codes 0 to 32, while the entry parser
        // skips spaces: drop them so the file holds the number that was computed.
        std::string compact;
        bool hasDigit = false;
        for (char c : entryText) {
            if (IsSeparator(c))
                continue;
            hasDigit = hasDigit || IsDigit(c);
            compact += c;
        }
        // A text without digits ("", "-", ".", "-.") was computed as zero;
        // written as it stands, it would read back as a bad number or not at all.
        if (!hasDigit)
            compact = "0";
        bytes += text::Utf8ToCp1252(compact);
        bytes += ' ';
    }
    return bytes;
}

DataFileRead DecodeDataFile(std::string_view bytes, int count)
{
    // The end-of-file mark ends the data wherever it stands.
    const std::size_t mark = bytes.find(EndOfFileMark);
    if (mark != std::string_view::npos)
        bytes = bytes.substr(0, mark);

    DataFileRead result;
    std::size_t pos = 0;
    for (int k = 0; k < count; ++k) {
        while (pos < bytes.size() && IsSeparator(bytes[pos]))
            ++pos;
        const std::size_t begin = pos;
        while (pos < bytes.size() && !IsSeparator(bytes[pos]) && pos - begin < MaxNumberLength)
            ++pos;
        double value = 0.0; // a number missing at the end of the data reads 0
        if (pos > begin && !ParseFileNumber(bytes.substr(begin, pos - begin), value)) {
            result.badNumber = true;
            return result;
        }
        // Restored texts are entry texts: a comma would be refused by "Calcola".
        result.texts.push_back(text::FormatGeneral6(value, '.'));
    }
    return result;
}

} // namespace rules
