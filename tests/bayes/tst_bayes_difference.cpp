// The Bayesian difference test: a published worked example and our own
// reference for the calibrated prior (also reached from the controls' summary
// figures through the conditional sample), the rule against the same rule on
// a grid twice as fine (with and without covariates), the refusals, the
// direction of the difference, and extreme inputs. The seeded simulations are
// tst_bayes_simulation.cpp, the 800 edge inputs tst_bayes_edges.cpp, the
// independent nested quadrature tst_bayes_quadrature.cpp.

#include <QtTest>

#include <cmath>

#include "bayes/bayes_difference.h"

using stats::BayesDifference;
using stats::BayesPrior;
using stats::BayesSample;
using stats::BayesStatus;
using stats::ComputeBayesDifference;

Q_DECLARE_METATYPE(stats::BayesPrior)

namespace {

// The worked example: 28 controls, r = 0.584064, the case's standardized
// scores.
constexpr double ExampleZx = -1.7548574;
constexpr double ExampleZy = -0.7836956;
constexpr double ExampleR = 0.584064;
constexpr long long ExampleN = 28;

} // namespace

class TestBayesDifference : public QObject {
    Q_OBJECT

private slots:
    void workedExample_data();
    void workedExample();
    void workedExampleFromSummary_data();
    void workedExampleFromSummary();
    void finerGridAgrees_data();
    void finerGridAgrees();
    void refusals_data();
    void refusals();
    void sampleRefusals_data();
    void sampleRefusals();
    void caseAtPrediction_data();
    void caseAtPrediction();
    void swappedTasksMirror_data();
    void swappedTasksMirror();
    void extremeInputsStayInRange_data();
    void extremeInputsStayInRange();
};

// Each figure to half a unit in the last digit given. The standard prior's
// are published (its percentage to two decimals, from a simulation; the
// two-tailed p to four); the calibrated prior's come from an independent
// computation of ours, not from this code.
void TestBayesDifference::workedExample_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("percentTolerance");
    QTest::addColumn<double>("pTwoTailed");
    QTest::addColumn<double>("pTwoTolerance");
    QTest::addColumn<double>("percentLower");
    QTest::addColumn<double>("percentUpper");
    QTest::addColumn<double>("percentBoundTolerance");
    QTest::addColumn<double>("zLower");
    QTest::addColumn<double>("zUpper");
    QTest::addColumn<double>("zTolerance");

    QTest::newRow("standard, published") << BayesPrior::Standard << 15.33 << 0.005 << 0.3066 << 0.00005
                                         << 4.316 << 32.441 << 0.0005 << -1.7152 << -0.4554 << 0.00005;
    // Its two-tailed p is twice the percentage's hundredth: 0.32164 +- 1e-5.
    QTest::newRow("calibrated") << BayesPrior::Calibrated << 16.082 << 0.0005 << 0.32164 << 0.00001 << 4.554
                                << 33.757 << 0.0005 << -1.6897 << -0.4191 << 0.00005;
}

void TestBayesDifference::workedExample()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, percent);
    QFETCH(double, percentTolerance);
    QFETCH(double, pTwoTailed);
    QFETCH(double, pTwoTolerance);
    QFETCH(double, percentLower);
    QFETCH(double, percentUpper);
    QFETCH(double, percentBoundTolerance);
    QFETCH(double, zLower);
    QFETCH(double, zUpper);
    QFETCH(double, zTolerance);

    const BayesDifference b = ComputeBayesDifference(ExampleZx, ExampleZy, ExampleR, ExampleN, 0.95, prior);
    QCOMPARE(b.status, BayesStatus::Computed);
    QVERIFY2(std::fabs(b.percent - percent) <= percentTolerance, qPrintable(QString::number(b.percent, 'g', 10)));
    QVERIFY2(std::fabs(b.pTwoTailed - pTwoTailed) <= pTwoTolerance,
             qPrintable(QString::number(b.pTwoTailed, 'g', 10)));
    QVERIFY2(std::fabs(b.percentLower - percentLower) <= percentBoundTolerance,
             qPrintable(QString::number(b.percentLower, 'g', 10)));
    QVERIFY2(std::fabs(b.percentUpper - percentUpper) <= percentBoundTolerance,
             qPrintable(QString::number(b.percentUpper, 'g', 10)));
    QVERIFY2(std::fabs(b.zDccLower - zLower) <= zTolerance, qPrintable(QString::number(b.zDccLower, 'g', 10)));
    QVERIFY2(std::fabs(b.zDccUpper - zUpper) <= zTolerance, qPrintable(QString::number(b.zDccUpper, 'g', 10)));
    // The one-tailed p, the two-tailed p and the percentage are one number.
    QCOMPARE(b.pTwoTailed, 2 * b.pOneTailed);
    QCOMPARE(b.percent, 100 * b.pOneTailed);
}

// The worked example from the controls' summary figures (means 100 and 50,
// SDs 15 and 10, the example's r and n) and the case's raw scores, through
// the conditional sample with no covariate: the standardized residuals are
// the z scores, the partial r is r, N = n and h = 1/n, so the published
// figures come back.
void TestBayesDifference::workedExampleFromSummary_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("zLower");
    QTest::addColumn<double>("zUpper");
    QTest::newRow("standard, published") << BayesPrior::Standard << 15.33 << -1.7152 << -0.4554;
    QTest::newRow("calibrated") << BayesPrior::Calibrated << 16.082 << -1.6897 << -0.4191;
}

void TestBayesDifference::workedExampleFromSummary()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, percent);
    QFETCH(double, zLower);
    QFETCH(double, zUpper);

    const double df = ExampleN - 1;
    const BayesSample sample = stats::BayesSampleFromResiduals(
        100 + 15 * ExampleZx, 50 + 10 * ExampleZy, 100, 50, df * 15 * 15, df * ExampleR * 15 * 10, df * 10 * 10,
        ExampleN, 0, 1.0 / ExampleN);
    QVERIFY(std::fabs(sample.zX - ExampleZx) < 1e-12);
    QVERIFY(std::fabs(sample.zY - ExampleZy) < 1e-12);
    QVERIFY(std::fabs(sample.correlation - ExampleR) < 1e-12);
    QCOMPARE(sample.dfBase, ExampleN);
    const BayesDifference b = stats::ComputeBayesDifference(sample, 0.95, prior);
    QCOMPARE(b.status, BayesStatus::Computed);
    QVERIFY2(std::fabs(b.percent - percent) <= (prior == BayesPrior::Standard ? 0.005 : 0.0005),
             qPrintable(QString::number(b.percent, 'g', 10)));
    QVERIFY2(std::fabs(b.zDccLower - zLower) <= 0.00005, qPrintable(QString::number(b.zDccLower, 'g', 10)));
    QVERIFY2(std::fabs(b.zDccUpper - zUpper) <= 0.00005, qPrintable(QString::number(b.zDccUpper, 'g', 10)));
}

// The rule on a grid with every step halved: the p within 1e-8, the bounds
// within 1e-4 in their own units (z and percentage points). The rows cover
// the fewest controls each prior allows (where the chi-square variables are
// most skewed), r of both signs, differences of both signs and both priors;
// with covariates (h above 1/N), N = n - k as low as each prior allows and h
// up to 2 (a case far from the controls' covariates).
void TestBayesDifference::finerGridAgrees_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("r");
    QTest::addColumn<long long>("n");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("h");  // 0: 1/n, no covariate

    QTest::newRow("example, standard") << BayesPrior::Standard << ExampleZx << ExampleZy << ExampleR << 28LL << 0.95
                                       << 0.0;
    QTest::newRow("example, calibrated") << BayesPrior::Calibrated << ExampleZx << ExampleZy << ExampleR << 28LL
                                         << 0.95 << 0.0;
    QTest::newRow("n 3, standard") << BayesPrior::Standard << -2.0 << 1.0 << 0.5 << 3LL << 0.95 << 0.0;
    QTest::newRow("n 4, calibrated") << BayesPrior::Calibrated << -2.0 << 1.0 << 0.5 << 4LL << 0.95 << 0.0;
    QTest::newRow("n 5, r 0, calibrated") << BayesPrior::Calibrated << 2.5 << -0.5 << 0.0 << 5LL << 0.9 << 0.0;
    QTest::newRow("n 12, r -0.6, standard") << BayesPrior::Standard << 1.0 << -1.5 << -0.6 << 12LL << 0.99 << 0.0;
    QTest::newRow("n 40, r 0.9, calibrated") << BayesPrior::Calibrated << -3.0 << -1.0 << 0.9 << 40LL << 0.95
                                             << 0.0;
    QTest::newRow("n 1e5, standard") << BayesPrior::Standard << 0.7 << -0.2 << 0.3 << 100000LL << 0.95 << 0.0;
    QTest::newRow("N 3, h 0.6, standard") << BayesPrior::Standard << -3.0 << 0.5 << 0.4 << 3LL << 0.95 << 0.6;
    QTest::newRow("N 4, h 2, calibrated") << BayesPrior::Calibrated << -1.0 << 2.0 << -0.7 << 4LL << 0.95 << 2.0;
    QTest::newRow("N 9, h 0.3, r 0.95, standard") << BayesPrior::Standard << -6.0 << -5.0 << 0.95 << 9LL << 0.9
                                                  << 0.3;
    QTest::newRow("N 50, h 0.05, calibrated") << BayesPrior::Calibrated << 4.0 << 4.5 << -0.2 << 50LL << 0.99
                                              << 0.05;
}

void TestBayesDifference::finerGridAgrees()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, r);
    QFETCH(long long, n);
    QFETCH(double, level);
    QFETCH(double, h);

    const BayesSample sample{zX, zY, r, n, h > 0 ? h : 1.0 / static_cast<double>(n)};
    const BayesDifference coarse = ComputeBayesDifference(sample, level, prior);
    const BayesDifference fine = ComputeBayesDifference(sample, level, prior, {2});
    QCOMPARE(coarse.status, BayesStatus::Computed);
    QCOMPARE(fine.status, BayesStatus::Computed);
    auto near = [](double a, double b, double tolerance) {
        return std::fabs(a - b) <= tolerance ? QString() : QString("%1 against %2").arg(a, 0, 'g', 12).arg(b, 0, 'g', 12);
    };
    QString d;
    QVERIFY2((d = near(coarse.pOneTailed, fine.pOneTailed, 1e-8)).isEmpty(), qPrintable("p: " + d));
    QVERIFY2((d = near(coarse.zDccLower, fine.zDccLower, 1e-4)).isEmpty(), qPrintable("z lower: " + d));
    QVERIFY2((d = near(coarse.zDccUpper, fine.zDccUpper, 1e-4)).isEmpty(), qPrintable("z upper: " + d));
    QVERIFY2((d = near(coarse.percentLower, fine.percentLower, 1e-4)).isEmpty(), qPrintable("% lower: " + d));
    QVERIFY2((d = near(coarse.percentUpper, fine.percentUpper, 1e-4)).isEmpty(), qPrintable("% upper: " + d));
}

void TestBayesDifference::refusals_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("r");
    QTest::addColumn<long long>("n");
    QTest::addColumn<double>("level");
    QTest::addColumn<BayesStatus>("status");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("calibrated, n 3") << BayesPrior::Calibrated << 1.0 << 0.5 << 3LL << 0.95
                                     << BayesStatus::TooFewControls;
    QTest::newRow("calibrated, n 4") << BayesPrior::Calibrated << 1.0 << 0.5 << 4LL << 0.95 << BayesStatus::Computed;
    QTest::newRow("standard, n 3") << BayesPrior::Standard << 1.0 << 0.5 << 3LL << 0.95 << BayesStatus::Computed;
    QTest::newRow("standard, n 2") << BayesPrior::Standard << 1.0 << 0.5 << 2LL << 0.95 << BayesStatus::Invalid;
    QTest::newRow("r 1") << BayesPrior::Standard << 1.0 << 1.0 << 10LL << 0.95 << BayesStatus::Invalid;
    QTest::newRow("r -1") << BayesPrior::Calibrated << 1.0 << -1.0 << 10LL << 0.95 << BayesStatus::Invalid;
    QTest::newRow("level 1") << BayesPrior::Standard << 1.0 << 0.5 << 10LL << 1.0 << BayesStatus::Invalid;
    QTest::newRow("level 0") << BayesPrior::Standard << 1.0 << 0.5 << 10LL << 0.0 << BayesStatus::Invalid;
    QTest::newRow("score NaN") << BayesPrior::Standard << nan << 0.5 << 10LL << 0.95 << BayesStatus::Invalid;
    QTest::newRow("score infinite") << BayesPrior::Standard << HUGE_VAL << 0.5 << 10LL << 0.95
                                    << BayesStatus::Invalid;
    // A score ten thousand SDs out would need more nodes than the limit for
    // the stated accuracy: refused, quickly, not answered less accurately.
    QTest::newRow("score 1e4 SDs out") << BayesPrior::Calibrated << -1e4 << 0.95 << 4LL << 0.95
                                       << BayesStatus::BeyondRange;
    QTest::newRow("score 1e300 SDs out") << BayesPrior::Standard << 1e300 << 0.5 << 1000000LL << 0.95
                                         << BayesStatus::BeyondRange;
}

void TestBayesDifference::refusals()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, r);
    QFETCH(long long, n);
    QFETCH(double, level);
    QFETCH(BayesStatus, status);
    QCOMPARE(ComputeBayesDifference(zX, -0.5, r, n, level, prior).status, status);
}

// The conditional sample's own refusals: h must be positive and finite, and
// N = n - k decides as n does without covariates.
void TestBayesDifference::sampleRefusals_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<long long>("dfBase");
    QTest::addColumn<double>("h");
    QTest::addColumn<BayesStatus>("status");

    QTest::newRow("h 0") << BayesPrior::Standard << 10LL << 0.0 << BayesStatus::Invalid;
    QTest::newRow("h negative") << BayesPrior::Standard << 10LL << -0.1 << BayesStatus::Invalid;
    QTest::newRow("h NaN") << BayesPrior::Standard << 10LL << std::numeric_limits<double>::quiet_NaN()
                           << BayesStatus::Invalid;
    QTest::newRow("h infinite") << BayesPrior::Calibrated << 10LL << HUGE_VAL << BayesStatus::Invalid;
    QTest::newRow("N 2, standard") << BayesPrior::Standard << 2LL << 0.7 << BayesStatus::Invalid;
    QTest::newRow("N 3, standard") << BayesPrior::Standard << 3LL << 0.7 << BayesStatus::Computed;
    QTest::newRow("N 3, calibrated") << BayesPrior::Calibrated << 3LL << 0.7 << BayesStatus::TooFewControls;
    QTest::newRow("N 4, calibrated") << BayesPrior::Calibrated << 4LL << 0.7 << BayesStatus::Computed;
}

void TestBayesDifference::sampleRefusals()
{
    QFETCH(BayesPrior, prior);
    QFETCH(long long, dfBase);
    QFETCH(double, h);
    QFETCH(BayesStatus, status);
    QCOMPARE(ComputeBayesDifference(BayesSample{-1.5, 0.5, 0.3, dfBase, h}, 0.95, prior).status, status);
}

// A case exactly at its predicted scores: z*'s mean given Sigma is 0 for
// every Sigma, so z* ~ N(0, h) whatever the prior, N and r: the p is a half
// and the interval +-1.959963985 sqrt(h), in closed form.
void TestBayesDifference::caseAtPrediction_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<long long>("dfBase");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("h");

    QTest::newRow("N 3, standard, h 1/3") << BayesPrior::Standard << 3LL << 0.99 << 1.0 / 3;
    QTest::newRow("N 4, calibrated, h 2") << BayesPrior::Calibrated << 4LL << -0.95 << 2.0;
    QTest::newRow("N 20, calibrated, h 0.1") << BayesPrior::Calibrated << 20LL << 0.0 << 0.1;
    QTest::newRow("N 1e6, standard, h 1e-6") << BayesPrior::Standard << 1000000LL << 0.5 << 1e-6;
}

void TestBayesDifference::caseAtPrediction()
{
    QFETCH(BayesPrior, prior);
    QFETCH(long long, dfBase);
    QFETCH(double, r);
    QFETCH(double, h);
    const BayesDifference b = ComputeBayesDifference(BayesSample{0, 0, r, dfBase, h}, 0.95, prior);
    QCOMPARE(b.status, BayesStatus::Computed);
    const double bound = 1.959963984540054 * std::sqrt(h);
    QVERIFY2(std::fabs(b.pOneTailed - 0.5) <= 1e-6, qPrintable(QString::number(b.pOneTailed, 'g', 12)));
    QVERIFY2(std::fabs(b.zDccLower + bound) <= 1e-4, qPrintable(QString::number(b.zDccLower, 'g', 12)));
    QVERIFY2(std::fabs(b.zDccUpper - bound) <= 1e-4, qPrintable(QString::number(b.zDccUpper, 'g', 12)));
}

// Swapping the tasks turns the difference's sign: the p and the percentage
// stay, the effect size's interval is mirrored and the percentage's bounds
// stay (the p is taken in the direction of the difference either way).
void TestBayesDifference::swappedTasksMirror_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("r");
    QTest::addColumn<long long>("n");

    QTest::newRow("example, standard") << BayesPrior::Standard << ExampleZx << ExampleZy << ExampleR << 28LL;
    QTest::newRow("example, calibrated") << BayesPrior::Calibrated << ExampleZx << ExampleZy << ExampleR << 28LL;
    QTest::newRow("n 6, r -0.3") << BayesPrior::Calibrated << 2.0 << -1.0 << -0.3 << 6LL;
}

void TestBayesDifference::swappedTasksMirror()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, r);
    QFETCH(long long, n);

    const BayesDifference a = ComputeBayesDifference(zX, zY, r, n, 0.95, prior);
    const BayesDifference b = ComputeBayesDifference(zY, zX, r, n, 0.95, prior);
    // The grid is laid out around the first task, so the two sides agree to
    // the rule's accuracy (twice it: one error each), not to the bit.
    QVERIFY(std::fabs(a.pOneTailed - b.pOneTailed) < 2e-8);
    QVERIFY(std::fabs(a.zDccLower + b.zDccUpper) < 2e-4);
    QVERIFY(std::fabs(a.zDccUpper + b.zDccLower) < 2e-4);
    QVERIFY(std::fabs(a.percentLower - b.percentLower) < 2e-4);
    QVERIFY(std::fabs(a.percentUpper - b.percentUpper) < 2e-4);
}

// Few and very many controls, r near +-0.95, scores 8 SDs out: every figure
// finite, the p in [0, 1], the bounds ordered and in range.
void TestBayesDifference::extremeInputsStayInRange_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("r");
    QTest::addColumn<long long>("n");

    for (BayesPrior prior : {BayesPrior::Standard, BayesPrior::Calibrated}) {
        const char* name = prior == BayesPrior::Standard ? "standard" : "calibrated";
        for (long long n : {4LL, 1000000LL}) {
            for (double r : {-0.95, 0.95}) {
                for (auto [zX, zY] : {std::pair{-8.0, 8.0}, std::pair{8.0, -8.0}, std::pair{-8.0, -8.0},
                                      std::pair{8.0, 0.0}}) {
                    QTest::addRow("%s n %lld r %g scores %g %g", name, n, r, zX, zY) << prior << zX << zY << r << n;
                }
            }
        }
    }
}

void TestBayesDifference::extremeInputsStayInRange()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, r);
    QFETCH(long long, n);

    const BayesDifference b = ComputeBayesDifference(zX, zY, r, n, 0.95, prior);
    QCOMPARE(b.status, BayesStatus::Computed);
    for (double v : {b.pOneTailed, b.pTwoTailed, b.percent, b.percentLower, b.percentUpper, b.zDccLower, b.zDccUpper})
        QVERIFY(std::isfinite(v));
    // At most a half, up to the rule's accuracy (equal scores give a half).
    QVERIFY(b.pOneTailed >= 0 && b.pOneTailed <= 0.5 + 1e-6);
    QVERIFY(b.pTwoTailed >= 0 && b.pTwoTailed <= 1);
    QVERIFY(b.zDccLower <= b.zDccUpper);
    QVERIFY(b.percentLower >= 0 && b.percentLower <= b.percentUpper && b.percentUpper <= 100);
}

QTEST_APPLESS_MAIN(TestBayesDifference)
#include "tst_bayes_difference.moc"
