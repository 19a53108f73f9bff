#include "analysis/batch_case.h"

#include <vector>

#include "batch/analyses.h"
#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "command/csv_writer.h"
#include "command/decimal_mark.h"
#include "rules/entry_captions.h"
#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"

namespace analysis {

FigureReading ReadFigure(int index, const std::string& text, char separator)
{
    FigureReading reading;
    const std::string caption = rules::EntryCaptions[static_cast<std::size_t>(index)];
    // Each field decides its own mark, as a file's first figure does.
    const command::DecimalMark mark;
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
    // What --estimates --bayes --verdict asks for, with the settings given.
    const batch::AnalysisSet written = {batch::AnalysisId::Test, batch::AnalysisId::Estimates, batch::AnalysisId::Bayes,
                                        batch::AnalysisId::Verdict};
    batch::AnalysisSettings settings;
    settings.level = options.level;
    settings.prior = options.prior;
    settings.alpha = options.alpha;
    settings.directions = options.directions;
    if (evaluator.ReadEntries(fields, outcome))
        batch::ComputeAnalyses(outcome, batch::WithNeeds(written), settings);

    CaseValues values;
    values.computed = outcome.computed;
    if (!outcome.computed)
        values.refusal = batch::OneLine(outcome.warning);
    values.note = outcome.note;
    values.inputs = outcome.inputs.summary;
    values.result = outcome.results.test;
    values.estimates = outcome.results.estimates;
    values.bayes = outcome.results.bayes;
    values.verdict = outcome.results.verdict;

    const command::CsvStyle style = separator == ',' ? command::ItalianCsv : command::CsvStyle{};
    values.csv = batch::CsvHeaderLine(style, written);
    batch::AppendCsvRow(values.csv, 1, outcome, written, style);
    return values;
}

} // namespace analysis
