#include "batch/batch_output.h"

#include <charconv>
#include <cmath>

#include "text/code_page.h"
#include "text/number_format.h"

namespace batch {

void AppendShortest(std::string& out, double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 32 characters hold every double
    out.append(buffer, end);
}

void AppendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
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

// The estimates' fields, each after a comma: a number in the same shortest
// exact form as the test's results, or nothing.
void AppendEstimates(std::string& out, const CaseEstimates& e)
{
    for (const TaskEstimates* task : {&e.x, &e.y}) {
        for (const double value : {task->zCc, task->zCcLower, task->zCcUpper, task->t, task->pOneTailed,
                                   task->pTwoTailed, task->percentBelow, task->percentBelowLower,
                                   task->percentBelowUpper}) {
            out += ',';
            if (std::isfinite(value))
                AppendShortest(out, value);
        }
    }
    out += ',';
    if (std::isfinite(e.zDcc))
        AppendShortest(out, e.zDcc);
}

// The number of estimate columns.
constexpr int EstimateFields = 19;

} // namespace

void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome, bool withEstimates)
{
    out.append(text::FormatInteger(line));
    if (outcome.computed) {
        const DiscrepancyResult& r = outcome.result;
        for (const double value : {r.zX, r.zY, r.t}) {
            out += ',';
            AppendShortest(out, value);
        }
        out += ',';
        out.append(text::FormatInteger(r.df));
        for (const double value : {r.pTwoTailed, r.pOneTailed, r.percentLarger}) {
            out += ',';
            AppendShortest(out, value);
        }
        if (withEstimates)
            AppendEstimates(out, outcome.estimates);
        out += ",\n";
    } else {
        out.append(",,,,,,,,");
        if (withEstimates)
            out.append(EstimateFields, ',');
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
