// The Bayesian difference test against seeded simulations of its posterior,
// written here from the definitions, not from the reduction the code uses.
//
// conditionalForm: the tasks' covariance given the covariates drawn from its
// posterior: Sigma^-1 from its Wishart distribution by the Bartlett
// decomposition, inverted (the calibrated prior by accepting a draw with
// probability sqrt(1 - rho^2)), then mu | c* ~ N(yhat, h Sigma) and z* from
// its definition; without covariates h = 1/n.
// fullModel: the standard prior over all covariates and tasks: Sigma drawn
// from inverse Wishart(A, n - k) over (C, T), mu ~ N(means, Sigma / n), and
// the conditional quantities (the regression B = Sigma_TC Sigma_CC^-1,
// Sigma_T.C, mu_T + B (c* - mu_C)) computed from each draw: this checks the
// reduction to the conditional sample itself (a Schur complement keeps the
// degrees of freedom, the coefficients' spread makes h).
//
// A million accepted draws per row, two checks per figure. Raw: the mean of
// p-hat over the draws, and the share of draws with z* below each bound,
// within four standard errors of the p and of the bound's probability.
// Rao-Blackwellised: the same averages of their expectations given Sigma (a
// normal distribution function each), whose standard errors are several
// times smaller, so they test the integration over Sigma more tightly.
// Labelled simulation: several seconds, more under the sanitizers. The
// z-scores of every check, and the full model's conditional samples with
// their results, are printed, for the record.

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

#include <boost/math/special_functions/erf.hpp>

#include "bayes/bayes_difference.h"
#include "support/running_mean.h"

using stats::BayesDifference;
using stats::BayesPrior;
using stats::BayesSample;
using stats::BayesStatus;

Q_DECLARE_METATYPE(stats::BayesPrior)

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double PhiInverse(double p) { return -std::sqrt(2.0) * boost::math::erfc_inv(2 * p); }

constexpr long long Draws = 1000000;

using Mean = support::RunningMean;

// The eight averages, fed one draw at a time: z* and, given Sigma, its mean m
// and SD.
struct Checks {
    BayesDifference exact;
    double level;
    double sign;    // p-hat = Phi(sign z*)
    double pLower;  // the percentage's bounds as bounds on sign z*
    double pUpper;
    Mean pRaw, pGiven, zLowRaw, zLowGiven, zHighRaw, zHighGiven, pctLowGiven, pctHighGiven;

    // A percentage that rounds to 0 or 100 is taken back through the z
    // bound it came from.
    Checks(const BayesDifference& b, double lvl, bool negative)
        : exact(b), level(lvl), sign(negative ? 1 : -1),
          pLower(Back(b.percentLower, negative ? b.zDccLower : -b.zDccUpper)),
          pUpper(Back(b.percentUpper, negative ? b.zDccUpper : -b.zDccLower))
    {
    }
    static double Back(double percent, double z)
    {
        return percent > 1e-250 && percent < 100 ? PhiInverse(percent / 100) : z;
    }

    void Add(double zStar, double m, double sd)
    {
        pRaw.Add(Phi(sign * zStar));
        pGiven.Add(Phi(sign * m / std::sqrt(1 + sd * sd)));
        zLowRaw.Add(zStar <= exact.zDccLower ? 1 : 0);
        zHighRaw.Add(zStar <= exact.zDccUpper ? 1 : 0);
        zLowGiven.Add(Phi((exact.zDccLower - m) / sd));
        zHighGiven.Add(Phi((exact.zDccUpper - m) / sd));
        pctLowGiven.Add(Phi((pLower - sign * m) / sd));
        pctHighGiven.Add(Phi((pUpper - sign * m) / sd));
    }

    // The failures, empty if every check is within four standard errors.
    QString Verify(const char* row) const
    {
        const double tail = (1 - level) / 2;
        QStringList failures;
        QStringList scores;
        auto within = [&](const char* what, const Mean& simulated, double expected) {
            const double error = simulated.Error() + 1e-15;
            const double z = (simulated.Value() - expected) / error;
            scores << QString("%1 %2").arg(what).arg(z, 0, 'f', 2);
            if (!(std::fabs(simulated.Value() - expected) <= 4 * simulated.Error() + 1e-12))
                failures << QString("%1: simulated %2 +- %3, expected %4")
                                .arg(what)
                                .arg(simulated.Value(), 0, 'g', 10)
                                .arg(simulated.Error(), 0, 'g', 3)
                                .arg(expected, 0, 'g', 10);
        };
        within("p", pRaw, exact.pOneTailed);
        within("p given Sigma", pGiven, exact.pOneTailed);
        within("P(z* <= z lower)", zLowRaw, tail);
        within("P(z* <= z upper)", zHighRaw, 1 - tail);
        within("P(z* <= z lower | Sigma)", zLowGiven, tail);
        within("P(z* <= z upper | Sigma)", zHighGiven, 1 - tail);
        within("P(p-hat <= % lower | Sigma)", pctLowGiven, tail);
        within("P(p-hat <= % upper | Sigma)", pctHighGiven, 1 - tail);
        qInfo("%s: z-scores %s", row, qPrintable(scores.join(", ")));
        return failures.join("; ");
    }
};

// Square matrices of a few rows, row-major.
using Matrix = std::vector<double>;

// The lower triangular L with L L' = a.
Matrix Cholesky(const Matrix& a, int p)
{
    Matrix l(a.size(), 0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = a[i * p + j];
            for (int k = 0; k < j; ++k)
                s -= l[i * p + k] * l[j * p + k];
            l[i * p + j] = i == j ? std::sqrt(s) : s / l[j * p + j];
        }
    return l;
}

// The inverse of a lower triangular matrix.
Matrix LowerInverse(const Matrix& l, int p)
{
    Matrix m(l.size(), 0);
    for (int i = 0; i < p; ++i) {
        m[i * p + i] = 1 / l[i * p + i];
        for (int j = 0; j < i; ++j) {
            double s = 0;
            for (int k = j; k < i; ++k)
                s -= l[i * p + k] * m[k * p + j];
            m[i * p + j] = s / l[i * p + i];
        }
    }
    return m;
}

// M' M for a lower triangular M: the inverse of (M^-1)(M^-1)'.
Matrix TransposeTimes(const Matrix& m, int p)
{
    Matrix out(m.size(), 0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0;
            for (int k = std::max(i, j); k < p; ++k)
                s += m[k * p + i] * m[k * p + j];
            out[i * p + j] = s;
        }
    return out;
}

Matrix Inverse(const Matrix& a, int p) { return TransposeTimes(LowerInverse(Cholesky(a, p), p), p); }

// The block of a with the given rows and columns.
Matrix Block(const Matrix& a, int p, int row, int rows, int column, int columns)
{
    Matrix out(static_cast<std::size_t>(rows * columns));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            out[i * columns + j] = a[(row + i) * p + column + j];
    return out;
}

// What the tasks' regression on the covariates gives, from a covariance or
// SSCP matrix over (C, T): B = M_TC M_CC^-1 (2 x k) and M_TT.C (2 x 2).
struct Regression {
    Matrix b;
    Matrix residual;
};

Regression Regress(const Matrix& a, int k)
{
    const int p = k + 2;
    const Matrix ccInverse = Inverse(Block(a, p, 0, k, 0, k), k);
    const Matrix tc = Block(a, p, k, 2, 0, k);
    Regression out;
    out.b.assign(static_cast<std::size_t>(2 * k), 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < k; ++j)
            for (int l = 0; l < k; ++l)
                out.b[i * k + j] += tc[i * k + l] * ccInverse[l * k + j];
    out.residual = Block(a, p, k, 2, k, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int l = 0; l < k; ++l)
                out.residual[i * 2 + j] -= out.b[i * k + l] * tc[j * k + l];
    return out;
}

} // namespace

class TestBayesSimulation : public QObject {
    Q_OBJECT

private slots:
    void conditionalForm_data();
    void conditionalForm();
    void fullModel_data();
    void fullModel();
};

void TestBayesSimulation::conditionalForm_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("dfBase");  // N = n - k
    QTest::addColumn<double>("h");    // 0: 1/N, no covariate
    QTest::addColumn<double>("level");

    QTest::newRow("example, standard") << BayesPrior::Standard << -1.7548574 << -0.7836956 << 0.584064 << 28 << 0.0
                                       << 0.95;
    QTest::newRow("example, calibrated") << BayesPrior::Calibrated << -1.7548574 << -0.7836956 << 0.584064 << 28
                                         << 0.0 << 0.95;
    QTest::newRow("n 4, calibrated") << BayesPrior::Calibrated << -2.0 << 1.0 << 0.5 << 4 << 0.0 << 0.95;
    QTest::newRow("n 10, r -0.4, positive, standard") << BayesPrior::Standard << 1.5 << -0.5 << -0.4 << 10 << 0.0
                                                      << 0.9;
    QTest::newRow("n 200, r 0.8, calibrated") << BayesPrior::Calibrated << 0.5 << 2.5 << 0.8 << 200 << 0.0 << 0.99;
    QTest::newRow("n 5, scores 6 SDs out, r 0.95, calibrated")
        << BayesPrior::Calibrated << -6.0 << 6.0 << 0.95 << 5 << 0.0 << 0.95;
    QTest::newRow("N 6, h 0.6, calibrated") << BayesPrior::Calibrated << -2.5 << 0.5 << 0.3 << 6 << 0.6 << 0.95;
    QTest::newRow("N 5, h 1.2, r -0.8, standard") << BayesPrior::Standard << 3.0 << 1.0 << -0.8 << 5 << 1.2 << 0.9;
    QTest::newRow("N 12, h 0.3, same signs, calibrated")
        << BayesPrior::Calibrated << -4.0 << -3.5 << 0.6 << 12 << 0.3 << 0.95;
}

void TestBayesSimulation::conditionalForm()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, r);
    QFETCH(int, dfBase);
    QFETCH(double, h);
    QFETCH(double, level);
    if (!(h > 0))
        h = 1.0 / dfBase;

    const BayesDifference exact = stats::ComputeBayesDifference(BayesSample{zX, zY, r, dfBase, h}, level, prior);
    QCOMPARE(exact.status, BayesStatus::Computed);

    // In the tasks' residual standard units: S = c R, Sigma^-1 ~ Wishart(S^-1, k).
    const bool calibrated = prior == BayesPrior::Calibrated;
    const double c = calibrated ? dfBase - 2 : dfBase - 1;
    const double k = calibrated ? dfBase - 2 : dfBase;
    // S^-1 = L L' with L lower triangular.
    const double det = c * c * (1 - r * r);
    const double v11 = c / det;
    const double v21 = -c * r / det;
    const double v22 = c / det;
    const double l11 = std::sqrt(v11);
    const double l21 = v21 / l11;
    const double l22 = std::sqrt(v22 - l21 * l21);

    std::mt19937_64 random(20261215);
    std::normal_distribution<double> normal;
    std::chi_squared_distribution<double> chiK(k);
    std::chi_squared_distribution<double> chiK1(k - 1);
    std::uniform_real_distribution<double> uniform;
    const double rootH = std::sqrt(h);

    Checks checks(exact, level, zX - zY < 0);
    while (checks.pRaw.count < Draws) {
        // Bartlett: W = L A A' L', A = [a11 0; a21 a22].
        const double a11 = std::sqrt(chiK(random));
        const double a21 = normal(random);
        const double a22 = std::sqrt(chiK1(random));
        // B = L A, W = B B'.
        const double b11 = l11 * a11;
        const double b21 = l21 * a11 + l22 * a21;
        const double b22 = l22 * a22;
        const double w11 = b11 * b11;
        const double w21 = b11 * b21;
        const double w22 = b21 * b21 + b22 * b22;
        const double wDet = w11 * w22 - w21 * w21;
        const double s11 = w22 / wDet;
        const double s21 = -w21 / wDet;
        const double s22 = w11 / wDet;
        const double s1 = std::sqrt(s11);
        const double s2 = std::sqrt(s22);
        const double rho = s21 / (s1 * s2);
        if (calibrated && uniform(random) >= std::sqrt(1 - rho * rho))
            continue;
        // mu | c* ~ N(yhat, h Sigma) by Sigma's Cholesky factor (yhat = 0 here).
        const double e1 = normal(random);
        const double e2 = normal(random);
        const double mu1 = s1 * e1 * rootH;
        const double mu2 = (rho * s2 * e1 + s2 * std::sqrt(1 - rho * rho) * e2) * rootH;
        const double scale = std::sqrt(2 - 2 * rho);
        const double zStar = ((zX - mu1) / s1 - (zY - mu2) / s2) / scale;
        const double m = (zX / s1 - zY / s2) / scale;
        checks.Add(zStar, m, rootH);
    }
    const QString failures = checks.Verify(QTest::currentDataTag());
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

// Controls' summaries over (covariates, X, Y): n, k, the means, SDs and the
// correlation matrix (row by row), the case's covariates and scores.
void TestBayesSimulation::fullModel_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<QList<double>>("means");
    QTest::addColumn<QList<double>>("sds");
    QTest::addColumn<QList<double>>("correlations");
    QTest::addColumn<QList<double>>("caseCovariates");
    QTest::addColumn<double>("caseX");
    QTest::addColumn<double>("caseY");
    QTest::addColumn<double>("level");

    // Age and education: an older, less schooled case (h = 0.56), its X a
    // little below what they predict and Y above it.
    QTest::newRow("n 12, age and education")
        << 12 << 2 << QList<double>{70, 10, 50, 40} << QList<double>{8, 3, 10, 12}
        << QList<double>{1, 0.3, -0.5, -0.4, 0.3, 1, 0.4, 0.35, -0.5, 0.4, 1, 0.6, -0.4, 0.35, 0.6, 1}
        << QList<double>{78, 5} << 30.0 << 38.0 << 0.95;
    // One covariate, seven controls (N = 6), the case two SDs from the
    // covariate's mean (h = 1/7 + 4/6 = 0.81).
    QTest::newRow("n 7, one covariate far out")
        << 7 << 1 << QList<double>{65, 20, 30} << QList<double>{10, 4, 6}
        << QList<double>{1, -0.6, -0.3, -0.6, 1, 0.5, -0.3, 0.5, 1} << QList<double>{85} << 10.0 << 28.0 << 0.9;
    // Both tasks below prediction (same signs), two covariates, n 30.
    QTest::newRow("n 30, same signs")
        << 30 << 2 << QList<double>{70, 10, 50, 40} << QList<double>{8, 3, 10, 12}
        << QList<double>{1, 0.3, -0.5, -0.4, 0.3, 1, 0.4, 0.35, -0.5, 0.4, 1, 0.6, -0.4, 0.35, 0.6, 1}
        << QList<double>{60, 13} << 25.0 << 10.0 << 0.99;
}

void TestBayesSimulation::fullModel()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(QList<double>, means);
    QFETCH(QList<double>, sds);
    QFETCH(QList<double>, correlations);
    QFETCH(QList<double>, caseCovariates);
    QFETCH(double, caseX);
    QFETCH(double, caseY);
    QFETCH(double, level);
    const int p = k + 2;

    // The SSCP A = (n - 1) D R D.
    Matrix a(static_cast<std::size_t>(p * p));
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            a[i * p + j] = (n - 1) * sds[i] * sds[j] * correlations[i * p + j];

    // The conditional sample, as the covariate summary computes it.
    const Regression fit = Regress(a, k);
    const Matrix ccInverse = Inverse(Block(a, p, 0, k, 0, k), k);
    double predicted[2] = {means[k], means[k + 1]};
    double h = 1.0 / n;
    for (int i = 0; i < k; ++i) {
        const double di = caseCovariates[i] - means[i];
        for (int t = 0; t < 2; ++t)
            predicted[t] += fit.b[t * k + i] * di;
        for (int j = 0; j < k; ++j)
            h += di * ccInverse[i * k + j] * (caseCovariates[j] - means[j]);
    }
    const BayesSample sample =
        stats::BayesSampleFromResiduals(caseX, caseY, predicted[0], predicted[1], fit.residual[0], fit.residual[1],
                                        fit.residual[3], n, k, h);
    const BayesDifference exact = stats::ComputeBayesDifference(sample, level, BayesPrior::Standard);
    QCOMPARE(exact.status, BayesStatus::Computed);
    qInfo("%s: predicted %.6g %.6g, x_z_cc %.6g, y_z_cc %.6g, partial r %.6g, N %lld, h %.6g; p %.8g, "
          "z* interval %.6g to %.6g, percentage %.6g to %.6g",
          QTest::currentDataTag(), predicted[0], predicted[1], sample.zX, sample.zY, sample.correlation,
          sample.dfBase, sample.meanVariance, exact.pOneTailed, exact.zDccLower, exact.zDccUpper,
          exact.percentLower, exact.percentUpper);

    // Sigma^-1 ~ Wishart(A^-1, n - k) by Bartlett: W = G G', G = L T, L L' = A^-1,
    // T lower triangular with T_ii^2 ~ chi-square(n - k - i), T_ij ~ N(0, 1).
    const int df = n - k;
    const Matrix l = Cholesky(Inverse(a, p), p);
    std::mt19937_64 random(20261216);
    std::normal_distribution<double> normal;
    std::vector<std::chi_squared_distribution<double>> chi;
    for (int i = 0; i < p; ++i)
        chi.emplace_back(df - i);
    const double rootN = std::sqrt(static_cast<double>(n));

    Checks checks(exact, level, sample.zX - sample.zY < 0);
    Matrix t(static_cast<std::size_t>(p * p));
    Matrix g(static_cast<std::size_t>(p * p));
    std::vector<double> mu(static_cast<std::size_t>(p));
    while (checks.pRaw.count < Draws) {
        for (int i = 0; i < p; ++i) {
            t[i * p + i] = std::sqrt(chi[i](random));
            for (int j = 0; j < i; ++j)
                t[i * p + j] = normal(random);
        }
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j) {
                double s = 0;
                for (int m = j; m <= i; ++m)
                    s += l[i * p + m] * t[m * p + j];
                g[i * p + j] = s;
            }
        // Sigma = W^-1 = G^-T G^-1.
        const Matrix sigma = TransposeTimes(LowerInverse(g, p), p);
        // mu ~ N(means, Sigma / n).
        const Matrix root = Cholesky(sigma, p);
        std::vector<double> e(static_cast<std::size_t>(p));
        for (double& v : e)
            v = normal(random);
        for (int i = 0; i < p; ++i) {
            double s = 0;
            for (int j = 0; j <= i; ++j)
                s += root[i * p + j] * e[j];
            mu[i] = means[i] + s / rootN;
        }
        // The conditional quantities of this draw.
        const Regression given = Regress(sigma, k);
        double muGiven[2] = {mu[k], mu[k + 1]};
        double meanGiven[2] = {means[k], means[k + 1]};
        for (int tIndex = 0; tIndex < 2; ++tIndex)
            for (int i = 0; i < k; ++i) {
                muGiven[tIndex] += given.b[tIndex * k + i] * (caseCovariates[i] - mu[i]);
                meanGiven[tIndex] += given.b[tIndex * k + i] * (caseCovariates[i] - means[i]);
            }
        const double s1 = std::sqrt(given.residual[0]);
        const double s2 = std::sqrt(given.residual[3]);
        const double rho = given.residual[1] / (s1 * s2);
        const double scale = std::sqrt(2 - 2 * rho);
        const double zStar = ((caseX - muGiven[0]) / s1 - (caseY - muGiven[1]) / s2) / scale;
        // Given Sigma, mu_T + B (c* - mu_C) is normal about meanGiven with
        // covariance Sigma_T.C / n: z* ~ N(m, 1 / n).
        const double m = ((caseX - meanGiven[0]) / s1 - (caseY - meanGiven[1]) / s2) / scale;
        checks.Add(zStar, m, 1 / rootN);
    }
    const QString failures = checks.Verify(QTest::currentDataTag());
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

QTEST_APPLESS_MAIN(TestBayesSimulation)
#include "tst_bayes_simulation.moc"
