#include "analysis/batch_case.h"

#include <vector>

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/decimal_mark.h"
#include "rules/entry_captions.h"
#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"

namespace analysis {

FigureReading ReadFigure(int index, const std::string& text, char separator)
{
    FigureReading reading;
    const std::string caption = rules::EntryCaptions[static_cast<std::size_t>(index)];
    // Each field decides its own mark, as a file's first figure does.
    const batch::DecimalMark mark;
    std::string refusal;
    if (!mark.ToPoint(text, reading.pointText, refusal)) {
        reading.warning = rules::RefusedEntryWarning(caption, text, refusal);
        return reading;
    }
    stats::DiscrepancyInputs scratch;
    const rules::EntryReading entry = rules::ReadEntryWithoutDialog(index + 1, reading.pointText, scratch);
    if (entry.problem != stats::EntryProblem::None)
        reading.warning = rules::EntryReadingWarning(entry, text, caption, separator);
    return reading;
}

CaseValues EvaluateCase(const std::array<std::string, 8>& figures, char separator, const CaseOptions& options)
{
    batch::CaseOutcome outcome;
    batch::CaseEvaluator evaluator(separator);
    const std::vector<std::string> fields(figures.begin(), figures.end());
    if (evaluator.ReadEntries(fields, outcome))
        batch::ComputeCase(outcome);
    batch::ComputeEstimates(outcome, options.level);
    batch::ComputeBayes(outcome, options.prior, options.level);
    batch::ComputeVerdict(outcome, options.directions, options.alpha);

    CaseValues values;
    values.computed = outcome.computed;
    if (!outcome.computed)
        values.refusal = batch::OneLine(outcome.warning);
    values.note = outcome.note;
    values.inputs = outcome.inputs;
    values.result = outcome.result;
    values.estimates = outcome.estimates;
    values.bayes = outcome.bayes;
    values.verdict = outcome.verdict;

    batch::CsvColumns columns(true);
    columns.bayes = true;
    columns.verdict = true;
    const batch::CsvStyle style = separator == ',' ? batch::ItalianCsv : batch::CsvStyle{};
    values.csv = batch::CsvHeaderLine(style, columns);
    batch::AppendCsvRow(values.csv, 1, outcome, columns, style);
    return values;
}

} // namespace analysis
