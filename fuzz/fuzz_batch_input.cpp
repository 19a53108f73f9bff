// Any bytes as the batch command's input: the cases read from it, each case
// evaluated, and its CSV row.
//
// Properties:
// - the cases do not depend on how the bytes arrive: fed in chunks of 1 to
//   13 bytes (sizes taken from the input) they are those of the whole input;
// - every line that holds more than separators and blanks gives one case
//   with its own line number, in order, except a first such line that is a
//   header (no field the entry parser takes as a number, a letter in one); a
//   line without quotes splits at every separator; fields written back
//   quoted read back the same;
// - an input that starts as a ZIP or OLE file gives no case; one with a
//   UTF-16 byte-order mark is only checked for chunking;
// - a line is read as UTF-8 when it is valid UTF-8, otherwise as
//   Windows-1252: every field, and so every CSV row, is valid UTF-8;
// - with the point fixed as the decimal mark, a case is computed exactly when
//   each of its eight entries passes ParseEntry and its check (and any extra
//   field is empty), with the very doubles ParseEntry reads, and every
//   result is a finite number;
// - its CSV row is one line of nine fields: the line number, then either the
//   numbers (finite, read back as the same doubles) or the warning on one
//   line.

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "command/csv_reader.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "support/batch_cases.h"
#include "support/memory_io.h"
#include "support/recording_ui.h"
#include "rules/entry_captions.h"
#include "dialogs/entry_dialogs.h"
#include "text/code_page.h"
#include "text/utf8.h"

using namespace dialogs;

namespace {

using command::InputRow;

std::vector<std::string> NaiveSplit(std::string_view line, char separator)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string QuotedLine(const std::vector<std::string>& fields, char separator)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += '"';
        for (char c : fields[i]) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

// Whether bytes decode as UTF-8 to code points each written in its shortest
// form, none a surrogate or past U+10FFFF.
bool DecodesAsUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i++]);
        const int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                                        : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0)
            return false;
        char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 0; k < more; ++k, ++i) {
            if (i == bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
        }
        const char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < shortest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

// The input's lines as the reader sees them: numbered from 1, ended by LF,
// CR LF or a lone CR, the byte-order mark removed, as UTF-8 (a line that is
// not UTF-8 read as Windows-1252).
std::vector<std::pair<long long, std::string>> Lines(const std::string& input)
{
    std::vector<std::pair<long long, std::string>> lines;
    std::size_t pos = 0;
    long long number = 0;
    while (pos < input.size()) {
        const std::size_t end = std::min(input.find_first_of("\r\n", pos), input.size());
        std::string line = input.substr(pos, end - pos);
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        FUZZ_REQUIRE(text::IsValidUtf8(line) == DecodesAsUtf8(line), input);
        if (!DecodesAsUtf8(line))
            line = text::Cp1252ToUtf8(line);
        lines.emplace_back(number, line);
        pos = input.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
    return lines;
}

bool HasAsciiLetter(const std::string& s)
{
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

// The parser warns through the user interface: a recording one (with none
// installed a warning is an error), installed and cleared for each input, so
// that its log does not grow from input to input.
RecordingUi& Recorder()
{
    static RecordingUi ui;
    return ui;
}

// Whether the entry parser takes field as a number. The reader's own test
// must agree, except for the texts the parser refuses because they overflow
// a double: hundreds of digits before any point, which the reader still
// counts as a number.
bool IsEntryNumber(const std::string& input, const std::string& field)
{
    ParseEntry(field, "caption");
    const bool accepted = !EntryErrorFlag;
    const bool looks = command::ReadsAsEntryNumber(field);
    if (accepted) {
        FUZZ_REQUIRE(looks, input);
    } else if (looks && field.find(',') == std::string::npos) {  // a decimal comma: a number to the reader
        std::size_t digits = 0;
        for (std::size_t i = 0; i < field.size() && field[i] != '.'; ++i)
            digits += field[i] >= '0' && field[i] <= '9';
        FUZZ_REQUIRE(digits >= 309, input);
    }
    return looks;
}

// A first line is a header when no field is a number and one holds a letter.
bool ReadsAsHeader(const std::string& input, const std::vector<std::string>& fields)
{
    bool letter = false;
    bool number = false;
    for (const std::string& field : fields) {
        number = IsEntryNumber(input, field) || number;
        letter = letter || HasAsciiLetter(field);
    }
    return letter && !number;
}

void VerifyCases(const std::string& input, const std::vector<InputRow>& cases)
{
    char separator = '\0';
    bool headerChecked = false;
    std::size_t next = 0;
    for (const auto& [number, line] : Lines(input)) {
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        if (separator == '\0') {
            separator = command::DetectSeparator(line);
            FUZZ_REQUIRE(separator == ',' || separator == ';' || separator == '\t', input);
        }
        command::SplitFields(line, separator, fields);
        FUZZ_REQUIRE(!fields.empty(), input);
        bool blank = true;
        for (const std::string& field : fields)
            for (const char c : field)
                blank = blank && static_cast<unsigned char>(c) <= 32;
        if (blank)
            continue;
        if (!headerChecked) {
            headerChecked = true;
            if (ReadsAsHeader(input, fields))
                continue;
        }
        FUZZ_REQUIRE(next < cases.size(), input);
        FUZZ_REQUIRE(cases[next].line == number && cases[next].fields == fields, input);
        for (const std::string& field : fields)
            FUZZ_REQUIRE(DecodesAsUtf8(field), input);
        ++next;

        if (line.find('"') == std::string::npos)
            FUZZ_REQUIRE(fields == NaiveSplit(line, separator), input);
        std::vector<std::string> again;
        command::SplitFields(QuotedLine(fields, separator), separator, again);
        FUZZ_REQUIRE(again == fields, input);
    }
    FUZZ_REQUIRE(next == cases.size(), input);
}

// The compute command's rules, entry by entry: ParseEntry, then the check of
// entries 2 and 4 (standard deviations), 5 (correlation) and 6 (sample size).
bool ComputeAccepts(const std::vector<std::string>& fields, std::array<double, 8>& values)
{
    for (std::size_t i = rules::EntryCaptions.size(); i < fields.size(); ++i)
        if (!fields[i].empty())
            return false;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string caption = rules::EntryCaptions[i];
        values[i] = ParseEntry(i < fields.size() ? fields[i] : std::string(), caption);
        if (EntryErrorFlag)
            return false;
        const bool passes = (i == 1 || i == 3) ? CheckStdDev(caption, values[i])
                            : i == 4           ? CheckCorrelation(caption, values[i])
                            : i == 5           ? CheckSampleSize(caption, values[i])
                                               : true;
        if (!passes)
            return false;
    }
    return true;
}

bool ReadsBackAs(const std::string& text, double value)
{
    double read = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    return std::isfinite(value) && read == value && std::signbit(read) == std::signbit(value);
}

// A comma in a figure is refused by the decimal mark's rule, with a warning
// of its own, before the entry parser would refuse it.
bool HasComma(const std::vector<std::string>& fields)
{
    for (const std::string& field : fields)
        if (field.find(',') != std::string::npos)
            return true;
    return false;
}

void VerifyOutcome(const std::string& input, const InputRow& c)
{
    RecordingUi& ui = Recorder();
    ui.Clear();
    std::array<double, 8> expected{};
    const bool accepts = ComputeAccepts(c.fields, expected);
    const std::string expectedWarning = ui.Messages().empty() ? std::string() : ui.Messages().back();
    // The t distribution takes one step per two degrees of freedom: a sample
    // of two billion costs seconds. Such cases are accepted alike, so the
    // fuzzer's time goes to the reading rules instead.
    if (accepts && expected[5] > 100000)
        return;

    batch::CaseOutcome outcome;
    {
        batch::CaseEvaluator evaluator('.', '.');
        outcome = batch::Evaluate(evaluator, c.fields);
    }
    FUZZ_REQUIRE(accepts || !outcome.computed, input);
    if (accepts) {
        const stats::DiscrepancyInputs& in = outcome.inputs.summary;
        const std::array<double, 8> got{in.controlMeanX, in.controlSdX, in.controlMeanY, in.controlSdY,
                                        in.correlation,  in.sampleSize, in.patientScoreX, in.patientScoreY};
        FUZZ_REQUIRE(got == expected, input);
        // Computed exactly when every result is a finite number.
        const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(in);
        const bool finite = std::isfinite(r.zX) && std::isfinite(r.zY) && std::isfinite(r.t)
                            && std::isfinite(r.pTwoTailed) && std::isfinite(r.pOneTailed)
                            && std::isfinite(r.percentLarger);
        FUZZ_REQUIRE(outcome.computed == finite, input);
        if (!finite)
            FUZZ_REQUIRE(outcome.warning.rfind("Errore di calcolo\r(  ", 0) == 0, input);
    } else if (!expectedWarning.empty() && !HasComma(c.fields)) {
        FUZZ_REQUIRE(outcome.warning == expectedWarning, input); // the worksheet's own warning
    } else {
        FUZZ_REQUIRE(outcome.warning.rfind("Errore di input\r", 0) == 0, input); // too many fields
    }

    std::string row;
    batch::AppendCsvRow(row, c.line, outcome);
    FUZZ_REQUIRE(!row.empty() && row.back() == '\n' && row.find('\n') == row.size() - 1, input);
    FUZZ_REQUIRE(DecodesAsUtf8(row), input);
    std::vector<std::string> fields;
    command::SplitFields(std::string_view(row).substr(0, row.size() - 1), ',', fields);
    FUZZ_REQUIRE(fields.size() == 9 && fields[0] == std::to_string(c.line), input);
    if (!outcome.computed) {
        for (std::size_t i = 1; i < 8; ++i)
            FUZZ_REQUIRE(fields[i].empty(), input);
        FUZZ_REQUIRE(fields[8] == batch::OneLine(outcome.warning), input);
        return;
    }
    const stats::DiscrepancyResult& r = outcome.results.test;
    FUZZ_REQUIRE(ReadsBackAs(fields[1], r.zX) && ReadsBackAs(fields[2], r.zY) && ReadsBackAs(fields[3], r.t),
                 input);
    FUZZ_REQUIRE(fields[4] == std::to_string(r.df), input);
    FUZZ_REQUIRE(ReadsBackAs(fields[5], r.pTwoTailed) && ReadsBackAs(fields[6], r.pOneTailed)
                     && ReadsBackAs(fields[7], r.percentLarger),
                 input);
    FUZZ_REQUIRE(fields[8].empty(), input);
}

} // namespace

void FuzzBatchInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    ui::Install(&Recorder());
    Recorder().Clear();
    const std::vector<InputRow> cases = command::ReadRowsOf(input);
    FUZZ_REQUIRE(command::SameRows(command::ReadRowsInChunks(input), cases), input);
    for (const std::string_view magic : {"PK\x03\x04", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"}) {
        if (input.rfind(magic, 0) == 0) {
            FUZZ_REQUIRE(cases.empty(), input);
            return;
        }
    }
    if (input.rfind("\xFF\xFE", 0) == 0 || input.rfind("\xFE\xFF", 0) == 0)
        return;
    VerifyCases(input, cases);
    // Each case costs a full computation: a few are enough to check the rules.
    for (std::size_t i = 0; i < cases.size() && i < 16; ++i)
        VerifyOutcome(input, cases[i]);
}

NALF_FUZZ_TARGET(FuzzBatchInput)
