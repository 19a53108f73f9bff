/*
 * Sets up and runs the single-case test against controls after adjusting each task for covariates.
 * Make checks the chosen names against the sample and factors the covariates' correlation matrix
 * in long double. It then regresses each task on the whitened covariates and, with two tasks,
 * derives their partial correlation. Any numerical obstacle is stored in problem_ and not
 * returned, so Test and Predicted return early for such a model. Test whitens the case's
 * covariates, forms h and each task's residual z, and hands these to stats::EstimateTaskWith with
 * n - 1 - k degrees of freedom. Without covariates every figure reduces to the plain test's.
 */
#include "normative/covariate_test.h"

#include <cmath>
#include <limits>

namespace normative {
namespace {

using Extended = long double;

// Predicted returns this quiet NaN whenever the model carries a problem.
constexpr double NotComputed = std::numeric_limits<double>::quiet_NaN();

// A pivot of the covariates' correlation matrix, or a task's residual
// variance (1 - R^2), at or below this is taken as zero: the matrix is then
// singular to the figures' own precision.
constexpr Extended SingularPivot = 1e-12L;

// The deficit test on one task, given its z_cc, the residual degrees of
// freedom m and 1/h: the estimates' own test with those two figures.
stats::TaskEstimates TestTask(double z, double df, double inverseH, double level) noexcept
{
    // df is m = n - 1 - k, and inverseH is n / (1 + n d). With k = 0 these are n - 1 and n, so the
    // test is EstimateTask bit for bit.
    return stats::EstimateTaskWith(z, df, inverseH, level);
}

// Solves L w = b for w, L lower triangular k x k by rows.
std::vector<Extended> ForwardSolve(const std::vector<Extended>& l, std::vector<Extended> b)
{
    // b is taken by value and overwritten in place; row i uses the b[j] already solved for j < i.
    // For example L = [2 0; 1 1] and b = [4, 3] give w = [2, 1]. With k = 0 the result is empty.
    const std::size_t k = b.size();
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < i; ++j)
            b[i] -= l[i * k + j] * b[j];
        b[i] /= l[i * k + i];
    }
    return b;
}

Extended Dot(const std::vector<Extended>& a, const std::vector<Extended>& b)
{
    // The sum runs over a's length, and an empty a gives 0.
    Extended sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

} // namespace

std::string ErrorText(const ChoiceError& error)
{
    switch (error.problem) {
    case ChoiceProblem::NoTask:
        return "Indicare uno o due compiti (--task).";
    case ChoiceProblem::UnknownName:
        return "Il file dei controlli non ha la variabile \"" + error.name + "\".";
    case ChoiceProblem::NameTwice:
        return "La variabile \"" + error.name + "\" è scelta due volte (come compito o come covariata).";
    case ChoiceProblem::ConstantVariable:
        return "La variabile \"" + error.name
               + "\" ha lo stesso valore per tutti i controlli: non può essere un compito né una covariata.";
    }
    return {};
}

std::string CaseProblemText(CaseProblem problem)
{
    switch (problem) {
    case CaseProblem::None:
        return {};
    case CaseProblem::NoResidualDf:
        return "Test con covariate non calcolato: servono più controlli che covariate più uno (gradi di libertà "
               "residui n - 1 - k almeno 1).";
    case CaseProblem::SingularCovariates:
        return "Test con covariate non calcolato: tra i controlli una covariata è combinazione lineare delle "
               "altre (matrice delle covariate singolare).";
    case CaseProblem::TaskDetermined:
        return "Test con covariate non calcolato: tra i controlli il compito è determinato esattamente dalle "
               "covariate (varianza residua nulla).";
    case CaseProblem::TasksCollinear:
        return "Test con covariate non calcolato: a parità di covariate i due compiti hanno correlazione "
               "parziale +1 o -1.";
    case CaseProblem::NotFinite:
        return "Errore di calcolo: il risultato non è un numero finito (valori troppo grandi).";
    }
    return {};
}

bool BayesianColumnsDefined(long long dfBase, bool calibratedPrior) { return dfBase >= (calibratedPrior ? 4 : 3); }

std::variant<CovariateModel, ChoiceError> CovariateModel::Make(const ControlSample& sample,
                                                               const VariableChoice& choice)
{
    if (choice.tasks.empty() || choice.tasks.size() > 2)
        return ChoiceError{ChoiceProblem::NoTask, {}};
    std::vector<std::size_t> chosen;
    // chosen is shared by tasks and covariates, so a name may appear only once across both. A zero
    // or NaN SD marks a constant variable, which a raw file can hold.
    const auto take = [&](const std::string& name, std::size_t& index) -> std::optional<ChoiceError> {
        index = sample.Find(name);
        if (index == sample.Variables())
            return ChoiceError{ChoiceProblem::UnknownName, name};
        for (const std::size_t c : chosen)
            if (c == index)
                return ChoiceError{ChoiceProblem::NameTwice, sample.names[index]};
        if (!(sample.sds[index] > 0))
            return ChoiceError{ChoiceProblem::ConstantVariable, sample.names[index]};
        chosen.push_back(index);
        return std::nullopt;
    };
    std::vector<std::size_t> taskIndex(choice.tasks.size());
    std::vector<std::size_t> covariateIndex(choice.covariates.size());
    // Tasks are taken before covariates, so a name given as both is reported at its covariate use.
    for (std::size_t i = 0; i < choice.tasks.size(); ++i)
        if (auto error = take(choice.tasks[i], taskIndex[i]))
            return *error;
    for (std::size_t i = 0; i < choice.covariates.size(); ++i)
        if (auto error = take(choice.covariates[i], covariateIndex[i]))
            return *error;

    CovariateModel model;
    model.n_ = sample.n;
    const std::size_t k = covariateIndex.size();
    for (const std::size_t c : covariateIndex)
        model.covariates_.push_back({sample.means[c], sample.sds[c]});
    // With too few controls the model is still built but marked. For example n = 3 and k = 2 leave
    // 0 residual degrees of freedom.
    if (sample.n - 1 - static_cast<long long>(k) < 1)
        model.problem_ = CaseProblem::NoResidualDf;

    // The covariates' correlations factored, R_CC = L L'.
    model.factor_.assign(k * k, 0);
    std::vector<Extended>& l = model.factor_;
    // Factoring stops once any problem is recorded, so a model without residual degrees of freedom
    // keeps an all-zero factor.
    for (std::size_t j = 0; j < k && model.problem_ == CaseProblem::None; ++j) {
        // The pivot starts from 1, the diagonal of a correlation matrix; the sample's stored
        // diagonal is not read.
        Extended pivot = 1;
        for (std::size_t q = 0; q < j; ++q)
            pivot -= l[j * k + q] * l[j * k + q];
        // The negated test also catches a NaN pivot.
        if (!(pivot > SingularPivot)) {
            model.problem_ = CaseProblem::SingularCovariates;
            break;
        }
        l[j * k + j] = std::sqrt(pivot);
        for (std::size_t i = j + 1; i < k; ++i) {
            Extended v = sample.Correlation(covariateIndex[i], covariateIndex[j]);
            for (std::size_t q = 0; q < j; ++q)
                v -= l[i * k + q] * l[j * k + q];
            l[i * k + j] = v / l[j * k + j];
        }
    }

    // A task's mean and SD are always kept, but its regression is computed only while no problem
    // is recorded.
    for (const std::size_t t : taskIndex) {
        Task task;
        task.mean = sample.means[t];
        task.sd = sample.sds[t];
        if (model.problem_ == CaseProblem::None) {
            std::vector<Extended> r(k);
            for (std::size_t i = 0; i < k; ++i)
                r[i] = sample.Correlation(t, covariateIndex[i]);
            // onCovariates = L^-1 r_TC, so its squared length is the task's R^2 on the covariates.
            // With k = 1 and r = 0.6, it is [0.6] and the residual variance is 0.64; with k = 0 it
            // is empty and the residual variance is 1.
            task.onCovariates = ForwardSolve(l, r);
            task.residualVariance = 1 - Dot(task.onCovariates, task.onCovariates);
            if (!(task.residualVariance > SingularPivot))
                model.problem_ = CaseProblem::TaskDetermined;
        }
        model.tasks_.push_back(std::move(task));
    }
    if (taskIndex.size() == 2) {
        // The raw correlation is stored even for a model with a problem.
        model.correlationXY_ = sample.Correlation(taskIndex[0], taskIndex[1]);
        if (model.problem_ == CaseProblem::None) {
            const Task& x = model.tasks_[0];
            const Task& y = model.tasks_[1];
            // Without covariates this is r itself: nothing is subtracted and
            // both residual variances are exactly 1.
            model.residualCorrelation_ = (model.correlationXY_ - Dot(x.onCovariates, y.onCovariates))
                                         / std::sqrt(x.residualVariance * y.residualVariance);
            // With r_XY = 0.5, onX = [0.6] and onY = [0.4], the partial correlation is (0.5 -
            // 0.24) / sqrt(0.64 * 0.84) ≈ 0.355. The negated test also refuses NaN.
            if (!(std::fabs(model.residualCorrelation_) < 1))
                model.problem_ = CaseProblem::TasksCollinear;
        }
    }
    return model;
}

std::vector<Extended> CovariateModel::Whitened(const std::vector<double>& covariates) const
{
    const std::size_t k = covariates_.size();
    std::vector<Extended> zc(k);
    // The case's covariates are read in the order the choice listed them, and at least k of them
    // are needed.
    for (std::size_t i = 0; i < k; ++i)
        zc[i] = (static_cast<Extended>(covariates[i]) - covariates_[i].mean) / covariates_[i].sd;
    return ForwardSolve(factor_, zc);
}

Extended CovariateModel::PredictedExtended(const std::vector<Extended>& whitened, std::size_t task) const
{
    const Task& t = tasks_[task];
    // Dot(onCovariates, whitened) is the task's predicted standardized score, which is rescaled to
    // the task's units.
    return t.mean + t.sd * Dot(t.onCovariates, whitened);
}

double CovariateModel::Predicted(const std::vector<double>& covariates, std::size_t task) const
{
    if (problem_ != CaseProblem::None)
        return NotComputed;
    return static_cast<double>(PredictedExtended(Whitened(covariates), task));
}

CovariateCase CovariateModel::Test(const std::vector<double>& covariates, double x, double y, double level) const
{
    CovariateCase out;
    out.problem = problem_;
    const std::size_t k = covariates_.size();
    // df is filled in even when the test is not run, so the caller can report it.
    out.df = n_ - 1 - static_cast<long long>(k);
    if (problem_ != CaseProblem::None)
        return out;

    // w = L^-1 z_c, z_c the patient's standardized covariates: then
    // (c* - mean_C)' A_CC^-1 (c* - mean_C) = w'w / (n - 1), and a task's
    // predicted standardized score is its regression vector . w.
    const std::vector<Extended> w = Whitened(covariates);
    const Extended n = static_cast<Extended>(n_);
    const Extended distance = Dot(w, w) / (n - 1);
    // 1/h = n / (1 + n d): exactly n without covariates.
    const double inverseH = static_cast<double>(n / (1 + n * distance));
    const double df = static_cast<double>(out.df);

    const double scores[2] = {x, y};
    TaskTest* results[2] = {&out.x, &out.y};
    double predicted[2] = {0, 0};
    Extended sdResidual[2] = {0, 0};
    // Only as many tasks as the model holds are tested, so y is unused with one task.
    for (std::size_t t = 0; t < tasks_.size(); ++t) {
        const Task& task = tasks_[t];
        const Extended yHat = PredictedExtended(w, t);
        // s_T.C = sd sqrt((n - 1)(1 - R^2) / m): exactly sd without covariates.
        sdResidual[t] = task.sd * std::sqrt((n - 1) * task.residualVariance / static_cast<Extended>(out.df));
        const double z = static_cast<double>((scores[t] - yHat) / sdResidual[t]);
        predicted[t] = static_cast<double>(yHat);
        results[t]->predicted = predicted[t];
        results[t]->estimates = TestTask(z, df, inverseH, level);
        // The estimates are stored even when z or the prediction is not finite; only the problem
        // flag marks them.
        if (!std::isfinite(z) || !std::isfinite(predicted[t]))
            out.problem = CaseProblem::NotFinite;
    }

    ConditionalFigures& c = out.conditional;
    c.predictedX = predicted[0];
    c.dfBase = n_ - static_cast<long long>(k);
    // h = 1/n + d is the same quantity whose reciprocal was passed to the tests as inverseH.
    c.h = static_cast<double>(1 / n + distance);
    const Extended m = static_cast<Extended>(out.df);
    // The SSCP is s^2 m, which equals sd^2 (n - 1)(1 - R^2), the task's residual sum of squares.
    c.sscpXX = static_cast<double>(sdResidual[0] * sdResidual[0] * m);
    if (tasks_.size() == 2) {
        c.predictedY = predicted[1];
        c.sscpYY = static_cast<double>(sdResidual[1] * sdResidual[1] * m);
        c.sscpXY = static_cast<double>(sdResidual[0] * sdResidual[1] * m * residualCorrelation_);
        c.partialCorrelation = static_cast<double>(residualCorrelation_);
        // The difference is scaled by the partial correlation, not by r_XY; without covariates the
        // two are the same.
        out.zDcc = (out.x.estimates.zCc - out.y.estimates.zCc)
                   / std::sqrt(2 - 2 * static_cast<double>(residualCorrelation_));
        // NotFinite is set here only if no earlier problem is already recorded.
        if (!std::isfinite(out.zDcc) && out.problem == CaseProblem::None)
            out.problem = CaseProblem::NotFinite;
    }
    return out;
}

} // namespace normative
