#include "batch/analyses.h"

#include <cmath>

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/control_analyses.h"

namespace batch {
namespace {

// The worksheet's discrepancy test: computed by ComputeCase once the entry
// rules accepted the figures (batch/case_evaluation.h).

constexpr std::string_view TestColumns[] = {"z_x", "z_y", "t", "df", "p_two_tailed", "p_one_tailed",
                                            "percent_larger"};

void ComputeTest(CaseOutcome& outcome, const AnalysisSettings&) { ComputeCase(outcome); }

void WriteTest(CsvFields& fields, const CaseOutcome& outcome)
{
    const stats::DiscrepancyResult& r = outcome.results.test;
    fields.Number(r.zX);
    fields.Number(r.zY);
    fields.Number(r.t);
    fields.Whole(r.df);
    fields.Number(r.pTwoTailed);
    fields.Number(r.pOneTailed);
    fields.Number(r.percentLarger);
}

// Reading and output, plus the t distribution's series, one step per two
// degrees of freedom at about ten nanoseconds a step.
std::size_t TestCost(const stats::DiscrepancyInputs& in) { return static_cast<std::size_t>(in.sampleSize) / 200; }

// The estimates beside the test (estimates/estimates.h), from the z scores
// the test computed. An estimate that cannot be computed is NaN, written as
// an empty field (an interval limit whose noncentrality, near |z| sqrt(n),
// passes about 65,000, where Boost's series index overflows an int): the
// case itself stays computed, as the test accepted it.

constexpr std::string_view EstimatesSettings[] = {"--level"};
constexpr std::string_view EstimatesColumns[] = {
    "x_z_cc",       "x_z_cc_lower",   "x_z_cc_upper",   "x_t",
    "x_p_one_tailed", "x_p_two_tailed", "x_percent_below", "x_percent_below_lower",
    "x_percent_below_upper",
    "y_z_cc",       "y_z_cc_lower",   "y_z_cc_upper",   "y_t",
    "y_p_one_tailed", "y_p_two_tailed", "y_percent_below", "y_percent_below_lower",
    "y_percent_below_upper",
    "z_dcc"};
constexpr AnalysisId EstimatesNeeds[] = {AnalysisId::Test};

void ComputeEstimates(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const stats::DiscrepancyResult& r = outcome.results.test;
    // The sample size is whole and below 2^31 by the entry checks.
    outcome.results.estimates = stats::EstimateCase(r.zX, r.zY, outcome.inputs.summary.correlation,
                                                    static_cast<int>(outcome.inputs.summary.sampleSize),
                                                    settings.level);
}

void WriteEstimates(CsvFields& fields, const CaseOutcome& outcome)
{
    const stats::CaseEstimates& e = outcome.results.estimates;
    for (const stats::TaskEstimates* task : {&e.x, &e.y})
        for (const double value : {task->zCc, task->zCcLower, task->zCcUpper, task->t, task->pOneTailed,
                                   task->pTwoTailed, task->percentBelow, task->percentBelowLower,
                                   task->percentBelowUpper})
            fields.Number(value);
    fields.Number(e.zDcc);
}

// About 200 units a task for the search of the two limits, plus the
// noncentral t's series, which grows with the noncentrality |z| sqrt(n),
// about 2 units per unit of it (measured from n = 5 to 999,999; see
// bench/README.md).
std::size_t EstimatesCost(const stats::DiscrepancyInputs& in)
{
    const double rootN = std::sqrt(in.sampleSize);
    double cost = 0;
    for (const double z : {(in.patientScoreX - in.controlMeanX) / in.controlSdX,
                           (in.patientScoreY - in.controlMeanY) / in.controlSdY}) {
        const double noncentrality = std::fabs(z) * rootN;
        cost += 200 + 2 * (noncentrality < 1e5 ? noncentrality : 1e5);  // also when not a number
    }
    return static_cast<std::size_t>(cost);
}

// The Bayesian difference test (bayes/bayes_difference.h), from the z scores
// the test computed, with credible intervals at the level. When the prior
// cannot be used with this sample (the calibrated prior with three controls)
// the case keeps its other results and gets a note saying why.

constexpr std::string_view BayesSettings[] = {"--level", "--prior"};
constexpr std::string_view BayesColumns[] = {"bayes_p_one_tailed",  "bayes_p_two_tailed", "bayes_percent",
                                             "bayes_percent_lower", "bayes_percent_upper", "bayes_z_dcc_lower",
                                             "bayes_z_dcc_upper"};
constexpr AnalysisId BayesNeeds[] = {AnalysisId::Test};

// The Bayesian figures are accurate to 1e-8 (the p) and 1e-4 (the bounds),
// and the maths libraries of Linux and Windows differ in the last bit of the
// exponentials they are built from: written to ten significant digits, the
// same case gives the same text on both (barring a tie at the tenth digit).
constexpr int BayesDigits = 10;

void ComputeBayes(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const stats::DiscrepancyResult& r = outcome.results.test;
    stats::BayesDifference& b = outcome.results.bayes;
    b = stats::ComputeBayesDifference(r.zX, r.zY, outcome.inputs.summary.correlation,
                                      static_cast<long long>(outcome.inputs.summary.sampleSize), settings.level,
                                      settings.prior);
    if (b.status == stats::BayesStatus::TooFewControls)
        outcome.note = "Test bayesiano non calcolato: il prior calibrato richiede almeno 4 soggetti di controllo "
                       "(con 3 la distribuzione a posteriori \xC3\xA8 impropria); con --prior standard bastano 3.";
    else if (b.status != stats::BayesStatus::Computed)
        outcome.note = "Test bayesiano non calcolato: dati fuori dal suo dominio.";
}

// All empty when it was not computed.
void WriteBayes(CsvFields& fields, const CaseOutcome& outcome)
{
    const stats::BayesDifference& b = outcome.results.bayes;
    if (b.status != stats::BayesStatus::Computed) {
        fields.Empty(std::size(BayesColumns));
        return;
    }
    for (const double value : {b.pOneTailed, b.pTwoTailed, b.percent, b.percentLower, b.percentUpper, b.zDccLower,
                               b.zDccUpper})
        fields.Significant(value, BayesDigits);
}

// A few milliseconds (see bench/README.md): such a case is a hand-over of
// its own.
std::size_t BayesCost(const stats::DiscrepancyInputs&) { return 4000; }

// The verdict (rules/verdict.h): the deficit tests from the estimates (the
// modified t-test), the difference from the test's two-tailed p, at alpha.
// None when a p it needs could not be computed.

constexpr std::string_view VerdictSettings[] = {"--alpha", "--higher-worse"};
constexpr std::string_view VerdictColumns[] = {"verdict"};
constexpr AnalysisId VerdictNeeds[] = {AnalysisId::Test, AnalysisId::Estimates};

void ComputeVerdict(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const CaseResults& r = outcome.results;
    const rules::DeficitDirections& d = settings.directions;
    outcome.results.verdict = rules::DecideVerdict(rules::DeficitP(r.estimates.x, d.xHigherIsWorse),
                                                   rules::DeficitP(r.estimates.y, d.yHigherIsWorse),
                                                   r.test.pTwoTailed, r.test.zX, r.test.zY, d, settings.alpha);
}

void WriteVerdict(CsvFields& fields, const CaseOutcome& outcome)
{
    if (outcome.results.verdict)
        fields.Text(rules::VerdictText(*outcome.results.verdict));
    else
        fields.Empty();
}

std::size_t NoCost(const stats::DiscrepancyInputs&) { return 0; }

const Analysis Table[] = {
    {AnalysisId::PredictedX, {}, ControlsOptionHelp, {}, PredictedXColumns, {}, {}, true, ComputePredictedX,
     WritePredictedX, PredictionCost, 2},
    {AnalysisId::PredictedY, {}, {}, {}, PredictedYColumns, {}, {}, true, ComputePredictedY, WritePredictedY,
     PredictionCost, 2},
    {AnalysisId::Test, {}, {}, {}, TestColumns, {}, {}, true, ComputeTest, WriteTest, TestCost, 2},
    {AnalysisId::Estimates, "--estimates",
     "  --estimates  add to the CSV, between percent_larger and error, how far each\n"
     "               task alone lies from the controls, with interval estimates\n"
     "               (below); not with --report\n",
     EstimatesSettings, EstimatesColumns,
     "The estimates' columns for task X (the y_ ones: the same for task Y), with n\n"
     "the sample size, r the correlation and intervals at the level L:\n"
     "  x_z_cc                 effect size: (score - control mean) / control SD\n"
     "  x_z_cc_lower           lower limit of the interval estimate of x_z_cc\n"
     "  x_z_cc_upper           upper limit of the interval estimate of x_z_cc\n"
     "  x_t                    modified t: x_z_cc / sqrt((n + 1) / n), n - 1 df\n"
     "  x_p_one_tailed         p of x_t in the direction of the case's deviation\n"
     "  x_p_two_tailed         two-tailed p of x_t, twice x_p_one_tailed\n"
     "  x_percent_below        percentage of controls below the case: 100 P(T <= x_t)\n"
     "  x_percent_below_lower  lower limit of the percentage's interval estimate\n"
     "  x_percent_below_upper  upper limit of the percentage's interval estimate\n"
     "  z_dcc                  effect size of X - Y: (x_z_cc - y_z_cc) / sqrt(2 - 2r)\n"
     "The intervals come from the noncentral t distribution with n - 1 df; the\n"
     "percentage's limits are those of z_cc through the normal distribution. The\n"
     "estimates are written as the other numbers are, and are accurate to about\n"
     "1e-12 relative.\n"
     "A refused case has them all empty too. A limit that cannot be computed (its\n"
     "noncentrality, near |z| sqrt(n), past about 65,000: |z| over 65 at n =\n"
     "999,999) is left empty, and the case's other columns are still written.\n",
     EstimatesNeeds, false, ComputeEstimates, WriteEstimates, EstimatesCost, 2},
    {AnalysisId::Bayes, "--bayes",
     "  --bayes      add the Bayesian difference test's columns (below) after the\n"
     "               estimates'; not with --report\n",
     BayesSettings, BayesColumns,
     "The Bayesian difference test's columns (--bayes), for the difference\n"
     "z* = ((X - mu_x) / sigma_x - (Y - mu_y) / sigma_y) / sqrt(2 - 2 rho) of the\n"
     "case's scores under the controls' population values, the p-hat of a\n"
     "population value the share of controls with a more extreme difference\n"
     "(Phi(z*) when the sample's z_x - z_y is negative, 1 - Phi(z*) otherwise):\n"
     "  bayes_p_one_tailed     the posterior mean of p-hat\n"
     "  bayes_p_two_tailed     min(1, twice that)\n"
     "  bayes_percent          100 bayes_p_one_tailed: the percentage of controls\n"
     "                         expected to show a more extreme difference\n"
     "  bayes_percent_lower    its credible interval: the (1 - L)/2 and (1 + L)/2\n"
     "  bayes_percent_upper    posterior quantiles of 100 p-hat\n"
     "  bayes_z_dcc_lower      the same quantiles of z*: the credible interval of\n"
     "  bayes_z_dcc_upper      the effect size z_dcc\n"
     "Posterior: mu | Sigma ~ N(sample means, Sigma / n); for Sigma, with S the\n"
     "sample covariance matrix times n - 1, the standard prior gives an inverse\n"
     "Wishart(S, n), the calibrated prior an inverse Wishart((n - 2) S / (n - 1),\n"
     "n - 2) weighted by sqrt(1 - rho^2), whose intervals have their nominal\n"
     "coverage. Computed exactly, without simulation: mu is integrated in closed\n"
     "form (given Sigma, z* is normal), Sigma's three parameters by trapezoid\n"
     "rules on smooth transformed variables, and the quantiles by Halley's method\n"
     "on the resulting distribution function; the same output on every run. The\n"
     "p is accurate to 1e-8, the bounds to 1e-4 in their units (percentage points\n"
     "for the percentage's), far better from ten controls up; with four to ten\n"
     "controls and both scores several SDs out, or r near +-1 and a large\n"
     "difference, the far bounds less so (up to a few hundredths of z at four\n"
     "controls, r 0.95 and scores -8 and 8). The calibrated prior\n"
     "needs at least 4 controls: with 3 the Bayesian columns stay empty, error\n"
     "says why, and the case counts as refused. For a deficit on one task the\n"
     "Bayesian test gives the same p as the modified t-test and the same\n"
     "intervals as --estimates (x_p_one_tailed, x_z_cc_lower, ...), so it has no\n"
     "columns of its own. The Bayesian figures are written to ten significant\n"
     "digits, beyond their accuracy, so that they read the same on every system.\n",
     BayesNeeds, false, ComputeBayes, WriteBayes, BayesCost, 32},
    {AnalysisId::Verdict, "--verdict",
     "  --verdict    add a column verdict naming what the deficit tests and the\n"
     "               difference test together support (below); not with --report\n",
     VerdictSettings, VerdictColumns,
     "The verdict (--verdict) at the level A: a deficit on a task is a deficit\n"
     "test's one-tailed p (the modified t-test, in the deficit's direction) at\n"
     "or below A; the difference is significant when the discrepancy test's\n"
     "p_two_tailed is at or below A. Deficit X, deficit Y, difference:\n"
     "  yes no  yes  dissociazione classica: deficit a X, Y nella norma\n"
     "  no  yes yes  dissociazione classica: deficit a Y, X nella norma\n"
     "  yes yes yes  dissociazione forte: deficit a X e Y, X peggiore\n"
     "               (or Y peggiore: the task whose score lies farther on the\n"
     "               deficit's side)\n"
     "  yes yes no   deficit a X e Y, differenza non significativa\n"
     "  yes no  no   deficit a X (differenza non significativa)\n"
     "  no  yes no   deficit a Y (differenza non significativa)\n"
     "  no  no  yes  nessun deficit (differenza significativa)\n"
     "  no  no  no   nessun deficit\n",
     VerdictNeeds, false, ComputeVerdict, WriteVerdict, NoCost, 2},
    // A control sample's, with covariates or one task (batch/control_analyses.h).
    {AnalysisId::CovariateX, {}, {}, CovariateSettings, CovariateXColumns, ControlsColumnsHelp, {}, false,
     ComputeCovariateTests, WriteCovariateX, CovariateTestsCost, 2},
    {AnalysisId::CovariateY, {}, {}, {}, CovariateYColumns, {}, CovariateNeeds, false, ComputeNothing,
     WriteCovariateY, NoCost, 2},
    {AnalysisId::CovariateZdcc, {}, {}, {}, CovariateZdccColumns, {}, CovariateNeeds, false, ComputeNothing,
     WriteCovariateZdcc, NoCost, 2},
    {AnalysisId::CovariateBayes, {}, {}, BayesSettings, BayesColumns, {}, CovariateNeeds, false, ComputeCovariateBayes,
     WriteBayes, BayesCost, 32},
    {AnalysisId::CovariateVerdict, {}, {}, VerdictSettings, VerdictColumns, {}, CovariateVerdictNeeds, false,
     ComputeCovariateVerdict, WriteVerdict, NoCost, 2},
};

static_assert(std::size(Table) == AnalysisCount);

} // namespace

std::span<const Analysis> Analyses() { return Table; }

const Analysis& AnalysisOf(AnalysisId id) { return Table[static_cast<std::size_t>(id)]; }

AnalysisSet WithNeeds(AnalysisSet asked)
{
    // The table lists an analysis after those it needs: one pass from the
    // last entry back reaches every need of a need.
    for (std::size_t i = AnalysisCount; i-- > 0;)
        if (asked.Has(Table[i].id))
            for (const AnalysisId need : Table[i].needs)
                asked.Add(need);
    return asked;
}

void ComputeAnalyses(CaseOutcome& outcome, AnalysisSet analyses, const AnalysisSettings& settings)
{
    for (const Analysis& analysis : Table)
        if (analyses.Has(analysis.id))
            analysis.compute(outcome, settings);
}

} // namespace batch
