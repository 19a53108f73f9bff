// The sample-size search against an exhaustive scan: for each scenario the
// powers at every n from 3 to MaxN are computed one by one, and for targets
// taken from those powers (the power at n itself, the next double above it,
// a hair below and above) and about the limit, the search's answer must be
// the first n of the scan whose power reaches the target, or none when no n
// does. The scenarios cover the shapes the search has to handle: powers that
// rise to their limit, a fixed case below the critical value that rises and
// falls, a test without effect whose size falls towards alpha, effects of
// one sign whose power dips, and both rules of the difference test.

#include <QtTest>

#include <cmath>
#include <vector>

#include "planning/power.h"
#include "planning/sample_size_search.h"
#include "power_scenarios.h"

Q_DECLARE_METATYPE(stats::PowerScenario)

namespace {

using stats::CaseModel;
using stats::PowerScenario;
using power_test::Deficit;
using power_test::Difference;

constexpr int MaxN = 600;

} // namespace

class TestSampleSize : public QObject {
    Q_OBJECT

private slots:
    void searchMatchesScan_data();
    void searchMatchesScan();
    void searchesAreShort();
};

void TestSampleSize::searchMatchesScan_data()
{
    QTest::addColumn<PowerScenario>("scenario");
    for (const CaseModel model : {CaseModel::Random, CaseModel::Fixed}) {
        const QByteArray m = model == CaseModel::Fixed ? "fixed" : "random";
        QTest::newRow("deficit -2 " + m) << Deficit(-2, 0.05, 1, model);
        QTest::newRow("deficit -1.6 two-tailed " + m) << Deficit(-1.6, 0.05, 2, model);
        QTest::newRow("deficit 1.7 " + m) << Deficit(1.7, 0.05, 1, model);
        QTest::newRow("difference -2 0 r 0.6 " + m) << Difference(-2, 0, 0.6, 0.05, 2, model);
        QTest::newRow("difference -2 -0.5 r 0.5 " + m) << Difference(-2, -0.5, 0.5, 0.05, 2, model);
        QTest::newRow("difference -3 -1 r 0.5 " + m) << Difference(-3, -1, 0.5, 0.05, 2, model);
        QTest::newRow("difference no effect " + m) << Difference(0, 0, 0.5, 0.05, 2, model);
        QTest::newRow("difference -8 -7 r 0.95 " + m) << Difference(-8, -7, 0.95, 0.05, 1, model);
        QTest::newRow("difference 1 -3 r -0.95 " + m) << Difference(1, -3, -0.95, 0.05, 2, model);
        QTest::newRow("difference -0.5 -0.2 r 0 " + m) << Difference(-0.5, -0.2, 0, 0.05, 2, model);
    }
    // near the critical value: the power peaks late, or rises slowly to 1
    QTest::newRow("difference -3 -1.1 fixed") << Difference(-3, -1.1, 0.5, 0.05, 2, CaseModel::Fixed);
    QTest::newRow("difference -3 -0.95 fixed") << Difference(-3, -0.95, 0.5, 0.05, 2, CaseModel::Fixed);
}

void TestSampleSize::searchMatchesScan()
{
    QFETCH(PowerScenario, scenario);
    std::vector<double> power(MaxN + 1, 0);
    double highest = 0;
    for (int n = 3; n <= MaxN; ++n) {
        power[n] = stats::Power(scenario, n);
        highest = std::max(highest, power[n]);
    }
    const double limit = stats::PowerLimit(scenario);
    std::vector<double> targets{limit, limit - 1e-3, limit + 1e-3, limit - 1e-6, limit + 1e-6, 0.3, 0.5, 0.8, 0.9, 0.99};
    for (const int n : {3, 4, 5, 7, 8, 12, 20, 21, 22, 30, 45, 46, 60, 100, 101, 200, 201, 500, MaxN - 1, MaxN}) {
        targets.push_back(power[n]);
        targets.push_back(std::nextafter(power[n], 2.0));
        targets.push_back(power[n] - 1e-9);
        targets.push_back(power[n] + 1e-9);
    }
    for (const double target : targets) {
        if (!(target > 0 && target < 1))
            continue;
        int scanned = 0;
        for (int n = 3; n <= MaxN && scanned == 0; ++n)
            if (power[n] >= target)
                scanned = n;
        const stats::SampleSizeResult found = stats::SampleSize(scenario, target, MaxN);
        const int searched = found.found ? found.n : 0;
        if (searched == scanned)
            continue;
        // Where the powers lie within a few units of their last bit of the
        // target (a test's size at alpha, a fixed case's power at 1), the
        // computed powers wobble by that much and the first n is not defined
        // more closely: the search may then pick another n of that plateau.
        const double reached = searched ? power[searched] : highest;
        QVERIFY2(std::fabs(reached - target) <= 1e-15 && (!scanned || std::fabs(power[scanned] - target) <= 1e-15),
                 qPrintable(QStringLiteral("target %1: search %2, scan %3")
                                .arg(target, 0, 'g', 17)
                                .arg(searched)
                                .arg(scanned)));
    }
}

void TestSampleSize::searchesAreShort()
{
    // Beyond ScanLimit the search takes a few dozen powers, not one per n
    // (counted, not timed): the target just above the limit that once
    // scanned every n to 100,000, and a fixed case reaching 0.99 at n = 20,128.
    using namespace stats::power_detail;
    const PowerScenario nearLimit = Difference(-2, 0, 0.6, 0.05, 2, CaseModel::Random);
    const PowerScenario fixed = Difference(-3, -1, 0.5, 0.05, 2, CaseModel::Fixed);
    for (const auto& [scenario, target] : {std::pair{nearLimit, 0.61}, std::pair{fixed, 0.99}}) {
        PowerAtN power(scenario);
        const int low = ScanLimit + 1;
        int evaluations = 0;
        if (power(stats::MaxSampleSize) >= target) {
            const int n = FirstReaching(power, low, stats::MaxSampleSize, target);
            QVERIFY(power(n) >= target && power(n - 1) < target);
            evaluations = power.Evaluations() - 2;
        } else {
            const int peak = HighestPower(power, low, stats::MaxSampleSize);
            QVERIFY(power(peak) < target);
            evaluations = power.Evaluations();
        }
        QVERIFY2(evaluations <= 40, qPrintable(QString::number(evaluations)));
    }
    const stats::SampleSizeResult found = stats::SampleSize(fixed, 0.99);
    QVERIFY(found.found);
    QCOMPARE(found.n, 20128);
}

QTEST_APPLESS_MAIN(TestSampleSize)
#include "tst_sample_size.moc"
