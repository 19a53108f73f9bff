// The deficit test's power against an independent evaluation, the published
// values, the limits, the upper envelope, the sample-size search and extreme
// inputs.
//
// The reference for the deficit test's power is written from the model
// itself, not from the noncentral t: given the controls' sample SD s (s^2 =
// chi^2(n-1) / (n-1) in population units), the case's distance from the
// sample mean is normal, N(d, 1 + 1/n) for a random case and N(d, 1/n) for a
// fixed one, so the rejection probability given s is a normal tail; its
// expectation over the chi density of sqrt(n-1) s is integrated by adaptive
// Gauss-Kronrod, summed in long double.

#include <QtTest>

#include <cmath>
#include <vector>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include "numerics/adaptive_kronrod.h"
#include "planning/power.h"
#include "planning/power_envelope.h"
#include "power_scenarios.h"

Q_DECLARE_METATYPE(stats::PowerScenario)

namespace {

using Real = long double;
using stats::CaseModel;
using stats::PowerScenario;
using stats::PowerTest;
using power_test::Deficit;
using power_test::Difference;

Real Phi(Real x) { return boost::math::erfc(-x / std::sqrt(Real(2))) / 2; }

// The deficit test's power, from the model (see the top of the file).
Real ReferenceDeficitPower(Real d, int n, Real alpha, int tails, bool fixed)
{
    const Real m = n - 1;
    const Real p = tails == 2 ? alpha / 2 : alpha;
    const Real c = boost::math::quantile(boost::math::complement(boost::math::students_t_distribution<Real>(m), p));
    const Real caseSd = fixed ? std::sqrt(1 / Real(n)) : std::sqrt(1 + 1 / Real(n));
    const Real scale = std::sqrt((n + Real(1)) / n);
    const Real logNorm = (1 - m / 2) * std::log(Real(2)) - boost::math::lgamma(m / 2);
    auto given = [&](Real w) {  // w = sqrt(m) s ~ chi(m)
        const Real s = w / std::sqrt(m);
        const Real bound = c * s * scale;
        const Real density = std::exp(logNorm + (m - 1) * std::log(w) - w * w / 2);
        const Real lower = Phi((-bound - d) / caseSd);
        const Real upper = Phi((d - bound) / caseSd);
        const Real power = tails == 2 ? lower + upper : (d > 0 ? upper : lower);
        return density * power;
    };
    const Real top = std::sqrt(m) + 14;
    const Real bottom = std::max(Real(0), std::sqrt(m) - 14);
    // in pieces of one unit, each to 1e-15 (the adaptive driver is tested on
    // its own in tests/numerics; the deficit power it checks here comes from
    // Boost's noncentral t, which uses no quadrature)
    Real sum = 0;
    for (Real a = bottom; a < top; a += 1) {
        const double low = static_cast<double>(a), high = static_cast<double>(std::min(a + 1, top));
        sum += numerics::IntegrateAdaptive<Real>([&](double w) { return given(w); }, {low, high},
                                                 [](Real d) { return std::fabs(d); },
                                                 [](Real, double error) { return error <= 1e-15; },
                                                 numerics::KronrodLimits{4096, false})
                   .value;
    }
    return sum;
}

} // namespace

class TestPower : public QObject {
    Q_OBJECT

private slots:
    void deficitAgainstModel_data();
    void deficitAgainstModel();
    void publishedDeficitValues();
    void limitIsApproached_data();
    void limitIsApproached();
    void envelopeBoundsPower_data();
    void envelopeBoundsPower();
    void sampleSizeIsSmallest_data();
    void sampleSizeIsSmallest();
    void unreachableTargetReportsLimit_data();
    void unreachableTargetReportsLimit();
    void extremesStayInRange_data();
    void extremesStayInRange();
};

void TestPower::deficitAgainstModel_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<int>("tails");
    QTest::addColumn<bool>("fixed");
    int row = 0;
    for (const double d : {-8.0, -2.0, -0.5, 0.0, 1.0, 3.0})
        for (const int n : {3, 10, 57, 1000, 100000})
            for (const bool fixed : {false, true}) {
                const int tails = (row % 3 == 0) ? 2 : 1;
                const double alpha = (row % 2 == 0) ? 0.05 : 0.01;
                QTest::addRow("d%g_n%d_%s_%d", d, n, fixed ? "fixed" : "random", row++)
                    << d << n << alpha << tails << fixed;
            }
}

void TestPower::deficitAgainstModel()
{
    QFETCH(double, d);
    QFETCH(int, n);
    QFETCH(double, alpha);
    QFETCH(int, tails);
    QFETCH(bool, fixed);
    const double power = stats::DeficitPower(Deficit(d, alpha, tails, fixed ? CaseModel::Fixed : CaseModel::Random), n);
    const Real reference = ReferenceDeficitPower(d, n, alpha, tails, fixed);
    QVERIFY2(std::fabs(power - reference) <= 1e-9 + 1e-8 * reference,
             qPrintable(QStringLiteral("%1 against %2").arg(power, 0, 'g', 17).arg(double(reference), 0, 'g', 17)));
}

void TestPower::publishedDeficitValues()
{
    // A case at 70 against controls 100 +- 15 (d = -2).
    QCOMPARE(std::round(stats::DeficitPower(Deficit(-2, 0.1, 1, CaseModel::Random), 10) * 1e7) / 1e7, 0.7039033);
    QCOMPARE(std::round(stats::DeficitPower(Deficit(-2, 0.05, 2, CaseModel::Random), 16) * 1e7) / 1e7, 0.4428042);
    // The worksheet's difference test, random and fixed case.
    const PowerScenario random = Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Random);
    const PowerScenario fixed = Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Fixed);
    QVERIFY(std::fabs(stats::DifferencePower(random, 10) - 0.2410) < 5e-5);
    QVERIFY(std::fabs(stats::DifferencePower(fixed, 10) - 0.1191) < 5e-5);
}

void TestPower::limitIsApproached_data()
{
    QTest::addColumn<PowerScenario>("scenario");
    QTest::addColumn<double>("expected");  // from the normal table
    // Phi(2 - 1.6448536) = 0.63876; Phi(2 - 1.959964) + Phi(-3.959964) = 0.516005
    QTest::newRow("deficit random one-tailed") << Deficit(-2, 0.05, 1, CaseModel::Random) << 0.638760;
    QTest::newRow("deficit random two-tailed") << Deficit(2, 0.05, 2, CaseModel::Random) << 0.516005;
    QTest::newRow("deficit fixed below z") << Deficit(-1, 0.05, 1, CaseModel::Fixed) << 0.0;
    QTest::newRow("deficit fixed above z") << Deficit(-2, 0.05, 1, CaseModel::Fixed) << 1.0;
    // e = 1.5 / sqrt(1) = 1.5: Phi(1.5 - 1.959964) + Phi(-3.459964) = 0.32304
    QTest::newRow("difference random") << Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Random) << 0.323041;
    QTest::newRow("difference fixed below z") << Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Fixed) << 0.0;
    QTest::newRow("difference fixed above z") << Difference(-2, 0, 0.6, 0.05, 1, CaseModel::Fixed) << 1.0;
}

void TestPower::limitIsApproached()
{
    QFETCH(PowerScenario, scenario);
    QFETCH(double, expected);
    QVERIFY(std::fabs(stats::PowerLimit(scenario) - expected) < 1e-6);
    // The power at 100,000 controls is within a few thousandths of it.
    QVERIFY(std::fabs(stats::Power(scenario, 100000) - expected) < 5e-3);
}

void TestPower::envelopeBoundsPower_data()
{
    QTest::addColumn<PowerScenario>("scenario");
    QTest::newRow("deficit random") << Deficit(-2, 0.05, 1, CaseModel::Random);
    QTest::newRow("deficit fixed") << Deficit(-1.5, 0.05, 2, CaseModel::Fixed);
    QTest::newRow("difference random") << Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Random);
    QTest::newRow("difference fixed one-tailed") << Difference(-1, 0.5, -0.3, 0.05, 1, CaseModel::Fixed);
    QTest::newRow("difference near rho 1") << Difference(-3, -2.5, 0.95, 0.01, 2, CaseModel::Random);
}

void TestPower::envelopeBoundsPower()
{
    // The bound at n holds for every larger n; checked on a spread of them.
    QFETCH(PowerScenario, scenario);
    for (const int n : {3, 30, 300, 3000, 30000}) {
        const double bound = stats::power_detail::PowerUpperEnvelope(scenario, n);
        for (const int later : {n, 2 * n, 10 * n})
            if (later <= 100000)
                QVERIFY2(stats::Power(scenario, later) <= bound, qPrintable(QStringLiteral("n %1, later %2").arg(n).arg(later)));
    }
    // and it tends to the limit
    QVERIFY(stats::power_detail::PowerUpperEnvelope(scenario, 100000000) - stats::PowerLimit(scenario) < 0.05);
}

void TestPower::sampleSizeIsSmallest_data()
{
    QTest::addColumn<PowerScenario>("scenario");
    QTest::addColumn<double>("target");
    QTest::newRow("deficit 0.6") << Deficit(-2, 0.05, 1, CaseModel::Random) << 0.6;
    QTest::newRow("deficit fixed two-tailed") << Deficit(-2.5, 0.05, 2, CaseModel::Fixed) << 0.8;
    QTest::newRow("difference random") << Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Random) << 0.25;
    QTest::newRow("difference fixed") << Difference(-3, 0, 0.6, 0.05, 2, CaseModel::Fixed) << 0.9;
    // the size of a test without effect exceeds alpha at small n
    QTest::newRow("no effect") << Difference(0, 0, 0.5, 0.05, 2, CaseModel::Random) << 0.0505;
}

void TestPower::sampleSizeIsSmallest()
{
    QFETCH(PowerScenario, scenario);
    QFETCH(double, target);
    const stats::SampleSizeResult found = stats::SampleSize(scenario, target);
    QVERIFY(found.found);
    QVERIFY(found.power >= target);
    QCOMPARE(found.power, stats::Power(scenario, found.n));
    if (found.n > 3)
        QVERIFY(stats::Power(scenario, found.n - 1) < target);
    if (QByteArray(QTest::currentDataTag()) == "deficit 0.6") {
        QCOMPARE(found.n, 24);
        // the rule that stops once a control adds less than half a percent would stop at 15
        QVERIFY(std::fabs(stats::Power(scenario, 15) - 0.578) < 5e-4);
    }
}

void TestPower::unreachableTargetReportsLimit_data()
{
    QTest::addColumn<PowerScenario>("scenario");
    QTest::addColumn<double>("target");
    QTest::newRow("deficit random above limit") << Deficit(-2, 0.05, 1, CaseModel::Random) << 0.7;
    QTest::newRow("deficit fixed below z") << Deficit(-1, 0.05, 1, CaseModel::Fixed) << 0.5;
    QTest::newRow("difference random above limit") << Difference(-2, -0.5, 0.5, 0.05, 2, CaseModel::Random) << 0.6;
}

void TestPower::unreachableTargetReportsLimit()
{
    QFETCH(PowerScenario, scenario);
    QFETCH(double, target);
    const stats::SampleSizeResult found = stats::SampleSize(scenario, target);
    QVERIFY(!found.found);
    QCOMPARE(found.limit, stats::PowerLimit(scenario));
}

void TestPower::extremesStayInRange_data()
{
    QTest::addColumn<PowerScenario>("scenario");
    for (const double d : {-8.0, 8.0})
        for (const double rho : {-0.95, 0.95})
            for (const CaseModel model : {CaseModel::Random, CaseModel::Fixed}) {
                const QByteArray tag = QByteArray::number(d) + "_" + QByteArray::number(rho)
                                       + (model == CaseModel::Fixed ? "_fixed" : "_random");
                QTest::newRow(tag + "_deficit") << Deficit(d, 0.05, 2, model);
                QTest::newRow(tag + "_difference") << Difference(d, -d / 2, rho, 0.001, 1, model);
            }
}

void TestPower::extremesStayInRange()
{
    QFETCH(PowerScenario, scenario);
    for (const int n : {3, 4, 7, 100, 100000}) {
        const double power = stats::Power(scenario, n);
        QVERIFY2(std::isfinite(power) && power >= 0 && power <= 1, qPrintable(QString::number(n)));
    }
    const stats::SampleSizeResult found = stats::SampleSize(scenario, 0.99);
    QVERIFY(std::isfinite(found.limit));
    QVERIFY(!found.found || (found.power >= 0.99 && found.power <= 1));
}

QTEST_APPLESS_MAIN(TestPower)
#include "tst_power.moc"
