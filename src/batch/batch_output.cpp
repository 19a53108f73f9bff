/*
 * Builds the batch command's CSV header and rows by walking the analysis table in the same order
 * for both, so each row's fields line up under its header's columns, and writes report lines as
 * Windows-1252 ended with CR LF. The header is built once per run, and the rows are appended per
 * case.
 */
#include "batch/batch_output.h"

#include <charconv>
#include <cmath>

#include "text/code_page.h"
#include "text/number_format.h"

namespace batch {

std::string CsvHeaderLine(const command::CsvStyle& style, AnalysisSet analyses, std::string_view idName)
{
    std::string out = "line";
    const auto add = [&](std::string_view name) {
        out += style.separator;
        command::AppendCsvField(out, name);
    };
    if (style.id)
        add(idName);
    for (const Analysis& analysis : Analyses())
        if (analyses.Has(analysis.id))
            for (const std::string_view column : analysis.columns)
                add(column);
    add("error");
    out += '\n';
    return out;
}

void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome, AnalysisSet analyses,
                  const command::CsvStyle& style)
{
    out.append(text::FormatInteger(line));
    command::CsvFields fields(out, style);
    if (style.id)
        fields.Text(outcome.inputs.id);
    for (const Analysis& analysis : Analyses()) {
        if (!analyses.Has(analysis.id))
            continue;
        if (outcome.computed)
            analysis.write(fields, outcome);
        else
            fields.Empty(analysis.columns.size());
    }
    fields.Text(outcome.computed ? outcome.note : OneLine(outcome.warning));
    out += '\n';
}

void ReportStream::AppendLine(const std::string& line)
{
    out_.append(text::Utf8ToCp1252(line));
    out_.append("\r\n");
    // Only the first appended line sets this, after its CR LF, so CaseBlock::Output can cut the
    // separator line at this point.
    if (firstLineEnd_ == std::string::npos)
        firstLineEnd_ = out_.size();
    empty_ = false;
}

} // namespace batch
