#include "batch/batch_output.h"

#include <charconv>
#include <cmath>

#include "rules/verdict.h"
#include "bayes/bayes_difference.h"
#include "text/code_page.h"
#include "text/number_format.h"

namespace batch {

std::string CsvHeaderLine(const CsvStyle& style, const CsvColumns& columns, std::string_view idName)
{
    // The plain header, its optional columns inserted before "error".
    std::string plain(columns.estimates ? CsvHeaderWithEstimates : CsvHeader);
    std::string extra;
    if (columns.bayes)
        extra += BayesColumns;
    if (columns.verdict)
        extra += VerdictColumn;
    plain.insert(plain.rfind("error"), extra);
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

namespace {

// The characters of a number, its point turned into decimal.
void AppendNumberText(std::string& out, const char* begin, const char* end, char decimal)
{
    const std::size_t start = out.size();
    out.append(begin, end);
    if (decimal != '.')
        for (std::size_t i = start; i < out.size(); ++i)
            if (out[i] == '.')
                out[i] = decimal;
}

} // namespace

void AppendShortest(std::string& out, double value, char decimal)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 32 characters hold every double
    AppendNumberText(out, buffer, end, decimal);
}

namespace {

// A number written from start on in the Italian style is quoted when it holds
// a decimal comma, so that a reader splitting at commas keeps it whole.
void QuoteDecimalComma(std::string& out, std::size_t start, const CsvStyle& style)
{
    if (style.decimal == ',' && out.find(',', start) != std::string::npos) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
        out += '"';
    }
}

} // namespace

void AppendCsvNumber(std::string& out, double value, const CsvStyle& style)
{
    const std::size_t start = out.size();
    AppendShortest(out, value, style.decimal);
    QuoteDecimalComma(out, start, style);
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

// The number of estimate columns, and of the Bayesian test's.
constexpr int EstimateFields = 19;
constexpr int BayesFields = 7;

// The Bayesian figures are accurate to 1e-8 (the p) and 1e-4 (the bounds),
// and the maths libraries of Linux and Windows differ in the last bit of the
// exponentials they are built from: written to ten significant digits, the
// same case gives the same text on both (barring a tie at the tenth digit).
constexpr int BayesDigits = 10;

void AppendSignificant(std::string& out, double value, const CsvStyle& style)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                         BayesDigits);
    (void)ec;  // 32 characters hold ten digits, a sign, a point and an exponent
    const std::size_t start = out.size();
    AppendNumberText(out, buffer, end, style.decimal);
    QuoteDecimalComma(out, start, style);
}

// The Bayesian test's fields, each after a separator; all empty when it was
// not computed.
void AppendBayes(std::string& out, const stats::BayesDifference& b, const CsvStyle& style)
{
    if (b.status != stats::BayesStatus::Computed) {
        out.append(BayesFields, style.separator);
        return;
    }
    for (const double value : {b.pOneTailed, b.pTwoTailed, b.percent, b.percentLower, b.percentUpper, b.zDccLower,
                               b.zDccUpper}) {
        out += style.separator;
        if (std::isfinite(value))
            AppendSignificant(out, value, style);
    }
}

} // namespace

void AppendCsvRow(std::string& out, long long line, const CaseOutcome& outcome, const CsvColumns& columns,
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
        if (columns.estimates)
            AppendEstimates(out, outcome.estimates, style);
        if (columns.bayes)
            AppendBayes(out, outcome.bayes, style);
        if (columns.verdict) {
            out += sep;
            if (outcome.verdict)
                AppendCsvField(out, rules::VerdictText(*outcome.verdict));
        }
        out += sep;
        AppendCsvField(out, outcome.note);
        out += '\n';
    } else {
        out.append(8, sep);
        if (columns.estimates)
            out.append(EstimateFields, sep);
        if (columns.bayes)
            out.append(BayesFields, sep);
        if (columns.verdict)
            out += sep;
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
