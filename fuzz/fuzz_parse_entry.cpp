// Any bytes as an entry text: ParseEntry, then the range checks on what it
// accepted.
//
// Properties:
// - the error flag is set exactly when the text is empty, breaks the entry
//   grammar ('-' only first; digits, spaces, at most one '.'), or has more
//   integer digits than a double can hold;
// - an accepted text gives a finite value carrying the text's sign, within a
//   few units in the last place of the correctly rounded decimal value (the
//   digit-by-digit rule may differ only in the last bits);
// - a refused text gives 0 and exactly one warning, which shows the text
//   unchanged; an accepted one shows nothing;
// - each check accepts exactly its range, and a refusal shows one warning
//   naming the caption with the value to three decimals, under either
//   decimal separator.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "dialogs/entry_dialogs.h"
#include "support/recording_ui.h"

using namespace dialogs;

namespace {

const std::string Caption = "Media del campione di controllo al Test X:";

struct Grammar {
    bool matches = false;
    bool negative = false;
    int significantIntegerDigits = 0; // integer digits after the leading zeros
    int digits = 0;
    std::string plain; // digits and the point, for a correctly rounded reading
};

Grammar ReadGrammar(const std::string& text)
{
    Grammar g;
    if (text.empty())
        return g;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ')
            continue;
        if (c == '-' && i == 0) {
            g.negative = true;
        } else if (c == '.') {
            if (point)
                return g;
            point = true;
            g.plain += c;
        } else if (c >= '0' && c <= '9') {
            ++g.digits;
            if (!point && (c != '0' || g.significantIntegerDigits > 0))
                ++g.significantIntegerDigits;
            g.plain += c;
        } else {
            return g;
        }
    }
    g.matches = true;
    return g;
}

// The shown value in a check's warning, read back as a double.
bool ShownValue(const std::string& message, char separator, double& shown)
{
    const std::string before = "(  " + Caption + "  ";
    const std::size_t begin = message.find(before);
    const std::size_t end = message.find("  )\r");
    if (begin == std::string::npos || end == std::string::npos || end < begin + before.size())
        return false;
    std::string number = message.substr(begin + before.size(), end - begin - before.size());
    const std::size_t first = number.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    number.erase(0, first);
    for (char& c : number) {
        if (c == separator)
            c = '.';
        else if (c == '.')
            return false; // the other separator has no place in it
    }
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), shown);
    return ec == std::errc() && ptr == number.data() + number.size();
}

// One check on an accepted value: its answer, and the warning when it refuses.
template <typename Check>
void VerifyCheck(RecordingUi& ui, const std::string& input, double value, bool expected, Check check)
{
    ui.Clear();
    const bool accepted = check(Caption, value);
    FUZZ_REQUIRE(accepted == expected, input);
    if (accepted) {
        FUZZ_REQUIRE(ui.log.empty(), input);
        return;
    }
    FUZZ_REQUIRE(ui.log.size() == 1 && ui.log[0].kind == RecordingUi::Kind::Message, input);
    FUZZ_REQUIRE(ui.log[0].text.rfind("Errore di input\r(  " + Caption + "  ", 0) == 0, input);
    double shown = 0;
    FUZZ_REQUIRE(ShownValue(ui.log[0].text, ui.separator, shown), input);
    // Three decimals, from a value first reduced to 18 significant digits.
    FUZZ_REQUIRE(std::fabs(shown - value) <= 0.0005 * (1 + 1e-9) + std::fabs(value) * 1e-15, input);
}

} // namespace

void FuzzParseEntry(const std::uint8_t* data, std::size_t size)
{
    static RecordingUi ui;
    ui::Install(&ui); // the replay test runs several targets in one process
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Grammar g = ReadGrammar(text);

    ui.separator = '.';
    ui.Clear();
    EntryErrorFlag = !EntryErrorFlag; // the call must set it either way
    const double value = ParseEntry(text, Caption);

    if (!g.matches || g.significantIntegerDigits > 309) {
        FUZZ_REQUIRE(EntryErrorFlag, text);
        FUZZ_REQUIRE(value == 0 && !std::signbit(value), text);
        FUZZ_REQUIRE(ui.log.size() == 1 && ui.log[0].kind == RecordingUi::Kind::Message, text);
        const std::string expected = text.empty()
            ? "Errore di input\r\r(  " + Caption + "  )\r\rI dati non sono stati inseriti in questo campo."
            : "Errore di input\r(  " + Caption + "  " + text + "  )\r\rInserire solo dati numerici.";
        FUZZ_REQUIRE(ui.log[0].text == expected, text);
        return;
    }
    if (g.significantIntegerDigits == 309 && EntryErrorFlag) {
        FUZZ_REQUIRE(value == 0, text); // at the edge of the double's range: may overflow
        return;
    }
    FUZZ_REQUIRE(!EntryErrorFlag, text);
    FUZZ_REQUIRE(ui.log.empty(), text);
    FUZZ_REQUIRE(std::isfinite(value), text);
    FUZZ_REQUIRE(std::signbit(value) == g.negative, text);

    // Each digit step rounds to double once: the error stays within a unit in
    // the last place per digit. Values below the double's normal range lose
    // their precision as a whole.
    if (g.digits > 0) {
        double reference = 0;
        const std::string plain = g.plain == "." ? "0" : g.plain;
        const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), reference);
        if (ec == std::errc()) {
            const double magnitude = std::fabs(value);
            const double tolerance = std::max(magnitude, reference) * (g.digits + 2)
                                         * std::numeric_limits<double>::epsilon()
                                     + 4 * std::numeric_limits<double>::min();
            FUZZ_REQUIRE(std::fabs(magnitude - reference) <= tolerance, text);
        } else {
            FUZZ_REQUIRE(ec == std::errc::result_out_of_range, text);
            FUZZ_REQUIRE(std::fabs(value) < 4 * std::numeric_limits<double>::min(), text);
        }
    } else {
        FUZZ_REQUIRE(value == 0, text);
    }

    for (const char separator : {'.', ','}) {
        ui.separator = separator;
        VerifyCheck(ui, text, value, value > -1 && value < 1, CheckCorrelation);
        VerifyCheck(ui, text, value, value > 0, CheckStdDev);
        // A whole number from 3 up; sizes from 2^31 are refused as well.
        const bool whole = std::trunc(value) == value;
        if (value < 2147483648.0)
            VerifyCheck(ui, text, value, whole && value >= 3, CheckSampleSize);
        else
            VerifyCheck(ui, text, value, false, CheckSampleSize);
    }
    FUZZ_REQUIRE(!EntryErrorFlag, text); // the checks leave the flag alone
}

NALF_FUZZ_TARGET(FuzzParseEntry)
