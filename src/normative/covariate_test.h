#pragma once
// A patient against controls of the same covariate values (age, education):
// the deficit test on each task against the score the covariates predict,
// and the conditional figures the Bayesian difference test takes.
//
// Notation: A the controls' sums of squares and cross-products over the
// covariates C and the tasks T, c* the patient's covariate values, k the
// number of covariates. For each task:
//   predicted  y^ = mean_T + A_TC A_CC^-1 (c* - mean_C)
//   m          = n - 1 - k residual degrees of freedom
//   s_T.C      = sqrt(a_TT.C / m), A_TT.C = A_TT - A_TC A_CC^-1 A_CT
//   h          = 1/n + (c* - mean_C)' A_CC^-1 (c* - mean_C)
//   z_cc       = (x* - y^) / s_T.C, the effect size against controls like the patient
//   t          = z_cc / sqrt(1 + h), with m degrees of freedom (p, percentage below)
// and the interval of z_cc from z_cc / sqrt(h) ~ noncentral t(m, delta / sqrt(h)),
// delta the patient's effect in the population; its percentages through Phi.
// The Bayesian deficit test on the regression of the task on the covariates
// (flat prior on the coefficients, 1/sigma^2) gives the same p and
// intervals: sigma_T.C^2 ~ a_TT.C / chi^2(m) and mu_T|c* ~ N(y^, h sigma^2)
// make P(delta <= d) the frequentist tail at d. With two tasks,
//   z_dcc = (z_cc,X - z_cc,Y) / sqrt(2 - 2 r_.C), r_.C the tasks' partial
//   correlation given the covariates.
// With no covariate every figure is the one of the estimates
// (estimates/estimates.h) on the same summary, bit for bit: y^ is the mean,
// s_T.C the SD, h = 1/n.
//
// All of it is computed from the summary's correlations, in x87 extended
// precision up to the figures shown (a Cholesky factor of the covariates'
// correlations, then triangular solves), and in double over Boost.Math
// beyond, to about 1e-12 as the estimates.

#include <string>
#include <variant>
#include <vector>

#include "estimates/estimates.h"
#include "normative/control_sample.h"

namespace normative {

struct VariableChoice {
    std::vector<std::string> tasks;       // 1 or 2: X, then Y
    std::vector<std::string> covariates;  // 0 or more
};

enum class ChoiceProblem {
    NoTask,          // no task, or more than two
    UnknownName,     // a name the control file does not have
    NameTwice,       // a variable chosen twice
    ConstantVariable,// a raw file's variable with the same value for every control
};

struct ChoiceError {
    ChoiceProblem problem = ChoiceProblem::NoTask;
    std::string name;
};

std::string ErrorText(const ChoiceError& error);

// Why a case's covariate test cannot be computed.
enum class CaseProblem {
    None,
    NoResidualDf,       // m = n - 1 - k < 1: no more controls than covariates plus one
    SingularCovariates, // A_CC singular (a covariate constant or a combination of the others)
    TaskDetermined,     // a task is a combination of the covariates among the controls
    TasksCollinear,     // the tasks' partial correlation is +-1
    NotFinite,          // a figure of the case overflows
};

std::string CaseProblemText(CaseProblem problem);

// The figures the Bayesian difference test takes in place of the sample's:
// the predicted means, the residual SSCP A_TT.C, the degrees of freedom's
// base n - k and the variance factor h of the mean (1/n without covariates).
struct ConditionalFigures {
    double predictedX = 0;
    double predictedY = 0;
    double sscpXX = 0;  // a_XX.C
    double sscpXY = 0;  // a_XY.C
    double sscpYY = 0;  // a_YY.C
    long long dfBase = 0;  // n - k
    double h = 0;
    double partialCorrelation = 0;  // a_XY.C / sqrt(a_XX.C a_YY.C)
};

// The Bayesian columns need n - k >= 3 under the standard prior and
// n - k >= 4 under the calibrated one.
bool BayesianColumnsDefined(long long dfBase, bool calibratedPrior);

struct TaskTest {
    double predicted = 0;           // y^
    stats::TaskEstimates estimates; // z_cc and its interval, t, p, percentage below
};

struct CovariateCase {
    CaseProblem problem = CaseProblem::None;
    long long df = 0;  // m
    TaskTest x;
    TaskTest y;        // with two tasks
    double zDcc = 0;   // with two tasks
    ConditionalFigures conditional;
};

// The control sample with its tasks and covariates chosen: the covariates'
// Cholesky factor and each task's regression on them, computed once for
// every patient.
class CovariateModel {
public:
    static std::variant<CovariateModel, ChoiceError> Make(const ControlSample& sample, const VariableChoice& choice);

    std::size_t Tasks() const { return tasks_.size(); }
    std::size_t Covariates() const { return covariates_.size(); }
    long long SampleSize() const { return n_; }
    // The problem every case shares (None when the sample allows the test).
    CaseProblem SampleProblem() const { return problem_; }
    // The task's control mean, SD, and the tasks' correlation (the figures
    // of the test without covariates).
    double Mean(std::size_t task) const { return tasks_[task].mean; }
    double Sd(std::size_t task) const { return tasks_[task].sd; }
    double TaskCorrelation() const { return correlationXY_; }

    // The patient's covariate values (in the choice's order), the scores on
    // X and (with two tasks) Y; intervals at `level` (0 < level < 1).
    CovariateCase Test(const std::vector<double>& covariates, double x, double y, double level) const;

    // The score the covariates predict for the task (Test's y^; the mean
    // without covariates); NaN when the sample has a problem.
    double Predicted(const std::vector<double>& covariates, std::size_t task) const;

private:
    struct Variable {
        double mean = 0;
        double sd = 0;
    };
    struct Task : Variable {
        std::vector<long double> onCovariates;  // L_CC^-1 r_CT: the task's regression in the factor's basis
        long double residualVariance = 1;       // 1 - R^2 of the task on the covariates
    };

    // L_CC^-1 z_c for the patient's standardized covariate values z_c.
    std::vector<long double> Whitened(const std::vector<double>& covariates) const;
    long double PredictedExtended(const std::vector<long double>& whitened, std::size_t task) const;

    long long n_ = 0;
    std::vector<Variable> covariates_;
    std::vector<long double> factor_;  // L_CC by rows, k x k
    std::vector<Task> tasks_;
    double correlationXY_ = 0;
    long double residualCorrelation_ = 0;  // r_XY - (L^-1 r_CX) . (L^-1 r_CY), over the residual SDs
    CaseProblem problem_ = CaseProblem::None;
};

} // namespace normative
