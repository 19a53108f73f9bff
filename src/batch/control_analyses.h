#pragma once
// The analyses of a control sample (--controls): the predicted scores, and
// with covariates or one task each task's deficit test against the score the
// covariates predict, z_dcc, the Bayesian difference test on the
// conditional figures and the verdict. Entries of the table in analyses.cpp;
// their numbers come from normative/covariate_test.h.

#include <cstddef>
#include <string_view>

#include "batch/analyses.h"

namespace batch {

inline constexpr std::string_view PredictedXColumns[] = {"x_predicted"};
inline constexpr std::string_view PredictedYColumns[] = {"y_predicted"};
inline constexpr std::string_view CovariateXColumns[] = {
    "x_z_cc", "x_z_cc_lower", "x_z_cc_upper", "x_t", "x_p_one_tailed", "x_p_two_tailed", "x_percent_below",
    "x_percent_below_lower", "x_percent_below_upper"};
inline constexpr std::string_view CovariateYColumns[] = {
    "y_z_cc", "y_z_cc_lower", "y_z_cc_upper", "y_t", "y_p_one_tailed", "y_p_two_tailed", "y_percent_below",
    "y_percent_below_lower", "y_percent_below_upper"};
inline constexpr std::string_view CovariateZdccColumns[] = {"z_dcc"};
inline constexpr std::string_view CovariateSettings[] = {"--level"};
inline constexpr AnalysisId CovariateNeeds[] = {AnalysisId::CovariateX};
inline constexpr AnalysisId CovariateVerdictNeeds[] = {AnalysisId::CovariateX, AnalysisId::CovariateBayes};

// The options of a control sample, in --help's list of options.
extern const std::string_view ControlsOptionHelp;
// The control file, the patients' file and the columns, after the options.
extern const std::string_view ControlsColumnsHelp;

void ComputePredictedX(CaseOutcome& outcome, const AnalysisSettings& settings);
void ComputePredictedY(CaseOutcome& outcome, const AnalysisSettings& settings);
void WritePredictedX(command::CsvFields& fields, const CaseOutcome& outcome);
void WritePredictedY(command::CsvFields& fields, const CaseOutcome& outcome);

// Both tasks' tests with covariates (or the one task's): a row whose sample
// or values allow no test is refused with the reason.
void ComputeCovariateTests(CaseOutcome& outcome, const AnalysisSettings& settings);
void WriteCovariateX(command::CsvFields& fields, const CaseOutcome& outcome);
void WriteCovariateY(command::CsvFields& fields, const CaseOutcome& outcome);
void WriteCovariateZdcc(command::CsvFields& fields, const CaseOutcome& outcome);
void ComputeNothing(CaseOutcome& outcome, const AnalysisSettings& settings);

// The Bayesian difference test on the conditional figures; a note when the
// sample is too small for the prior.
void ComputeCovariateBayes(CaseOutcome& outcome, const AnalysisSettings& settings);
// The deficits from the tests with covariates, the difference from the
// Bayesian test's two-tailed p.
void ComputeCovariateVerdict(CaseOutcome& outcome, const AnalysisSettings& settings);

std::size_t PredictionCost(const stats::DiscrepancyInputs& figures);
std::size_t CovariateTestsCost(const stats::DiscrepancyInputs& figures);

} // namespace batch
