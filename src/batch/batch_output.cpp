#include "batch/batch_output.h"

#include <charconv>
#include <cmath>

#include "text/code_page.h"
#include "text/number_format.h"

namespace batch {

std::string CsvHeaderLine(const CsvStyle& style, bool withEstimates, std::string_view idName)
{
    const std::string_view plain = withEstimates ? CsvHeaderWithEstimates : CsvHeader;
    std::string out;
    const std::size_t firstComma = plain.find(',');
    out.append(plain.substr(0, firstComma));
    if (style.id) {
        out += style.separator;
        AppendCsvField(out, idName);
    }
    for (std::size_t i = firstComma; i < plain.size(); ++i)
        out += plain[i] == ',' ? style.separator : plain[i];
    return out;
}

void AppendShortest(std::string& out, double value, char decimal)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 32 characters hold every double
    const std::size_t start = out.size();
    out.append(buffer, end);
    if (decimal != '.')
        for (std::size_t i = start; i < out.size(); ++i)
            if (out[i] == '.')
                out[i] = decimal;
}

void AppendCsvNumber(std::string& out, double value, const CsvStyle& style)
{
    const std::size_t start = out.size();
    AppendShortest(out, value, style.decimal);
    if (style.decimal == ',' && out.find(',', start) != std::string::npos) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
        out += '"';
    }
}

void AppendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",;\t\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// The estimates' fields, each after a separator: a number in the same
// shortest exact form as the test's results, or nothing.
void AppendEstimates(std::string& out, const stats::CaseEstimates& e, const CsvStyle& style)
{
    for (const stats::TaskEstimates* task : {&e.x, &e.y}) {
        for (const double value : {task->zCc, task->zCcLower, task->zCcUpper, task->t, task->pOneTailed,
                                   task->pTwoTailed, task->percentBelow, task->percentBelowLower,
                                   task->percentBelowUpper}) {
            out += style.separator;
            if (std::isfinite(value))
                AppendCsvNumber(out, value, style);
        }
    }
    out += style.separator;
    if (std::isfinite(e.zDcc))
        AppendCsvNumber(out, e.zDcc, style);
}

// The number of estimate columns.
constexpr int EstimateFields = 19;

} // namespace

void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome, bool withEstimates,
                  const CsvStyle& style)
{
    const char sep = style.separator;
    out.append(text::FormatInteger(line));
    if (style.id) {
        out += sep;
        AppendCsvField(out, outcome.id);
    }
    if (outcome.computed) {
        const stats::DiscrepancyResult& r = outcome.result;
        for (const double value : {r.zX, r.zY, r.t}) {
            out += sep;
            AppendCsvNumber(out, value, style);
        }
        out += sep;
        out.append(text::FormatInteger(r.df));
        for (const double value : {r.pTwoTailed, r.pOneTailed, r.percentLarger}) {
            out += sep;
            AppendCsvNumber(out, value, style);
        }
        if (withEstimates)
            AppendEstimates(out, outcome.estimates, style);
        out += sep;
        out += '\n';
    } else {
        out.append(8, sep);
        if (withEstimates)
            out.append(EstimateFields, sep);
        AppendCsvField(out, OneLine(outcome.warning));
        out += '\n';
    }
}

void ReportStream::AppendLine(const std::string& line)
{
    out_.append(text::Utf8ToCp1252(line));
    out_.append("\r\n");
    if (firstLineEnd_ == std::string::npos)
        firstLineEnd_ = out_.size();
    empty_ = false;
}

} // namespace batch
