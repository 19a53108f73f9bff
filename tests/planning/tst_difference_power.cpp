// The difference test's power by quadrature: rules twice as large agree, and
// a seeded simulation of the worksheet's own test (controls drawn one by
// one, the case drawn, ComputeDiscrepancy's p compared with alpha) agrees
// within four standard errors. The simulation knows nothing of the
// quadrature's reduction.

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <random>

#include "stats/discrepancy.h"
#include "planning/difference_power.h"
#include "planning/power.h"
#include "power_scenarios.h"

Q_DECLARE_METATYPE(stats::CaseModel)

namespace {

using stats::CaseModel;
using stats::PowerScenario;

using power_test::Difference;

// Standard normals by Box-Muller over a 64-bit Mersenne Twister: the same
// sequence on every platform.
class Normals {
public:
    explicit Normals(std::uint64_t seed) : engine_(seed) {}
    double Next()
    {
        if (spare_) {
            spare_ = false;
            return second_;
        }
        const double u1 = (static_cast<double>(engine_() >> 11) + 0.5) * 0x1p-53;
        const double u2 = static_cast<double>(engine_() >> 11) * 0x1p-53;
        const double radius = std::sqrt(-2 * std::log(u1));
        second_ = radius * std::sin(6.283185307179586 * u2);
        spare_ = true;
        return radius * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937_64 engine_;
    bool spare_ = false;
    double second_ = 0;
};

constexpr int SimulatedStudies = 1000000;

// The share of simulated studies in which the worksheet's test rejects.
double SimulatedPower(const PowerScenario& s, int n, int studies, std::uint64_t seed)
{
    Normals normal(seed);
    const double root = std::sqrt(1 - s.rho * s.rho);
    const bool upper = s.effectX - s.effectY > 0;
    long long rejections = 0;
    for (int study = 0; study < studies; ++study) {
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int i = 0; i < n; ++i) {
            const double z1 = normal.Next();
            const double x = z1;
            const double y = s.rho * z1 + root * normal.Next();
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        const double mx = sx / n, my = sy / n;
        const double vx = (sxx - n * mx * mx) / (n - 1);
        const double vy = (syy - n * my * my) / (n - 1);
        const double cxy = (sxy - n * mx * my) / (n - 1);
        double px = s.effectX, py = s.effectY;
        if (s.model == CaseModel::Random) {
            const double z1 = normal.Next();
            px += z1;
            py += s.rho * z1 + root * normal.Next();
        }
        stats::DiscrepancyInputs in;
        in.controlMeanX = mx;
        in.controlSdX = std::sqrt(vx);
        in.controlMeanY = my;
        in.controlSdY = std::sqrt(vy);
        in.correlation = cxy / std::sqrt(vx * vy);
        in.sampleSize = n;
        in.patientScoreX = px;
        in.patientScoreY = py;
        const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(in);
        bool reject;
        if (s.tails == 2)
            reject = r.pTwoTailed < s.alpha;
        else
            reject = r.pOneTailed < s.alpha && ((r.zX - r.zY > 0) == upper);
        rejections += reject;
    }
    return static_cast<double>(rejections) / studies;
}

} // namespace

class TestDifferencePower : public QObject {
    Q_OBJECT

private slots:
    void finerRulesAgree_data();
    void finerRulesAgree();
    void simulationAgrees_data();
    void simulationAgrees();
    void productRuleWhereWallsAreClear_data();
    void productRuleWhereWallsAreClear();
    void productRuleFailsNearAWall();
};

void TestDifferencePower::finerRulesAgree_data()
{
    QTest::addColumn<double>("d1");
    QTest::addColumn<double>("d2");
    QTest::addColumn<double>("rho");
    QTest::addColumn<int>("n");
    QTest::addColumn<CaseModel>("model");
    int row = 0;
    for (const int n : {3, 4, 6, 9, 12, 13, 20, 41, 45, 46, 200, 2001, 100000})
        for (const double rho : {-0.95, 0.0, 0.5, 0.95})
            for (const auto& [d1, d2] : {std::pair{-2.0, -0.5}, std::pair{-8.0, 0.0}, std::pair{1.0, -3.0},
                                         std::pair{-8.0, -7.0}, std::pair{3.0, 2.5}})
                for (const CaseModel model : {CaseModel::Random, CaseModel::Fixed}) {
                    QTest::addRow("%d_n%d_rho%g_d%g_%g_%s", row++, n, rho, d1, d2,
                                  model == CaseModel::Fixed ? "fixed" : "random")
                        << d1 << d2 << rho << n << model;
                }
    // fixed cases whose walls lie near the covariance's centre at large n,
    // where phi's rule needs its nodes close to the centre (48 nodes over
    // all of [0, pi] left 9e-7)
    QTest::newRow("wall -3_-1 n20000") << -3.0 << -1.0 << 0.5 << 20000 << CaseModel::Fixed;
    QTest::newRow("wall -3_-1 n5000") << -3.0 << -1.0 << 0.5 << 5000 << CaseModel::Fixed;
    QTest::newRow("wall -1_-0.5 n2001") << -1.0 << -0.5 << 0.95 << 2001 << CaseModel::Fixed;
}

void TestDifferencePower::finerRulesAgree()
{
    QFETCH(double, d1);
    QFETCH(double, d2);
    QFETCH(double, rho);
    QFETCH(int, n);
    QFETCH(CaseModel, model);
    const PowerScenario s = Difference(d1, d2, rho, 0.05, n % 2 ? 1 : 2, model);
    using namespace stats::power_detail;
    const DifferenceRule rule = ChooseDifferenceRule(s, n);
    const int size = DifferenceRuleSize(s, n, rule);
    const double power = stats::DifferencePower(s, n);
    const double finer = DifferencePowerBy(s, n, rule, 2 * size, true);
    QVERIFY2(std::fabs(power - finer) <= 1e-7,
             qPrintable(QStringLiteral("%1 against %2").arg(power, 0, 'g', 12).arg(finer, 0, 'g', 12)));
}

void TestDifferencePower::simulationAgrees_data()
{
    QTest::addColumn<double>("d1");
    QTest::addColumn<double>("d2");
    QTest::addColumn<double>("rho");
    QTest::addColumn<int>("n");
    QTest::addColumn<CaseModel>("model");
    QTest::addColumn<int>("tails");
    QTest::newRow("worked random") << -2.0 << -0.5 << 0.5 << 10 << CaseModel::Random << 2;
    QTest::newRow("worked fixed") << -2.0 << -0.5 << 0.5 << 10 << CaseModel::Fixed << 2;
    QTest::newRow("no effect n 4") << 0.0 << 0.0 << 0.5 << 4 << CaseModel::Random << 2;
    QTest::newRow("one-tailed rho 0.9") << -3.0 << 0.0 << 0.9 << 5 << CaseModel::Random << 1;
    QTest::newRow("upper side, negative rho") << 1.0 << -1.0 << -0.5 << 12 << CaseModel::Fixed << 1;
    QTest::newRow("n 3") << -2.0 << 0.0 << 0.3 << 3 << CaseModel::Random << 2;
    // near-equal effects of one sign: the power given the covariance dips
    QTest::newRow("dip fixed n 13") << -8.0 << -7.0 << 0.95 << 13 << CaseModel::Fixed << 1;
    QTest::newRow("dip random n 40") << 3.0 << 2.5 << 0.95 << 40 << CaseModel::Random << 2;
    QTest::newRow("dip fixed n 100") << -8.0 << -7.0 << 0.95 << 100 << CaseModel::Fixed << 2;
}

void TestDifferencePower::simulationAgrees()
{
    QFETCH(double, d1);
    QFETCH(double, d2);
    QFETCH(double, rho);
    QFETCH(int, n);
    QFETCH(CaseModel, model);
    QFETCH(int, tails);
    const PowerScenario s = Difference(d1, d2, rho, 0.05, tails, model);
    // A million studies: a standard error of at most 5e-4, so four of them
    // catch an error of the quadrature above 2e-3 (the seeded simulation
    // checks the reduction, the finer rules the last digits).
    const int studies = SimulatedStudies;
    const double power = stats::DifferencePower(s, n);
    const double simulated = SimulatedPower(s, n, studies, 20261215u + static_cast<std::uint64_t>(n));
    const double standardError = std::sqrt(power * (1 - power) / studies);
    QVERIFY2(std::fabs(simulated - power) <= 4 * standardError,
             qPrintable(QStringLiteral("quadrature %1, simulation %2, standard error %3")
                            .arg(power)
                            .arg(simulated)
                            .arg(standardError)));
}

void TestDifferencePower::productRuleWhereWallsAreClear_data()
{
    // A fixed case whose effects share a sign, above SmallLimit: the rule
    // chosen, and the product rule against the small-sample rule (the same
    // power in other coordinates, adaptive in lambda) refined.
    QTest::addColumn<double>("d1");
    QTest::addColumn<double>("d2");
    QTest::addColumn<double>("rho");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("tails");
    int row = 0;
    for (const int n : {46, 150, 1000, 30000})
        for (const double rho : {-0.5, 0.3, 0.95})
            for (const auto& [d1, d2] : {std::pair{-8.0, -7.0}, std::pair{-2.0, -0.5}, std::pair{-1.0, -0.5},
                                         std::pair{3.0, 1.0}, std::pair{-4.0, -4.0}})
                for (const int tails : {1, 2})
                    QTest::addRow("%d_n%d_rho%g_d%g_%g_tails%d", row++, n, rho, d1, d2, tails)
                        << d1 << d2 << rho << n << tails;
}

void TestDifferencePower::productRuleWhereWallsAreClear()
{
    using namespace stats::power_detail;
    QFETCH(double, d1);
    QFETCH(double, d2);
    QFETCH(double, rho);
    QFETCH(int, n);
    QFETCH(int, tails);
    const PowerScenario s = Difference(d1, d2, rho, 0.05, tails, CaseModel::Fixed);
    const double distance = FixedWallDistance(s, n, GivenCovariance::For(s, n));
    const DifferenceRule rule = ChooseDifferenceRule(s, n);
    QCOMPARE(rule == DifferenceRule::Product, distance >= WallClearance);
    if (rule != DifferenceRule::Product)
        return;  // a wall near the centre: the small-sample rule, checked in finerRulesAgree
    const double product = stats::DifferencePower(s, n);
    const double smallSample = DifferencePowerBy(s, n, DifferenceRule::SmallSample, 0, true);
    QVERIFY2(std::fabs(product - smallSample) <= 1e-7,
             qPrintable(QStringLiteral("distance %1: %2 against %3")
                            .arg(distance)
                            .arg(product, 0, 'g', 12)
                            .arg(smallSample, 0, 'g', 12)));
}

void TestDifferencePower::productRuleFailsNearAWall()
{
    // Why the criterion is there: with a wall 3.6 spreads from the centre the
    // product rule and the same rule twice as large differ by about 2e-6.
    using namespace stats::power_detail;
    const PowerScenario s = Difference(-8, -7, 0.95, 0.05, 1, CaseModel::Fixed);
    const int n = 500;
    QVERIFY(FixedWallDistance(s, n, GivenCovariance::For(s, n)) < WallClearance);
    QCOMPARE(ChooseDifferenceRule(s, n), DifferenceRule::SmallSample);
    const int size = DifferenceRuleSize(s, n, DifferenceRule::Product);
    const double product = DifferencePowerBy(s, n, DifferenceRule::Product, size);
    const double twice = DifferencePowerBy(s, n, DifferenceRule::Product, 2 * size);
    QVERIFY(std::fabs(product - twice) > 1e-6);
}

QTEST_APPLESS_MAIN(TestDifferencePower)
#include "tst_difference_power.moc"
