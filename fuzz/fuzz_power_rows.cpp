// Any bytes as nalf_it-power's input: the header's column map, each row's
// cells by column and the question read from them, and the same row given
// as command-line options.
//
// Properties:
// - the rows do not depend on how the bytes arrive (chunks of 1 to 13 bytes);
// - the header maps every field to its name folded to lower case, blanks
//   dropped; it is refused exactly when a non-empty name is not one of the
//   nine columns or comes twice, and the refusal quotes that field;
// - a row's question is read or refused: a refusal names the field it
//   concerns ("effect_x: ..."); a question read lies in the ranges the
//   command promises (a known test, |effect| <= 10, -1 < r < 1 for the
//   difference test only, 0 < alpha < 1, 1 or 2 tails, either n whole from
//   3 to 100000 or 0 < target < 1);
// - the same cells given as options (--effect-x=...; each value with either
//   decimal mark) are read as the same question or refused with the same
//   words, when neither the row nor the file's decimal mark has a comma (the
//   mark then decides nothing the options would not);
// - when no row can be answered, the whole run (no computation then) writes
//   the header and one row of twelve fields per data row, each with its
//   refusal, in order, and ends with status 1 (0 without data rows); an
//   input without a header, or a spreadsheet's own file, ends with status 2
//   and writes nothing but, for the first, the header.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command/csv_reader.h"
#include "command/decimal_mark.h"
#include "fuzz_check.h"
#include "power/power_options.h"
#include "power/power_row.h"
#include "power/power_run.h"
#include "support/memory_io.h"

#include "fuzz_targets.h"


namespace {

using command::InputRow;

// The option that gives a column's value.
std::string OptionOf(const std::string& column)
{
    std::string option = "--" + column;
    for (char& c : option)
        if (c == '_')
            c = '-';
    return option;
}

bool Known(const std::string& name)
{
    for (const char* column : power::Columns)
        if (name == column)
            return true;
    return false;
}

void VerifyColumns(const std::string& input, const std::vector<std::string>& header, const power::ColumnMap& map)
{
    FUZZ_REQUIRE(map.names.size() == header.size(), input);
    std::vector<std::string> seen;
    std::string firstBad;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string expected;
        for (char c : header[i])
            if (c != ' ')
                expected += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        FUZZ_REQUIRE(map.names[i] == expected, input);
        const bool bad = !expected.empty() && (!Known(expected) || std::find(seen.begin(), seen.end(), expected)
                                                                       != seen.end());
        if (bad && firstBad.empty())
            firstBad = header[i];
        seen.push_back(expected);
    }
    FUZZ_REQUIRE(map.error.empty() == firstBad.empty(), input);
    if (!firstBad.empty())
        FUZZ_REQUIRE(map.error.rfind(command::Quoted(firstBad) + ": colonna ", 0) == 0, input);
}

bool SameQuestion(const power::Question& a, const power::Question& b)
{
    const stats::PowerScenario& s = a.scenario;
    const stats::PowerScenario& t = b.scenario;
    return s.test == t.test && s.effectX == t.effectX && s.effectY == t.effectY && s.rho == t.rho
           && s.alpha == t.alpha && s.tails == t.tails && s.model == t.model && a.n == b.n && a.target == b.target;
}

void VerifyQuestion(const std::string& input, const std::string& refusal, const power::Question& q)
{
    if (!refusal.empty()) {
        bool named = refusal.rfind("n, target_power: ", 0) == 0;
        for (const char* column : power::Columns)
            named = named || refusal.rfind(std::string(column) + ": ", 0) == 0;
        FUZZ_REQUIRE(named, input);
        return;
    }
    const stats::PowerScenario& s = q.scenario;
    const bool difference = s.test == stats::PowerTest::Difference;
    FUZZ_REQUIRE(std::fabs(s.effectX) <= 10, input);
    FUZZ_REQUIRE(difference ? std::fabs(s.effectY) <= 10 && s.rho > -1 && s.rho < 1
                            : s.effectY == 0 && s.rho == 0,
                 input);
    FUZZ_REQUIRE(s.alpha > 0 && s.alpha < 1, input);
    FUZZ_REQUIRE(s.tails == 1 || s.tails == 2, input);
    const bool atN = q.n >= 3 && q.n <= stats::MaxSampleSize && q.target == 0;
    const bool forTarget = q.n == 0 && q.target > 0 && q.target < 1;
    FUZZ_REQUIRE(atN || forTarget, input);
}

// The row as the command line gives it: the same question, or the same
// refusal.
void VerifyOptions(const std::string& input, const std::map<std::string, std::string>& fields, char fileMark,
                   const std::string& refusal, const power::Question& question)
{
    if (fileMark == ',')
        return;
    std::vector<std::string> args;
    for (const auto& [column, text] : fields) {
        if (text.find(',') != std::string::npos)
            return;
        if (!text.empty())
            args.push_back(OptionOf(column) + "=" + text);
    }
    if (args.empty())
        return;
    power::Options options;
    const std::vector<std::string_view> views(args.begin(), args.end());
    FUZZ_REQUIRE(power::ParseOptions(views, options).empty(), input);
    power::Question fromOptions;
    const std::string optionsRefusal = power::ReadQuestion(options.fields, nullptr, fromOptions);
    FUZZ_REQUIRE(optionsRefusal == refusal, input);
    if (refusal.empty())
        FUZZ_REQUIRE(SameQuestion(fromOptions, question), input);
}

// The whole run, when it computes nothing.
void VerifyRun(const std::string& input, bool spreadsheet, bool header, std::size_t rows)
{
    const command::MemoryRun run = command::RunOnMemory(
        input, [](command::ByteSource& in, command::ByteSink& out, command::MessageSink& messages) {
            return power::Run(power::Options{}, in, "lo standard input", out, messages);
        });
    if (spreadsheet || (!header && rows > 0)) {
        FUZZ_REQUIRE(run.status == command::ExitFailed, input);
        FUZZ_REQUIRE(!run.messages.empty(), input);
        return;
    }
    FUZZ_REQUIRE(run.status == (rows > 0 ? command::ExitRefused : command::ExitDone), input);
    std::vector<InputRow> lines = command::ReadRowsOf(run.out);
    // The output's own first line is its header, which the reader skips.
    FUZZ_REQUIRE(lines.size() == rows, input);
    for (const InputRow& line : lines) {
        FUZZ_REQUIRE(line.fields.size() == 12, input);
        for (std::size_t i = 1; i < 11; ++i)
            FUZZ_REQUIRE(line.fields[i].empty(), input);
        FUZZ_REQUIRE(!line.fields[11].empty(), input);
    }
}

} // namespace

void FuzzPowerRows(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    command::CsvReader reader;
    std::vector<InputRow> rows;
    const auto keep = [&rows](const InputRow& row) { rows.push_back(row); };
    reader.Feed(input, keep);
    reader.Finish(keep);
    FUZZ_REQUIRE(command::SameRows(command::ReadRowsInChunks(input), rows), input);
    if (reader.IsSpreadsheetFile()) {
        FUZZ_REQUIRE(rows.empty(), input);
        VerifyRun(input, true, false, 0);
        return;
    }
    const bool header = !reader.Header().empty();
    if (!header) {
        VerifyRun(input, false, false, rows.size());
        return;
    }
    const power::ColumnMap map = power::MapColumns(reader.Header());
    VerifyColumns(input, reader.Header(), map);

    // Each row as the run reads it: its cells by column, the file's decimal
    // mark fixed by the first figure with one.
    command::DecimalMark mark;
    std::map<std::string, std::string> fields;
    bool anyAnswered = false;
    for (const InputRow& row : rows) {
        power::RowFields(map, row.fields, fields);
        for (const auto& [column, text] : fields)
            FUZZ_REQUIRE(Known(column) || !map.error.empty(), input);
        std::vector<const std::string*> figures;
        for (const auto& [column, text] : fields)
            figures.push_back(&text);
        mark.Observe(figures);
        power::Question question;
        const std::string refusal = power::ReadQuestion(fields, &mark, question);
        VerifyQuestion(input, refusal, question);
        if (map.error.empty()) {
            VerifyOptions(input, fields, mark.Mark(), refusal, question);
            anyAnswered = anyAnswered || refusal.empty();
        }
    }
    // Only when the run computes nothing (every row refused) is it cheap.
    if (!anyAnswered)
        VerifyRun(input, false, true, rows.size());
}

NALF_FUZZ_TARGET(FuzzPowerRows)
