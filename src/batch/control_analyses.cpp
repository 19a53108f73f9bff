#include "batch/control_analyses.h"

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/control_sample_input.h"

#include <limits>

namespace batch {

void ComputePredictedX(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    outcome.results.covariate.x.predicted = settings.controls->model.Predicted(outcome.inputs.patient.covariates, 0);
}

void ComputePredictedY(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    outcome.results.covariate.y.predicted = settings.controls->model.Predicted(outcome.inputs.patient.covariates, 1);
}

void WritePredictedX(command::CsvFields& fields, const CaseOutcome& outcome)
{
    fields.Number(outcome.results.covariate.x.predicted);
}

void WritePredictedY(command::CsvFields& fields, const CaseOutcome& outcome)
{
    fields.Number(outcome.results.covariate.y.predicted);
}

void ComputeCovariateTests(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    const PatientValues& in = outcome.inputs.patient;
    normative::CovariateCase& c = outcome.results.covariate;
    c = settings.controls->model.Test(in.covariates, in.x, in.y, settings.level);
    if (c.problem != normative::CaseProblem::None) {
        outcome.warning = "Errore di calcolo\r" + normative::CaseProblemText(c.problem);
        return;
    }
    outcome.results.estimates = {c.x.estimates, c.y.estimates, c.zDcc};
    outcome.computed = true;
}

namespace {

void WriteTask(command::CsvFields& fields, const stats::TaskEstimates& task)
{
    for (const double value : {task.zCc, task.zCcLower, task.zCcUpper, task.t, task.pOneTailed, task.pTwoTailed,
                               task.percentBelow, task.percentBelowLower, task.percentBelowUpper})
        fields.Number(value);
}

} // namespace

void WriteCovariateX(command::CsvFields& fields, const CaseOutcome& outcome)
{
    WriteTask(fields, outcome.results.covariate.x.estimates);
}

void WriteCovariateY(command::CsvFields& fields, const CaseOutcome& outcome)
{
    WriteTask(fields, outcome.results.covariate.y.estimates);
}

void WriteCovariateZdcc(command::CsvFields& fields, const CaseOutcome& outcome)
{
    fields.Number(outcome.results.covariate.zDcc);
}

void ComputeNothing(CaseOutcome&, const AnalysisSettings&) {}

void ComputeCovariateBayes(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const bool calibrated = settings.prior == stats::BayesPrior::Calibrated;
    const normative::CovariateCase& c = outcome.results.covariate;
    stats::BayesDifference& b = outcome.results.bayes;
    b = {};
    if (!normative::BayesianColumnsDefined(c.conditional.dfBase, calibrated)) {
        outcome.note = calibrated ? "Test bayesiano non calcolato: con il prior calibrato servono almeno 4 "
                                    "controlli più delle covariate (n - k >= 4); con --prior standard bastano 3."
                                  : "Test bayesiano non calcolato: servono almeno 3 controlli più delle "
                                    "covariate (n - k >= 3).";
        return;
    }
    // The test on the conditional figures: the residual z scores, the
    // partial correlation, n - k and h.
    stats::BayesSample sample;
    sample.zX = c.x.estimates.zCc;
    sample.zY = c.y.estimates.zCc;
    sample.correlation = c.conditional.partialCorrelation;
    sample.dfBase = c.conditional.dfBase;
    sample.meanVariance = c.conditional.h;
    b = stats::ComputeBayesDifference(sample, settings.level, settings.prior);
    if (b.status != stats::BayesStatus::Computed)
        outcome.note = "Test bayesiano non calcolato: dati fuori dal suo dominio.";
}

void ComputeCovariateVerdict(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const CaseResults& r = outcome.results;
    const rules::DeficitDirections& d = settings.directions;
    outcome.results.verdict = rules::DecideVerdict(rules::DeficitP(r.estimates.x, d.xHigherIsWorse),
                                                   rules::DeficitP(r.estimates.y, d.yHigherIsWorse),
                                                   r.bayes.status == stats::BayesStatus::Computed
                                                       ? r.bayes.pTwoTailed
                                                       : std::numeric_limits<double>::quiet_NaN(),
                                                   r.estimates.x.zCc, r.estimates.y.zCc, d, settings.alpha);
}

std::size_t PredictionCost(const stats::DiscrepancyInputs&) { return 1; }

// Each task's two interval limits, as the estimates' (about 250 units a
// task; bench/bench_normative.cpp).
std::size_t CovariateTestsCost(const stats::DiscrepancyInputs&) { return 600; }

const std::string_view ControlsOptionHelp =
    "  --controls CONTROLS\n"
    "               the control sample from CONTROLS, raw scores or summary\n"
    "               figures (below); the cases are then patients, one a line,\n"
    "               their columns named by the first line\n"
    "  --task NAME  with --controls, a task of the control file: the first\n"
    "               --task is X, a second one Y\n"
    "  --covariate NAME\n"
    "               with --controls, a covariate (age, years of schooling, ...):\n"
    "               the patient is compared with controls of the same values;\n"
    "               as many as wanted\n"
    "  --id-column NAME\n"
    "               with --controls, the patients' column (by its header's name)\n"
    "               copied after line\n";

const std::string_view ControlsColumnsHelp =
    "With --controls CONTROLS the control sample comes from CONTROLS, read as the\n"
    "input is (separators, quotes, encodings; the decimal mark of --decimal or of\n"
    "its first figure with one). Its header tells its shape, names compared\n"
    "without regard to case:\n"
    "  raw      a header naming the variables, then one row per control (at least\n"
    "           3): n is the number of rows; means, SDs (n - 1) and correlations\n"
    "           are computed in extended precision with compensated sums, in two\n"
    "           passes: the doubles nearest the exact values.\n"
    "  summary  the header variable,n,mean,sd,NAME1,...,NAMEp (in Italian\n"
    "           variabile,n,media,ds,...), then one row per variable in the\n"
    "           header's order: its name, n (the same on every row), its mean,\n"
    "           its SD (> 0) and its row of the correlation matrix (1 on the\n"
    "           diagonal, symmetric, positive definite).\n"
    "A control file with an empty cell, a text where a number belongs, a name\n"
    "twice, fewer than three controls, or a matrix that is not symmetric or not\n"
    "positive definite is refused with a message naming its line and field (exit\n"
    "status 2). The patients' file has a header; the columns of every --task and\n"
    "--covariate must be there, in any order and case; other columns are ignored.\n"
    "Every row's output starts with line (and the --id-column), x_predicted and\n"
    "y_predicted: the scores the covariates predict, the control means without\n"
    "covariates. With two tasks and no covariate the rest is the run of the eight\n"
    "figures on the controls' summary and the patient's two scores, to the bit:\n"
    "the worksheet's columns, --estimates, --bayes, --verdict, --report. With one\n"
    "task: x_predicted and the x_ estimate columns, no more.\n"
    "With covariates (k of them; A the controls' sums of squares and products over\n"
    "the covariates C and the tasks T, c the patient's covariate values) each\n"
    "task's deficit test compares the patient with controls of the same values:\n"
    "  x_predicted   mean_T + A_TC A_CC^-1 (c - mean_C)\n"
    "  x_z_cc        (score - x_predicted) / s_T.C, s_T.C = sqrt(a_TT.C / m),\n"
    "                A_TT.C = A_TT - A_TC A_CC^-1 A_CT, m = n - 1 - k\n"
    "  x_t           x_z_cc / sqrt(1 + h), m df, with\n"
    "                h = 1/n + (c - mean_C)' A_CC^-1 (c - mean_C)\n"
    "and its p, percentage below and intervals as with --estimates, the interval\n"
    "of x_z_cc from x_z_cc / sqrt(h), a noncentral t with m df (likewise y_). The\n"
    "Bayesian deficit test on the regression of the task on the covariates, with\n"
    "the one-task test's prior (flat on the coefficients, 1/sigma^2), gives the\n"
    "same p and intervals. z_dcc = (x_z_cc - y_z_cc) / sqrt(2 - 2 r), r the tasks'\n"
    "partial correlation given the covariates. The columns, after x_predicted and\n"
    "y_predicted: the x_ and y_ estimate columns, z_dcc, the bayes_ columns with\n"
    "--bayes, verdict with --verdict, error; not the worksheet's, whose test has\n"
    "no covariate form, and --report is refused. With --bayes the Bayesian\n"
    "difference test runs on the conditional figures: the predicted scores for\n"
    "the means, A_TT.C for S, n - k for n and h for 1/n (so it needs n - k >= 3,\n"
    "or >= 4 with the calibrated prior). With covariates the verdict's difference\n"
    "rests on the Bayesian test (bayes_p_two_tailed; no frequentist difference\n"
    "test with covariates exists), its deficits on the tests above, and --verdict\n"
    "implies --bayes. A row is refused (its line kept, error saying why, exit\n"
    "status 1) when a value it needs is missing or not a number, when m < 1, or\n"
    "when the covariates are collinear among the controls (A_CC singular). The\n"
    "deficit figures are accurate to about 1e-12 relative, as the estimates; the\n"
    "Bayesian figures as stated for --bayes.\n";

} // namespace batch
