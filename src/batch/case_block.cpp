#include "batch/case_block.h"

#include <array>
#include <cmath>

#include "batch/batch_output.h"
#include "rules/report.h"
#include "text/number_format.h"
#include "rules/entry_captions.h"

namespace batch {
namespace {

// A block closes at this many cases or this much estimated work, whichever
// comes first: about a millisecond of work, a few hundred kilobytes of
// report at most.
constexpr std::size_t MaxCases = 256;
constexpr std::size_t MaxCost = 2048;

// Work units (about a microsecond each) of a case: reading and output, plus
// the t distribution's series, one step per two degrees of freedom at about
// ten nanoseconds a step.
std::size_t CaseCost(const CaseOutcome& outcome, bool accepted)
{
    return 1 + (accepted ? static_cast<std::size_t>(outcome.inputs.sampleSize) / 200 : 0);
}

// Work units of a case's estimates: about 200 a task for the search of the
// two limits, plus the noncentral t's series, which grows with the
// noncentrality |z| sqrt(n), about 2 units per unit of it (measured from n =
// 5 to 999,999; see bench/README.md).
std::size_t EstimatesCost(const stats::DiscrepancyInputs& in)
{
    const double rootN = std::sqrt(in.sampleSize);
    double cost = 0;
    for (const double z : {(in.patientScoreX - in.controlMeanX) / in.controlSdX,
                           (in.patientScoreY - in.controlMeanY) / in.controlSdY}) {
        const double noncentrality = std::fabs(z) * rootN;
        cost += 200 + 2 * (noncentrality < 1e5 ? noncentrality : 1e5);  // also when not a number
    }
    return static_cast<std::size_t>(cost);
}

// Work units of a case's Bayesian test: a few milliseconds (see
// bench/README.md), so such a case is a hand-over of its own.
constexpr std::size_t BayesCost = 4000;

// A refused case's place among the reports: the separator line, as before a
// report, then the input line, the identifier and the warning, so that the
// n-th block is always the n-th case.
void AppendRefusedCase(rules::ReportTarget& report, const std::string& line, const std::string& id,
                       const std::string& warning)
{
    rules::AppendBlockStart(report);
    report.AppendLine(" Riga " + line + (id.empty() ? std::string() : " (" + id + ")")
                      + ": caso non calcolato.");
    report.AppendLine(" " + warning);
}

} // namespace

void CaseBlock::Add(const InputCase& c, CaseEvaluator& evaluator, const OutputFormat& format)
{
    if (size_ == cases_.size())
        cases_.emplace_back();
    Case& slot = cases_[size_++];
    slot.line = c.line;
    slot.accepted = evaluator.ReadEntries(c.fields, slot.outcome);
    cost_ += CaseCost(slot.outcome, slot.accepted);
    if ((format.estimates || format.verdict) && slot.accepted)
        cost_ += EstimatesCost(slot.outcome.inputs);
    if (format.bayes && slot.accepted)
        cost_ += BayesCost;
    inputEnd_ = c.end;
}

bool CaseBlock::Full() const { return size_ >= MaxCases || cost_ >= MaxCost; }

void CaseBlock::Complete(const OutputFormat& format)
{
    ReportStream report(output_, true);
    for (std::size_t k = 0; k < size_; ++k) {
        Case& c = cases_[k];
        if (c.accepted)
            ComputeCase(c.outcome);
        // The verdict's deficit tests come from the estimates.
        if (format.estimates || format.verdict)
            ComputeEstimates(c.outcome, format.level);
        if (format.bayes)
            ComputeBayes(c.outcome, format.prior, format.level);
        if (format.verdict)
            ComputeVerdict(c.outcome, format.directions, format.alpha);
        refused_ = refused_ || !c.outcome.computed || !c.outcome.note.empty();
        if (!format.report) {
            AppendCsvRow(output_, c.line, c.outcome, format.Columns(), format.csv);
        } else if (c.outcome.computed) {
            rules::ReportContent content;
            content.title = format.reportTitle;
            content.noteCaption = rules::NoteCaption;
            if (!c.outcome.id.empty())
                content.noteLines.push_back(c.outcome.id);
            for (std::size_t i = 0; i < content.entries.size(); ++i)
                content.entries[i] = {rules::EntryCaptions[i], c.outcome.figures[i], true};
            content.result = c.outcome.result;
            content.decimalSeparator = format.decimalSeparator;
            rules::AppendResultsReport(report, content);
        } else {
            const std::string warning = OneLine(c.outcome.warning);
            const std::string line = text::FormatInteger(c.line);
            AppendRefusedCase(report, line, c.outcome.id, warning);
            messages_.append(ProgramName);
            messages_.append(": line ");
            messages_.append(line);
            messages_.append(": ");
            messages_.append(warning);
            messages_ += '\n';
        }
    }
    firstLineEnd_ = report.FirstLineEnd();
}

std::string_view CaseBlock::Output(bool first) const
{
    std::string_view out = output_;
    if (first && HasReport())
        out.remove_prefix(firstLineEnd_);
    return out;
}

void CaseBlock::Clear()
{
    size_ = 0;
    cost_ = 0;
    inputEnd_ = 0;
    output_.clear();
    messages_.clear();
    firstLineEnd_ = std::string::npos;
    refused_ = false;
}

} // namespace batch
