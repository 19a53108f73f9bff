#pragma once
// A patient's row read against a control sample (--controls): the columns
// found by the header's names (normative/patient_columns.h), the values'
// decimal mark checked against the file's (batch/decimal_mark.h).
// - Two tasks without covariates: the worksheet's eight figures, the
//   controls' summary (means, SDs, r, n) and the two scores, read by the
//   entry rules as a row of eight figures is, with the same warnings.
// - Otherwise: each task's score and each covariate's value a number
//   (normative::ReadPatientValue), the first missing or not a number
//   refusing the row.

#include <string>
#include <vector>

#include "batch/case_evaluation.h"
#include "batch/control_sample_input.h"
#include "command/decimal_mark.h"
#include "normative/patient_columns.h"

namespace batch {

// The scratch a reading reuses from row to row (the evaluator's).
struct ControlCaseScratch {
    std::vector<const std::string*>& figures;
    std::string& pointText;
    std::string& refusal;
};

// True when the row is accepted (outcome.inputs set); false with
// outcome.warning set. decimalSeparator: the warnings' numbers.
bool ReadControlCase(const ControlSetup& setup, const normative::PatientColumns& columns, command::DecimalMark& mark,
                     char decimalSeparator, const std::vector<std::string>& fields, CaseOutcome& outcome,
                     ControlCaseScratch scratch);

} // namespace batch
