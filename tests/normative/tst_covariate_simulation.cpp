// The deficit test with covariates against a seeded simulation of the full
// model, written here from the definitions: Sigma over all the covariates
// and the task drawn from inverse Wishart(A, n - 1 - k) (a Wishart(I, nu)
// by the Bartlett decomposition, inverted and scaled by A's Cholesky
// factor), mu from N(means, Sigma / n), and from each draw the conditional
// figures: beta = Sigma_CC^-1 Sigma_CT, sigma_T.C, the mean of controls
// with the patient's covariates mu_T|c* = mu_T + beta'(c* - mu_C), and the
// patient's effect delta = (x* - mu_T|c*) / sigma_T.C. So the reduction the
// code makes (y^, h, s_T.C and m residual degrees of freedom) is checked,
// not assumed.
//
// Two checks per figure, as for the Bayesian test. Raw: the mean of
// Phi(delta) (the percentage below, over 100) and the share of draws with
// delta below each interval limit (alpha/2 and 1 - alpha/2). Rao-
// Blackwellised: their expectations given Sigma, mu integrated in closed
// form (mu_T|c* | Sigma is normal with mean mu_T + beta'(c* - mean_C) and
// variance sigma_T.C^2 / n), with smaller standard errors. Each within four
// standard errors. Labelled simulation: a few seconds.

#include <QtTest>

#include <cmath>
#include <random>
#include <variant>

#include "normative/covariate_test.h"
#include "support/running_mean.h"


namespace {

using Matrix = std::vector<std::vector<double>>;

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

using Mean = support::RunningMean;

Matrix Cholesky(const Matrix& a)
{
    const std::size_t p = a.size();
    Matrix l(p, std::vector<double>(p, 0));
    for (std::size_t j = 0; j < p; ++j) {
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k)
            d -= l[j][k] * l[j][k];
        l[j][j] = std::sqrt(d);
        for (std::size_t i = j + 1; i < p; ++i) {
            double v = a[i][j];
            for (std::size_t k = 0; k < j; ++k)
                v -= l[i][k] * l[j][k];
            l[i][j] = v / l[j][j];
        }
    }
    return l;
}

// The inverse of a lower triangular matrix.
Matrix LowerInverse(const Matrix& l)
{
    const std::size_t p = l.size();
    Matrix inv(p, std::vector<double>(p, 0));
    for (std::size_t j = 0; j < p; ++j) {
        inv[j][j] = 1 / l[j][j];
        for (std::size_t i = j + 1; i < p; ++i) {
            double v = 0;
            for (std::size_t k = j; k < i; ++k)
                v -= l[i][k] * inv[k][j];
            inv[i][j] = v / l[i][i];
        }
    }
    return inv;
}

// Solves S x = b, S symmetric positive definite, by Gaussian elimination.
std::vector<double> Solve(Matrix s, std::vector<double> b)
{
    const std::size_t k = b.size();
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = j + 1; i < k; ++i) {
            const double f = s[i][j] / s[j][j];
            for (std::size_t q = j; q < k; ++q)
                s[i][q] -= f * s[j][q];
            b[i] -= f * b[j];
        }
    for (std::size_t j = k; j-- > 0;) {
        for (std::size_t q = j + 1; q < k; ++q)
            b[j] -= s[j][q] * b[q];
        b[j] /= s[j][j];
    }
    return b;
}

// A sample: the covariates first, the task last.
struct Figures {
    long long n;
    std::vector<double> means;
    std::vector<double> sds;
    Matrix r;
};

normative::ControlSample Sample(const Figures& f)
{
    normative::ControlSample s;
    s.shape = normative::SampleShape::Summary;
    const std::size_t p = f.means.size();
    for (std::size_t j = 0; j < p; ++j)
        s.names.push_back("v" + std::to_string(j));
    s.n = f.n;
    s.means = f.means;
    s.sds = f.sds;
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            s.correlations.push_back(f.r[i][j]);
    return s;
}

const Matrix R3 = {{1, -0.3, -0.4}, {-0.3, 1, 0.45}, {-0.4, 0.45, 1}};
const Matrix R4 = {{1, -0.3, 0.1, -0.4}, {-0.3, 1, 0.2, 0.45}, {0.1, 0.2, 1, 0.3}, {-0.4, 0.45, 0.3, 1}};

} // namespace

class TestCovariateSimulation : public QObject {
    Q_OBJECT

private slots:
    void deficit_data();
    void deficit();
};

void TestCovariateSimulation::deficit_data()
{
    QTest::addColumn<qlonglong>("n");
    QTest::addColumn<int>("k");  // the first k variables of the figures, then the task (the last)
    QTest::addColumn<QList<double>>("patient");  // covariate values, then the score
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("seed");

    QTest::newRow("age and schooling, n 20") << 20LL << 2 << QList<double>{80, 5, 30} << 0.95 << 1;
    QTest::newRow("age alone, n 20") << 20LL << 1 << QList<double>{80, 5, 30} << 0.95 << 2;
    QTest::newRow("n 8, patient beyond the controls") << 8LL << 2 << QList<double>{92, 2, 20} << 0.9 << 3;
    QTest::newRow("three covariates, score above") << 60LL << 3 << QList<double>{55, 16, 0.5, 55} << 0.99 << 4;
    QTest::newRow("no covariate") << 10LL << 0 << QList<double>{31} << 0.95 << 5;
}

void TestCovariateSimulation::deficit()
{
    QFETCH(qlonglong, n);
    QFETCH(int, k);
    QFETCH(QList<double>, patient);
    QFETCH(double, level);
    QFETCH(int, seed);

    // Age, schooling, a third covariate (k = 3 only), the task.
    Figures all = k == 3 ? Figures{n, {68.5, 9.1, 0.2, 42.75}, {9.25, 3.5, 1.1, 6.5}, R4}
                         : Figures{n, {68.5, 9.1, 42.75}, {9.25, 3.5, 6.5}, R3};
    // The covariates kept and the task: the rest left out.
    const std::size_t total = all.means.size();
    std::vector<std::size_t> keep;
    for (int j = 0; j < k; ++j)
        keep.push_back(j);
    keep.push_back(total - 1);
    const std::size_t p = keep.size();
    Figures f{n, {}, {}, Matrix(p, std::vector<double>(p))};
    for (std::size_t i = 0; i < p; ++i) {
        f.means.push_back(all.means[keep[i]]);
        f.sds.push_back(all.sds[keep[i]]);
        for (std::size_t j = 0; j < p; ++j)
            f.r[i][j] = all.r[keep[i]][keep[j]];
    }

    normative::VariableChoice choice{{"v" + std::to_string(k)}, {}};
    for (int j = 0; j < k; ++j)
        choice.covariates.push_back("v" + std::to_string(j));
    const auto made = normative::CovariateModel::Make(Sample(f), choice);
    QVERIFY(std::holds_alternative<normative::CovariateModel>(made));
    const std::vector<double> covariates(patient.begin(), patient.begin() + k);
    const double score = patient[k];
    const normative::CovariateCase got = std::get<normative::CovariateModel>(made).Test(covariates, score, 0, level);
    QCOMPARE(got.problem, normative::CaseProblem::None);
    const stats::TaskEstimates& e = got.x.estimates;

    // A = (n - 1) D R D over (C, T).
    Matrix a(p, std::vector<double>(p));
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            a[i][j] = (n - 1) * f.sds[i] * f.sds[j] * f.r[i][j];
    const Matrix g = Cholesky(a);
    const double nu = static_cast<double>(n - 1 - k);

    std::mt19937_64 random(static_cast<unsigned long long>(seed));
    std::normal_distribution<double> normal(0, 1);
    std::vector<std::chi_squared_distribution<double>> chi;
    for (std::size_t i = 0; i < p; ++i)
        chi.emplace_back(nu - static_cast<double>(i));

    Mean below, belowRb, lower, lowerRb, upper, upperRb;
    const double rootN = std::sqrt(static_cast<double>(n));
    constexpr int Draws = 400000;
    for (int draw = 0; draw < Draws; ++draw) {
        // Sigma = G (B B')^-1 G' ~ inverse Wishart(G G', nu).
        Matrix b(p, std::vector<double>(p, 0));
        for (std::size_t i = 0; i < p; ++i) {
            b[i][i] = std::sqrt(chi[i](random));
            for (std::size_t j = 0; j < i; ++j)
                b[i][j] = normal(random);
        }
        const Matrix binv = LowerInverse(b);
        Matrix m(p, std::vector<double>(p, 0));  // G B^-T
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = 0; j < p; ++j)
                for (std::size_t q = 0; q < p; ++q)
                    m[i][j] += g[i][q] * binv[j][q];
        Matrix sigma(p, std::vector<double>(p, 0));
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = 0; j < p; ++j)
                for (std::size_t q = 0; q < p; ++q)
                    sigma[i][j] += m[i][q] * m[j][q];
        // mu ~ N(means, Sigma / n).
        const Matrix root = Cholesky(sigma);
        std::vector<double> z(p);
        for (double& v : z)
            v = normal(random);
        std::vector<double> mu(p);
        for (std::size_t i = 0; i < p; ++i) {
            mu[i] = f.means[i];
            for (std::size_t q = 0; q <= i; ++q)
                mu[i] += root[i][q] * z[q] / rootN;
        }
        // The conditional figures of this draw.
        const std::size_t t = p - 1;
        Matrix scc(k, std::vector<double>(k));
        std::vector<double> sct(k);
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j < k; ++j)
                scc[i][j] = sigma[i][j];
            sct[i] = sigma[i][t];
        }
        const std::vector<double> beta = Solve(scc, sct);
        double variance = sigma[t][t];
        double muGiven = mu[t];
        double muGivenMean = f.means[t];  // its mean given Sigma
        for (int i = 0; i < k; ++i) {
            variance -= sct[i] * beta[i];
            muGiven += beta[i] * (covariates[i] - mu[i]);
            muGivenMean += beta[i] * (covariates[i] - f.means[i]);
        }
        const double s = std::sqrt(variance);
        const double delta = (score - muGiven) / s;
        below.Add(Phi(delta));
        lower.Add(delta <= e.zCcLower ? 1 : 0);
        upper.Add(delta <= e.zCcUpper ? 1 : 0);
        belowRb.Add(Phi((score - muGivenMean) / (s * std::sqrt(1 + 1.0 / static_cast<double>(n)))));
        lowerRb.Add(Phi((muGivenMean - score + e.zCcLower * s) * rootN / s));
        upperRb.Add(Phi((muGivenMean - score + e.zCcUpper * s) * rootN / s));
    }

    const double halfAlpha = (1 - level) / 2;
    const struct {
        const char* name;
        const Mean& mean;
        double expected;
    } checks[] = {
        {"percentage below", below, e.percentBelow / 100},
        {"percentage below (Rao-Blackwellised)", belowRb, e.percentBelow / 100},
        {"lower limit", lower, halfAlpha},
        {"lower limit (Rao-Blackwellised)", lowerRb, halfAlpha},
        {"upper limit", upper, 1 - halfAlpha},
        {"upper limit (Rao-Blackwellised)", upperRb, 1 - halfAlpha},
    };
    for (const auto& c : checks) {
        const double errors = (c.mean.Value() - c.expected) / c.mean.Error();
        qInfo("%s: simulated %.6f +- %.6f, computed %.6f (%+.2f standard errors)", c.name, c.mean.Value(),
              c.mean.Error(), c.expected, errors);
        QVERIFY2(std::fabs(errors) <= 4, c.name);
    }
    // The one-tailed p is the percentage below or above, whichever is smaller.
    QCOMPARE(e.pOneTailed, std::min(e.percentBelow, 100 - e.percentBelow) / 100);
}

QTEST_APPLESS_MAIN(TestCovariateSimulation)
#include "tst_covariate_simulation.moc"
