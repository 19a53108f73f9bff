#pragma once
// The one place the analyses' window calls the batch command's library: a
// figure read as the batch command reads it, and one case through the batch
// command's own per-case steps (entries, test, estimates, Bayesian test,
// verdict) and CSV writer, so the window shows and exports exactly what
// `nalf_it-batch --estimates --bayes --verdict` gives for the same figures.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "batch/case_inputs.h"
#include "bayes/bayes_difference.h"
#include "estimates/estimates.h"
#include "normative/covariate_test.h"
#include "verdict/verdict.h"
#include "stats/discrepancy.h"

namespace analysis {

// Figure `index` (0 to 7) as typed: a point or a comma as its decimal mark,
// not both. Empty `warning` when the batch command's entry rules accept it,
// else their warning (lines broken by CR) naming the worksheet's caption;
// pointText is the figure with the point as its mark.
struct FigureReading {
    std::string pointText;
    std::string warning;
};
FigureReading ReadFigure(int index, const std::string& text, char separator);

struct CaseOptions {
    double level = 0.95;
    stats::BayesPrior prior = stats::BayesPrior::Calibrated;
    double alpha = 0.05;
    rules::DeficitDirections directions;
};

struct CaseValues {
    bool computed = false;
    std::string refusal;  // the batch command's error column when not computed
    std::string note;     // the Bayesian test's refusal, on one line
    stats::DiscrepancyInputs inputs;
    stats::DiscrepancyResult result;
    stats::CaseEstimates estimates;
    stats::BayesDifference bayes;
    std::optional<rules::Verdict> verdict;
    // With a control file: its refusal (the file or a choice; nothing else
    // is then set), the six control figures it gives (means, SDs, r, n of
    // the tasks), and with covariates the tests against the predicted
    // scores (estimates then holds them, inputs and result are unset).
    bool controls = false;
    bool covariates = false;
    std::string controlRefusal;
    std::array<double, 6> controlFigures{};
    normative::CovariateCase covariate;
    batch::PatientValues patient;  // the scores and covariate values as read
    // The header and the one row of the batch command's CSV (line 1), with
    // the estimates, the Bayesian test and the verdict, in the style the
    // separator calls for (',' → semicolons and decimal commas).
    std::string csv;
};

// The eight figures through the batch command's steps, as one line of a
// file whose decimal mark its first figure with one decides.
CaseValues EvaluateCase(const std::array<std::string, 8>& figures, char separator, const CaseOptions& options);

// A patient's value for a control file's column (a score with covariates,
// or a covariate's) as typed, read as the batch command reads it: empty
// when accepted, else its refusal (lines broken by CR) naming the column.
std::string ReadPatientField(const std::string& text, const std::string& column);

// A control file's variables, or the batch command's refusal of it (naming
// the line and field). `name` is how the messages name the file.
struct ControlVariables {
    std::vector<std::string> names;
    std::vector<double> means, sds, correlations;  // the sample's, as control_sample.h
    bool summary = false;
    long long sampleSize = 0;
    std::string refusal;
};
ControlVariables ReadControlVariables(const std::string& bytes, const std::string& name);

// A control file with its tasks, covariates and the patient's covariate
// values as typed.
struct ControlChoice {
    std::string bytes;
    std::string name;
    std::string taskX, taskY;
    std::vector<std::string> covariates;
    std::vector<std::string> covariateValues;
};

// The patient's two scores against the control file: what
// `nalf_it-batch --controls FILE --task X --task Y [--covariate C]...
// --estimates --bayes --verdict` gives for a patients' file of one row
// (line 2, after the header of the tasks' and covariates' names), with its
// CSV header and row.
CaseValues EvaluateControlCase(const ControlChoice& choice, const std::string& scoreX, const std::string& scoreY,
                               char separator, const CaseOptions& options);

} // namespace analysis
