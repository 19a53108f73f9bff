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

void CaseBlock::Add(const command::InputRow& c, CaseEvaluator& evaluator, const OutputFormat& format)
{
    if (size_ == cases_.size())
        cases_.emplace_back();
    Case& slot = cases_[size_++];
    slot.line = c.line;
    slot.accepted = evaluator.ReadEntries(c.fields, slot.outcome);
    // Reading and output: a unit; then the analyses' work.
    ++cost_;
    if (slot.accepted)
        for (const Analysis& analysis : Analyses())
            if (format.computed.Has(analysis.id))
                cost_ += analysis.cost(slot.outcome.inputs.summary);
    inputEnd_ = c.end;
}

bool CaseBlock::Full() const { return size_ >= MaxCases || cost_ >= MaxCost; }

void CaseBlock::Complete(const OutputFormat& format)
{
    ReportStream report(output_, true);
    for (std::size_t k = 0; k < size_; ++k) {
        Case& c = cases_[k];
        if (c.accepted)
            ComputeAnalyses(c.outcome, format.computed, format.settings);
        refused_ = refused_ || !c.outcome.computed || !c.outcome.note.empty();
        if (!format.report) {
            AppendCsvRow(output_, c.line, c.outcome, format.written, format.csv);
        } else if (c.outcome.computed) {
            rules::ReportContent content;
            content.title = format.reportTitle;
            content.noteCaption = rules::NoteCaption;
            const CaseInputs& in = c.outcome.inputs;
            if (!in.id.empty())
                content.noteLines.push_back(in.id);
            for (const SummaryField& field : SummaryFields) {
                const auto k = static_cast<std::size_t>(field.entry - 1);
                content.entries[k] = {rules::EntryCaptions[k], in.figures.*field.text, true};
            }
            content.result = c.outcome.results.test;
            content.decimalSeparator = format.decimalSeparator;
            rules::AppendResultsReport(report, content);
        } else {
            const std::string warning = OneLine(c.outcome.warning);
            const std::string line = text::FormatInteger(c.line);
            AppendRefusedCase(report, line, c.outcome.inputs.id, warning);
            messages_.append(Program.name);
            messages_.append(": riga ");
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
