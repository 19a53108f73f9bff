#pragma once
// What the batch command writes: CSV rows, or the results window's reports as
// Windows-1252 bytes. Both append to a byte buffer the caller drains.

#include <string>
#include <string_view>

#include "batch/case_evaluation.h"
#include "rules/report.h"

namespace batch {

inline constexpr std::string_view ProgramName = "nalf_it-batch";

// How the CSV is written: commas between the fields and the point as the
// decimal mark (R's read.csv, Python, spreadsheets under English settings),
// or, the Italian way, semicolons and the decimal comma (R's read.csv2,
// Calc and Excel under Italian settings: there a point would be read as a
// thousands separator, or the number as text). With id, an identifier column
// follows the line number.
//
// A field that holds a comma, a semicolon or a tab is quoted in either
// style: Calc's text import splits at all three unless told otherwise, and
// would cut "0,5" into 0 and 5. A quoted figure is still a number to Calc,
// Excel and R.
struct CsvStyle {
    char separator = ',';
    char decimal = '.';
    bool id = false;
};
inline constexpr CsvStyle ItalianCsv = {';', ',', false};

// The header line: line, the identifier (named idName) when the style has
// one, the columns of the analyses asked for in table order, error.
std::string CsvHeaderLine(const CsvStyle& style, AnalysisSet analyses, std::string_view idName = "id");

// The shortest decimal text that reads back as the same double
// (std::to_chars without a precision), with decimal as its mark.
void AppendShortest(std::string& out, double value, char decimal = '.');

// value as one CSV field in style: AppendShortest with the style's mark,
// quoted when that mark is a comma and the figure has decimals.
void AppendCsvNumber(std::string& out, double value, const CsvStyle& style);

// text as one CSV field, quoted only when it holds a comma, a semicolon, a
// tab, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view text);

// Appends the fields of one row, each after the style's separator.
class CsvFields final {
public:
    CsvFields(std::string& out, const CsvStyle& style) : out_(out), style_(style) {}
    // The shortest exact form (AppendCsvNumber); empty when not a finite number.
    void Number(double value);
    // To `digits` significant digits; empty when not a finite number.
    void Significant(double value, int digits);
    void Whole(long long value);
    void Text(std::string_view text);
    void Empty(std::size_t count = 1);
    // The fields appended so far.
    std::size_t Count() const { return count_; }

private:
    std::string& out_;
    const CsvStyle& style_;
    std::size_t count_ = 0;
};

// One row: the line, the identifier when the style has one, then for a
// computed case each asked analysis's fields (batch/analyses.h) and the
// case's note as its error; for a refused one empty fields and the warning,
// on one line. Ends with LF.
void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome,
                  AnalysisSet analyses = {AnalysisId::Test}, const CsvStyle& style = {});

// The results text as it would be saved: each line converted to
// Windows-1252 and ended with CR LF, appended to out. With `continues`, the
// text counts as already holding a report, so the first report appended
// starts with the separator line, as every later one does.
class ReportStream final : public rules::ReportTarget {
public:
    explicit ReportStream(std::string& out, bool continues = false) : out_(out), empty_(!continues) {}
    bool IsEmpty() const override { return empty_; }
    void AppendLine(const std::string& line) override;

    // Where in out the first line this stream appended ends (after its CR
    // LF); npos while it has appended nothing.
    std::size_t FirstLineEnd() const { return firstLineEnd_; }

private:
    std::string& out_;
    bool empty_;
    std::size_t firstLineEnd_ = std::string::npos;
};

} // namespace batch
