/*
 * Reads one patient row against a control sample, filling outcome.inputs or refusing the row with
 * outcome.warning. ReadControlCase clears the outcome and takes the identifier. It gathers
 * pointers to the task fields and then the covariate fields, and lets the shared DecimalMark
 * observe them before anything is converted. With two tasks and no covariates, it rebuilds the
 * worksheet's eight figures from the model's summary and the two scores and passes them through
 * the entry rules. Otherwise each value goes through ReadValue. The scratch is made of references
 * into the evaluator's buffers, reused from row to row.
 */
#include "batch/control_case.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include "rules/entry_captions.h"
#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"

namespace batch {
namespace {

// A column past the end of a short row reads as empty, which the readers then refuse. The empty
// string is static because ReadControlCase keeps pointers to what this returns.
const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t index)
{
    static const std::string none;
    return index < fields.size() ? fields[index] : none;
}

// A control figure as the entry parser reads it: fixed notation (the
// parser takes no exponent), the shortest that reads back as the same double.
std::string EntryText(double value)
{
    // The shortest fixed-notation text of any finite double fits here: the largest needs 309
    // digits, the smallest subnormal under 330 characters.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // If the conversion fails, an empty text results, and it goes through the entry rules like any
    // written figure.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Fills in.figures in SummaryFields order, so field.entry (1 to 8) picks both the caption and the
// entry rule. The sample size is formatted as a double in the same way as the other figures.
// in.summary gains one value per accepted entry, and the first problem stops the reading.
bool ReadWorksheetFigures(const ControlSetup& setup, command::DecimalMark& mark, char decimalSeparator,
                          const std::string& scoreX, const std::string& scoreY, CaseOutcome& outcome,
                          ControlCaseScratch& scratch)
{
    const normative::CovariateModel& model = setup.model;
    CaseInputs& in = outcome.inputs;
    in.figures = {EntryText(model.Mean(0)), EntryText(model.Sd(0)), EntryText(model.Mean(1)), EntryText(model.Sd(1)),
                  EntryText(model.TaskCorrelation()), EntryText(static_cast<double>(model.SampleSize())), scoreX,
                  scoreY};
    for (const SummaryField& field : SummaryFields) {
        const std::string& entry = in.figures.*field.text;
        const std::string caption = rules::EntryCaptions[static_cast<std::size_t>(field.entry - 1)];
        // The scores through the file's mark; the control figures already
        // have the point.
        const bool score = field.text == &SummaryFigures::scoreX || field.text == &SummaryFigures::scoreY;
        if (!score) {
            // Shown, in a report, with the file's mark.
            scratch.pointText = entry;
            // pointText keeps the point form for the rules, and only the shown copy takes the
            // file's mark. With a comma file, a mean of 12.5 is read as "12.5" and shown as
            // "12,5". `entry` refers to that same shown copy, so a warning quotes the comma form.
            if (std::string& shown = in.figures.*field.text; mark.Mark() == ',')
                std::replace(shown.begin(), shown.end(), '.', ',');
        } else if (!mark.ToPoint(entry, scratch.pointText, scratch.refusal)) {
            outcome.warning = rules::RefusedEntryWarning(caption, entry, scratch.refusal);
            return false;
        }
        const rules::EntryReading reading = rules::ReadEntryWithoutDialog(field.entry, scratch.pointText, in.summary);
        if (reading.problem != stats::EntryProblem::None) {
            // The warning's numbers use decimalSeparator, while the quoted figure is the text as
            // shown.
            outcome.warning = rules::EntryReadingWarning(reading, entry, caption, decimalSeparator);
            return false;
        }
    }
    return true;
}

// One value of the patient's: through the file's mark, then read as a number.
bool ReadValue(const std::string& field, const std::string& column, command::DecimalMark& mark, double& value,
               CaseOutcome& outcome, ControlCaseScratch& scratch)
{
    // A value whose mark disagrees with the file's is refused under the column's name, before any
    // number is read.
    if (!mark.ToPoint(field, scratch.pointText, scratch.refusal)) {
        outcome.warning = rules::RefusedEntryWarning(column, field, scratch.refusal);
        return false;
    }
    const auto read = normative::ReadPatientValue(scratch.pointText, column);
    if (const auto* refusal = std::get_if<std::string>(&read)) {
        // The refusal text is prefixed with a first line and a single CR, the same layout as the
        // other warnings.
        outcome.warning = "Errore di input\r" + *refusal;
        return false;
    }
    value = std::get<double>(read);
    return true;
}

} // namespace

// The outcome is reused from row to row, so `computed`, warning and note are cleared first. The
// covariates are resized to the setup's count with zeros. The pointer list holds the tasks first,
// then the covariates. Index t is therefore task t, and Tasks() + c is covariate c.
bool ReadControlCase(const ControlSetup& setup, const normative::PatientColumns& columns, command::DecimalMark& mark,
                     char decimalSeparator, const std::vector<std::string>& fields, CaseOutcome& outcome,
                     ControlCaseScratch scratch)
{
    outcome.computed = false;
    outcome.warning.clear();
    outcome.note.clear();
    CaseInputs& in = outcome.inputs;
    in.id = columns.id == normative::PatientColumns::NoColumn ? std::string() : FieldAt(fields, columns.id);
    in.patient.covariates.assign(setup.Covariates(), 0);

    scratch.figures.clear();
    for (const std::size_t c : columns.tasks)
        scratch.figures.push_back(&FieldAt(fields, c));
    for (const std::size_t c : columns.covariates)
        scratch.figures.push_back(&FieldAt(fields, c));
    // Observed before any conversion, so an undecided mark can be fixed by this row's own figures.
    mark.Observe(scratch.figures);

    if (setup.Tasks() == 2 && setup.Covariates() == 0)
        return ReadWorksheetFigures(setup, mark, decimalSeparator, *scratch.figures[0], *scratch.figures[1], outcome,
                                    scratch);
    // Nothing is shown as worksheet figures on this path, so the previous row's are cleared.
    in.figures = {};
    // Room for two scores only, which holds because ResolveControls allows one or two tasks.
    double* scores[2] = {&in.patient.x, &in.patient.y};
    // Zeroed because with a single task only x is read, and y would otherwise keep the last row's
    // value.
    in.patient.y = 0;
    for (std::size_t t = 0; t < setup.Tasks(); ++t)
        if (!ReadValue(*scratch.figures[t], setup.choice.tasks[t], mark, *scores[t], outcome, scratch))
            return false;
    for (std::size_t c = 0; c < setup.Covariates(); ++c)
        if (!ReadValue(*scratch.figures[setup.Tasks() + c], setup.choice.covariates[c], mark,
                       in.patient.covariates[c], outcome, scratch))
            return false;
    return true;
}

} // namespace batch
