// The pictures' geometry: the controls' ellipses hold the fractions they are
// drawn for (the quadratic form on every point, and a seeded simulation of
// the bivariate normal), the deficit cut-offs are where the modified t test
// turns significant (the estimates library's own p at the cut-off), and the
// axes' range and ticks hold what is drawn.

#include <QTest>

#include <cmath>
#include <random>

#include "analysis/plane_geometry.h"
#include "estimates/estimates.h"

class TestPlaneGeometry : public QObject {
    Q_OBJECT

private slots:
    void ellipses_data();
    void ellipses();
    void cutOffs_data();
    void cutOffs();
    void rangeHoldsThePatient();
    void distribution();
    void ticks_data();
    void ticks();
};

void TestPlaneGeometry::ellipses_data()
{
    QTest::addColumn<double>("r");
    QTest::newRow("r 0") << 0.0;
    QTest::newRow("r 0.6") << 0.6;
    QTest::newRow("r -0.5") << -0.5;
    QTest::newRow("r 0.95") << 0.95;
}

void TestPlaneGeometry::ellipses()
{
    QFETCH(double, r);
    const analysis::PlaneGeometry plane = analysis::ComputePlane(0, 0, r, 20, 0.05, false, false);
    QCOMPARE(plane.contours.size(), std::size_t(3));
    std::mt19937_64 random(20261218);
    std::normal_distribution<double> normal;
    const int draws = 40000;
    for (const analysis::PlaneContour& contour : plane.contours) {
        const double c2 = -2 * std::log(1 - contour.fraction);
        QCOMPARE(contour.points.front().x, contour.points.back().x);
        for (const analysis::PlanePoint& p : contour.points) {
            const double form = (p.x * p.x - 2 * r * p.x * p.y + p.y * p.y) / (1 - r * r);
            QVERIFY(std::fabs(form - c2) < 1e-9 * c2);
        }
        // Draws of the controls' population: z_Y = r z_X + sqrt(1 - r^2) e.
        int inside = 0;
        for (int k = 0; k < draws; ++k) {
            const double x = normal(random);
            const double y = r * x + std::sqrt(1 - r * r) * normal(random);
            inside += (x * x - 2 * r * x * y + y * y) / (1 - r * r) <= c2;
        }
        const double q = contour.fraction;
        const double se = std::sqrt(q * (1 - q) / draws);
        QVERIFY2(std::fabs(double(inside) / draws - q) < 4 * se, qPrintable(QString::number(double(inside) / draws)));
    }
}

void TestPlaneGeometry::cutOffs_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("alpha");
    QTest::newRow("n 5, 0.05") << 5 << 0.05;
    QTest::newRow("n 28, 0.05") << 28 << 0.05;
    QTest::newRow("n 28, 0.01") << 28 << 0.01;
    QTest::newRow("n 400, 0.1") << 400 << 0.1;
}

void TestPlaneGeometry::cutOffs()
{
    QFETCH(int, n);
    QFETCH(double, alpha);
    for (const bool higher : {false, true}) {
        const double cut = analysis::DeficitCutOff(n, alpha, higher);
        QVERIFY(higher ? cut > 0 : cut < 0);
        // At the cut-off the modified t test's one-tailed p is alpha.
        const stats::TaskEstimates at = stats::EstimateTask(cut, n, 0.95);
        QVERIFY2(std::fabs(at.pOneTailed - alpha) < 1e-9, qPrintable(QString::number(at.pOneTailed, 'g', 15)));
    }
}

void TestPlaneGeometry::rangeHoldsThePatient()
{
    const analysis::PlaneGeometry plane = analysis::ComputePlane(-6.3, 1.2, 0.6, 28, 0.05, false, true);
    QCOMPARE(plane.low, std::floor(plane.low));
    QCOMPARE(plane.high, std::ceil(plane.high));
    QVERIFY(plane.low < -6.3 && plane.high > 3.03);
    for (const auto& contour : plane.contours)
        for (const auto& p : contour.points)
            QVERIFY(p.x > plane.low && p.x < plane.high && p.y > plane.low && p.y < plane.high);
    QVERIFY(plane.cutY > 0 && plane.cutY < plane.high);
}

void TestPlaneGeometry::distribution()
{
    const analysis::DistributionGeometry d = analysis::ComputeDistribution(100, 15, 40, -4.6, -3.1);
    QVERIFY(d.low < 40 - 3 && d.high >= 100 + 3.5 * 15);
    QCOMPARE(d.intervalLow, 100 - 4.6 * 15);
    QCOMPARE(d.intervalHigh, 100 - 3.1 * 15);
    QVERIFY(d.low < d.intervalLow);
    // The curve is the normal density: its top at the mean, 1 / (sd sqrt(2 pi)).
    double top = 0;
    for (const auto& p : d.curve)
        top = std::max(top, p.y);
    QVERIFY(std::fabs(top - 1 / (15 * std::sqrt(2 * M_PI))) < 1e-4 * top);
}

void TestPlaneGeometry::ticks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("z axis") << -4.0 << 4.0 << 8 << QList<double>{-4, -3, -2, -1, 0, 1, 2, 3, 4};
    QTest::newRow("scores") << 47.5 << 152.5 << 7 << QList<double>{60, 80, 100, 120, 140};
    QTest::newRow("small") << 0.0 << 1.0 << 5 << QList<double>{0, 0.2, 0.4, 0.6000000000000001, 0.8, 1};
}

void TestPlaneGeometry::ticks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, wanted);
    QFETCH(QList<double>, expected);
    const std::vector<double> ticks = analysis::AxisTicks(low, high, wanted);
    QCOMPARE(QList<double>(ticks.begin(), ticks.end()), expected);
}

QTEST_GUILESS_MAIN(TestPlaneGeometry)
#include "tst_plane_geometry.moc"
