/*
 * Adapts the batch command's library to single cases typed into the analyses' window. ReadFigure
 * and ReadPatientField each pass one typed value through a fresh DecimalMark and the batch entry
 * rules, and return either a warning or nothing. EvaluateCase sends the eight figures through a
 * CaseEvaluator and ComputeAnalyses, then renders a CSV header and one row. For a control file,
 * EvaluateControlCase rebuilds the command line the window stands for, resolves and loads the
 * controls, builds a one-row patients' table and evaluates it the same way, stopping at the first
 * refusal.
 */
#include "analysis/batch_case.h"

#include <algorithm>
#include <cstring>
#include <variant>
#include <vector>

#include "batch/analyses.h"
#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/control_options.h"
#include "batch/control_sample_input.h"
#include "batch/options.h"
#include "normative/patient_columns.h"
#include "command/csv_writer.h"
#include "command/decimal_mark.h"
#include "rules/entry_captions.h"
#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"

namespace analysis {
namespace {

// The control file's bytes, held by the caller, as the reader's input.
class BytesSource final : public command::ByteSource {
public:
    // The source keeps only a reference, so the string must outlive it; each caller reads within
    // the same call. Read hands out up to `size` bytes from where the last read stopped and
    // returns 0 once every byte has been given.
    explicit BytesSource(const std::string& bytes) : bytes_(bytes) {}
    long Read(char* data, std::size_t size) override
    {
        const std::size_t n = std::min(size, bytes_.size() - at_);
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }
    std::string Error() const override { return {}; }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// EvaluateControlCase adds the controls pointer to these settings afterwards.
batch::AnalysisSettings SettingsOf(const CaseOptions& options)
{
    batch::AnalysisSettings settings;
    settings.level = options.level;
    settings.prior = options.prior;
    settings.alpha = options.alpha;
    settings.directions = options.directions;
    return settings;
}

void TakeOutcome(const batch::CaseOutcome& outcome, CaseValues& values)
{
    values.computed = outcome.computed;
    // The warning is flattened to one line only for an uncomputed case, as the batch command's
    // error column holds it. The other fields are copied either way.
    if (!outcome.computed)
        values.refusal = batch::OneLine(outcome.warning);
    values.note = outcome.note;
    values.inputs = outcome.inputs.summary;
    values.result = outcome.results.test;
    values.estimates = outcome.results.estimates;
    values.bayes = outcome.results.bayes;
    values.verdict = outcome.results.verdict;
    values.covariate = outcome.results.covariate;
    values.patient = outcome.inputs.patient;
}

} // namespace

FigureReading ReadFigure(int index, const std::string& text, char separator)
{
    FigureReading reading;
    // index is 0-based for the caption table, while the entry rules below take the 1-based entry
    // number, so index 0 is entry 1.
    const std::string caption = rules::EntryCaptions[static_cast<std::size_t>(index)];
    // Each field decides its own mark, as a file's first figure does.
    const command::DecimalMark mark;
    std::string refusal;
    // A text the mark cannot convert is refused with the text exactly as typed, before any range
    // rule runs.
    if (!mark.ToPoint(text, reading.pointText, refusal)) {
        reading.warning = rules::RefusedEntryWarning(caption, text, refusal);
        return reading;
    }
    stats::DiscrepancyInputs scratch;
    // Only the problem code is used here; scratch collects the values read and is then dropped.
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
    const batch::AnalysisSettings settings = SettingsOf(options);
    // A refused entry leaves the outcome uncomputed, carrying its warning. The CSV row is still
    // written, so the export shows the refusal just as the batch command would.
    if (evaluator.ReadEntries(fields, outcome))
        batch::ComputeAnalyses(outcome, batch::WithNeeds(written), settings);

    CaseValues values;
    TakeOutcome(outcome, values);

    const command::CsvStyle style = separator == ',' ? command::ItalianCsv : command::CsvStyle{};
    values.csv = batch::CsvHeaderLine(style, written);
    // The row is numbered 1, the line the case would hold in a figures file.
    batch::AppendCsvRow(values.csv, 1, outcome, written, style);
    return values;
}

std::string ReadPatientField(const std::string& text, const std::string& column)
{
    // Each field decides its own mark, as ReadFigure's do.
    const command::DecimalMark mark;
    std::string point, refusal;
    if (!mark.ToPoint(text, point, refusal))
        return rules::RefusedEntryWarning(column, text, refusal);
    const auto read = normative::ReadPatientValue(point, column);
    // The patient-value refusal is prefixed with the same heading the entry warnings begin with.
    if (const auto* problem = std::get_if<std::string>(&read))
        return "Errore di input\r" + *problem;
    return {};
}

ControlVariables ReadControlVariables(const std::string& bytes, const std::string& name)
{
    ControlVariables variables;
    BytesSource source(bytes);
    auto read = batch::ReadControls(source, name, '\0');
    if (const auto* refusal = std::get_if<std::string>(&read)) {
        variables.refusal = *refusal;
        return variables;
    }
    // The early return above means the variant holds the sample here.
    const normative::ControlSample& sample = std::get<normative::ControlSample>(read);
    variables.names = sample.names;
    variables.means = sample.means;
    variables.sds = sample.sds;
    variables.correlations = sample.correlations;
    variables.summary = sample.shape == normative::SampleShape::Summary;
    variables.sampleSize = sample.n;
    return variables;
}

CaseValues EvaluateControlCase(const ControlChoice& choice, const std::string& scoreX, const std::string& scoreY,
                               char separator, const CaseOptions& options)
{
    CaseValues values;
    values.controls = true;
    values.covariates = !choice.covariates.empty();

    // The command line the window stands for, resolved as the command does.
    batch::Options line;
    line.controls = choice.name;
    line.tasks = {choice.taskX, choice.taskY};
    line.covariates = choice.covariates;
    line.analyses = {batch::AnalysisId::Test, batch::AnalysisId::Estimates, batch::AnalysisId::Bayes,
                     batch::AnalysisId::Verdict};
    // The task and covariate choices are checked before any bytes are read. On every early return,
    // only controls, covariates and controlRefusal are set.
    if (std::string usage = batch::ResolveControls(line); !usage.empty()) {
        values.controlRefusal = usage;
        return values;
    }
    BytesSource source(choice.bytes);
    auto loaded = batch::LoadControls(source, choice.name, line);
    if (const auto* refusal = std::get_if<std::string>(&loaded)) {
        values.controlRefusal = *refusal;
        return values;
    }
    const batch::ControlSetup& setup = std::get<batch::ControlSetup>(loaded);
    const normative::CovariateModel& model = setup.model;
    // The figures are ordered as task X's mean and SD, task Y's mean and SD, their correlation,
    // and the sample size as a double.
    values.controlFigures = {model.Mean(0), model.Sd(0), model.Mean(1), model.Sd(1), model.TaskCorrelation(),
                             static_cast<double>(model.SampleSize())};

    // The patients' file: a header of the chosen names, then the row.
    std::vector<std::string> header = line.tasks;
    header.insert(header.end(), line.covariates.begin(), line.covariates.end());
    std::vector<std::string> fields = {scoreX, scoreY};
    for (std::size_t c = 0; c < line.covariates.size(); ++c)
        fields.push_back(c < choice.covariateValues.size() ? choice.covariateValues[c] : std::string());
    const auto columns = normative::MapPatientColumns(header, line.tasks, line.covariates, {});
    if (const auto* error = std::get_if<normative::ColumnError>(&columns)) {
        values.controlRefusal = normative::ErrorText(*error);
        return values;
    }

    batch::CaseOutcome outcome;
    batch::CaseEvaluator evaluator(separator);
    evaluator.UseControls(setup, std::get<normative::PatientColumns>(columns));
    batch::AnalysisSettings settings = SettingsOf(options);
    // settings.controls holds setup's address; setup lives inside `loaded` until the function
    // returns.
    settings.controls = &setup;
    if (evaluator.ReadEntries(fields, outcome))
        batch::ComputeAnalyses(outcome, batch::WithNeeds(line.analyses), settings);
    TakeOutcome(outcome, values);

    const command::CsvStyle style = separator == ',' ? command::ItalianCsv : command::CsvStyle{};
    values.csv = batch::CsvHeaderLine(style, line.analyses);
    batch::AppendCsvRow(values.csv, 2, outcome, line.analyses, style);
    return values;
}

} // namespace analysis
