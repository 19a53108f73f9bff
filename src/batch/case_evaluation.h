#pragma once
// One batch case through the compute command's rules: the identifier column
// set aside, the figures' decimal mark checked against the file's
// (command/decimal_mark.h), the eight figures read as ParseEntry reads them
// (ReadEntryWithoutDialog) under their captions, with the range checks of
// their entries, and the first bad figure refuses the case with the warning
// the worksheet would show. No six-character limit applies, so figures can
// be far larger or smaller than the worksheet can hold; a case whose test
// results are then not all finite numbers is refused too, with a warning of
// its own. The analyses (batch/analyses.h) then run on the accepted case.

#include <string>
#include <vector>

#include "batch/analyses.h"
#include "batch/case_inputs.h"
#include "command/decimal_mark.h"
#include "normative/patient_columns.h"

namespace batch {

struct CaseOutcome {
    CaseInputs inputs;
    bool computed = false;  // the test's results are numbers
    CaseResults results;    // those of the analyses that ran
    std::string warning;    // when refused; line breaks are single CRs
    // When computed but a part asked for was refused (the Bayesian test's
    // calibrated prior with three controls): why, on one line. The case then
    // counts as refused for the exit status.
    std::string note;
};

// Reads the cases of one input, in input order, with the warnings' numbers in
// decimalSeparator. It uses only the rules, which show nothing (the batch
// command links no dialog code); it keeps the input's decimal mark, so one
// thread reads a whole input with it.
class CaseEvaluator final {
public:
    // decimalMark: '.' or ',' fixes the input's mark, '\0' leaves it to the
    // first figure with one. idColumn: the identifier's column, from 1 (0:
    // none); the figures are the other columns, in order.
    explicit CaseEvaluator(char decimalSeparator, char decimalMark = '\0', int idColumn = 0)
        : separator_(decimalSeparator), mark_(decimalMark), idColumn_(idColumn) {}

    // The entry rules alone on a line's fields: true when every entry was
    // accepted (outcome.inputs.summary is set, and the test finishes the
    // case); false when the case is refused (outcome.warning is set). Fewer
    // than eight figures leave the rest empty (refused as empty entries);
    // more columns are refused unless the extra ones are empty, as a
    // spreadsheet pads its rows.
    bool ReadEntries(const std::vector<std::string>& fields, CaseOutcome& outcome);

    // The input's decimal mark so far ('\0': undecided).
    char DecimalMarkSeen() const { return mark_.Mark(); }

    // From now on the rows are a patient's, read by the names of the control
    // sample's variables in the columns given (batch/control_case.h).
    void UseControls(const ControlSetup& setup, const normative::PatientColumns& columns)
    {
        controls_ = &setup;
        columns_ = columns;
    }

private:
    const ControlSetup* controls_ = nullptr;
    normative::PatientColumns columns_;
    char separator_;
    command::DecimalMark mark_;
    int idColumn_;
    std::vector<const std::string*> figures_;  // reused from case to case
    std::string pointText_;
    std::string refusal_;
};

// The worksheet's test on entries the rules accepted (no warning). Sets the
// result and `computed`, or, when a result is infinite or not a number,
// refuses the case with a warning naming that result.
void ComputeCase(CaseOutcome& outcome);

// text with each line break (CR, LF or CR LF) turned into one space.
std::string OneLine(const std::string& text);

} // namespace batch
