// The Bayesian difference test against a seeded simulation of the same
// posterior, written here from the definitions: Sigma^-1 drawn from its
// Wishart distribution by the Bartlett decomposition and inverted (the
// calibrated prior by accepting a draw with probability sqrt(1 - rho^2)),
// then mu ~ N(xbar, Sigma / n) and z* from its definition. A million accepted
// draws per row.
//
// Two checks per figure. Raw: the mean of p-hat over the draws, and the share
// of draws with z* below each bound, within four standard errors of the p and
// of the bound's probability. Rao-Blackwellised: the same averages of their
// expectations given Sigma (a normal distribution function each), whose
// standard errors are several times smaller, so they test the integration
// over Sigma more tightly. Labelled slow: several seconds, more under the
// sanitizers.

#include <QtTest>

#include <cmath>
#include <random>

#include <boost/math/special_functions/erf.hpp>

#include "bayes/bayes_difference.h"

using stats::BayesDifference;
using stats::BayesPrior;
using stats::BayesStatus;

Q_DECLARE_METATYPE(stats::BayesPrior)

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double PhiInverse(double p) { return -std::sqrt(2.0) * boost::math::erfc_inv(2 * p); }

// A running mean and its standard error.
struct Mean {
    double sum = 0;
    double sumSquares = 0;
    long long count = 0;
    void Add(double x)
    {
        sum += x;
        sumSquares += x * x;
        ++count;
    }
    double Value() const { return sum / count; }
    double Error() const
    {
        const double mean = Value();
        return std::sqrt(std::max(0.0, sumSquares / count - mean * mean) / (count - 1));
    }
};

} // namespace

class TestBayesSimulation : public QObject {
    Q_OBJECT

private slots:
    void agreesWithSimulation_data();
    void agreesWithSimulation();
};

void TestBayesSimulation::agreesWithSimulation_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("level");

    QTest::newRow("example, standard") << BayesPrior::Standard << -1.7548574 << -0.7836956 << 0.584064 << 28 << 0.95;
    QTest::newRow("example, calibrated") << BayesPrior::Calibrated << -1.7548574 << -0.7836956 << 0.584064 << 28
                                         << 0.95;
    QTest::newRow("n 4, calibrated") << BayesPrior::Calibrated << -2.0 << 1.0 << 0.5 << 4 << 0.95;
    QTest::newRow("n 10, r -0.4, positive, standard") << BayesPrior::Standard << 1.5 << -0.5 << -0.4 << 10 << 0.9;
    QTest::newRow("n 200, r 0.8, calibrated") << BayesPrior::Calibrated << 0.5 << 2.5 << 0.8 << 200 << 0.99;
}

void TestBayesSimulation::agreesWithSimulation()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, r);
    QFETCH(int, n);
    QFETCH(double, level);

    const BayesDifference exact = stats::ComputeBayesDifference(zX, zY, r, n, level, prior);
    QCOMPARE(exact.status, BayesStatus::Computed);

    // In the controls' standard units: S = c R, Sigma^-1 ~ Wishart(S^-1, k).
    const bool calibrated = prior == BayesPrior::Calibrated;
    const double c = calibrated ? n - 2 : n - 1;
    const double k = calibrated ? n - 2 : n;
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

    const double sign = zX - zY < 0 ? 1 : -1;  // p-hat = Phi(sign z*)
    const double rootN = std::sqrt(double(n));
    const double tail = (1 - level) / 2;
    // The percentage's bounds as bounds on sign z*.
    const double pLower = PhiInverse(exact.percentLower / 100);
    const double pUpper = PhiInverse(exact.percentUpper / 100);

    Mean pRaw, pGiven;
    Mean zLowRaw, zLowGiven, zHighRaw, zHighGiven;
    Mean pctLowGiven, pctHighGiven;
    constexpr long long Draws = 1000000;
    while (pRaw.count < Draws) {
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
        // mu ~ N(0, Sigma / n) by Sigma's Cholesky factor.
        const double e1 = normal(random);
        const double e2 = normal(random);
        const double mu1 = s1 * e1 / rootN;
        const double mu2 = (rho * s2 * e1 + s2 * std::sqrt(1 - rho * rho) * e2) / rootN;
        const double scale = std::sqrt(2 - 2 * rho);
        const double zStar = ((zX - mu1) / s1 - (zY - mu2) / s2) / scale;
        const double m = (zX / s1 - zY / s2) / scale;

        pRaw.Add(Phi(sign * zStar));
        pGiven.Add(Phi(sign * m / std::sqrt(1 + 1.0 / n)));
        zLowRaw.Add(zStar <= exact.zDccLower ? 1 : 0);
        zHighRaw.Add(zStar <= exact.zDccUpper ? 1 : 0);
        zLowGiven.Add(Phi((exact.zDccLower - m) * rootN));
        zHighGiven.Add(Phi((exact.zDccUpper - m) * rootN));
        pctLowGiven.Add(Phi((pLower - sign * m) * rootN));
        pctHighGiven.Add(Phi((pUpper - sign * m) * rootN));
    }

    auto within = [](const char* what, const Mean& simulated, double expected) {
        const double gap = std::fabs(simulated.Value() - expected);
        const double allowed = 4 * simulated.Error() + 1e-12;
        return gap <= allowed ? QString()
                              : QString("%1: simulated %2 +- %3, expected %4")
                                    .arg(what)
                                    .arg(simulated.Value(), 0, 'g', 10)
                                    .arg(simulated.Error(), 0, 'g', 3)
                                    .arg(expected, 0, 'g', 10);
    };
    QStringList failures;
    for (const QString& f : {within("p", pRaw, exact.pOneTailed), within("p given Sigma", pGiven, exact.pOneTailed),
                             within("P(z* <= z lower)", zLowRaw, tail),
                             within("P(z* <= z upper)", zHighRaw, 1 - tail),
                             within("P(z* <= z lower | Sigma)", zLowGiven, tail),
                             within("P(z* <= z upper | Sigma)", zHighGiven, 1 - tail),
                             within("P(p-hat <= % lower | Sigma)", pctLowGiven, tail),
                             within("P(p-hat <= % upper | Sigma)", pctHighGiven, 1 - tail)}) {
        if (!f.isEmpty())
            failures << f;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
}

QTEST_APPLESS_MAIN(TestBayesSimulation)
#include "tst_bayes_simulation.moc"
