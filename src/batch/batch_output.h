#pragma once
// What the batch command writes: CSV rows, or the results window's reports as
// Windows-1252 bytes. Both append to a byte buffer the caller drains.

#include <string>
#include <string_view>

#include "batch/case_evaluation.h"
#include "rules/report.h"

namespace batch {

inline constexpr std::string_view ProgramName = "nalf_it-batch";

inline constexpr std::string_view CsvHeader =
    "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n";

// With the estimates (--estimates): nine columns per task and z_dcc between
// percent_larger and error.
inline constexpr std::string_view CsvHeaderWithEstimates =
    "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,"
    "x_z_cc,x_z_cc_lower,x_z_cc_upper,x_t,x_p_one_tailed,x_p_two_tailed,"
    "x_percent_below,x_percent_below_lower,x_percent_below_upper,"
    "y_z_cc,y_z_cc_lower,y_z_cc_upper,y_t,y_p_one_tailed,y_p_two_tailed,"
    "y_percent_below,y_percent_below_lower,y_percent_below_upper,"
    "z_dcc,error\n";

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

// The Bayesian difference test's columns (--bayes), after the estimates'.
inline constexpr std::string_view BayesColumns =
    "bayes_p_one_tailed,bayes_p_two_tailed,bayes_percent,bayes_percent_lower,bayes_percent_upper,"
    "bayes_z_dcc_lower,bayes_z_dcc_upper,";
// The verdict's column (--verdict), last before error.
inline constexpr std::string_view VerdictColumn = "verdict,";

// Which optional columns a CSV has, all before error in this order: the
// estimates, the Bayesian test, the verdict. From a bool: the estimates alone.
struct CsvColumns {
    bool estimates = false;
    bool bayes = false;
    bool verdict = false;
    CsvColumns(bool withEstimates = false) : estimates(withEstimates) {}
};

// The header line (CsvHeader, with the columns asked for) in a style; idName
// names the identifier column.
std::string CsvHeaderLine(const CsvStyle& style, const CsvColumns& columns, std::string_view idName = "id");

// The shortest decimal text that reads back as the same double
// (std::to_chars without a precision), with decimal as its mark.
void AppendShortest(std::string& out, double value, char decimal = '.');

// value as one CSV field in style: AppendShortest with the style's mark,
// quoted when that mark is a comma and the figure has decimals.
void AppendCsvNumber(std::string& out, double value, const CsvStyle& style);

// text as one CSV field, quoted only when it holds a comma, a semicolon, a
// tab, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view text);

// One row: the numbers of a computed case, or empty numbers and the warning
// on one line for a refused one. Ends with LF. columns adds the optional
// columns: an estimate or Bayesian figure that is not a finite number is an
// empty field, and a computed case whose Bayesian test was refused (its
// `note`) has them all empty and the note as its error.
void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome, const CsvColumns& columns = {},
                  const CsvStyle& style = {});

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
