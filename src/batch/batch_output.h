#pragma once
// What the batch command writes: CSV rows, or the results window's reports as
// Windows-1252 bytes. Both append to a byte buffer the caller drains.

#include <string>
#include <string_view>

#include "batch/case_evaluation.h"
#include "command/command_io.h"
#include "command/csv_writer.h"
#include "rules/report.h"

namespace batch {


// The command's name, and what its progress line counts.
inline constexpr command::Program Program = {"nalf_it-batch", "casi elaborati"};

// The header line: line, the identifier (named idName) when the style has
// one, the columns of the analyses asked for in table order, error.
std::string CsvHeaderLine(const command::CsvStyle& style, AnalysisSet analyses, std::string_view idName = "id");

// One row: the line, the identifier when the style has one, then for a
// computed case each asked analysis's fields (batch/analyses.h) and the
// case's note as its error; for a refused one empty fields and the warning,
// on one line. Ends with LF.
void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome,
                  AnalysisSet analyses = {AnalysisId::Test}, const command::CsvStyle& style = {});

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
