// The t distribution function: published values, exact points, and agreement
// with an independent implementation (Boost.Math) over a grid of df and t.

#include <QTest>

#include <cmath>
#include <limits>

#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "stats/student_t.h"

namespace {

constexpr long double twoOverPiNineDecimals = 0.636619772L;

// The exact distribution function with the odd series scaled by the
// nine-decimal constant instead of 2/pi, as StudentTCdf does it: for odd df
// the result is 1/2 + (P - 1/2) * K * pi/2, P being the exact value.
long double Reference(int df, double t)
{
    const boost::math::students_t_distribution<long double> distribution(df);
    const long double p = boost::math::cdf(distribution, static_cast<long double>(t));
    if (df % 2 == 0)
        return p;
    return 0.5L + (p - 0.5L) * twoOverPiNineDecimals * boost::math::constants::half_pi<long double>();
}

} // namespace

class TestStudentT : public QObject {
    Q_OBJECT

private slots:
    void publishedValues_data();
    void publishedValues();
    void zeroGivesHalf_data();
    void zeroGivesHalf();
    void veryLargeT_data();
    void veryLargeT();
    void agreesWithBoost_data();
    void agreesWithBoost();
};

void TestStudentT::publishedValues_data()
{
    QTest::addColumn<int>("df");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("expected");

    QTest::newRow("df 1, nine-decimal 2/pi") << 1 << 1.0 << 0.7499999998556511;
    QTest::newRow("df 2, single term") << 2 << 1.0 << 0.788675134594813;
    QTest::newRow("df 3, no loop step") << 3 << 1.0 << 0.804498890346;
    QTest::newRow("df 4 even, exact") << 4 << 2.0 << 0.941941738242;
    QTest::newRow("df 19 odd") << 19 << 2.0 << 0.969998981536;
    QTest::newRow("df 5 negative t") << 5 << -2.0 << 0.050969739674;
}

void TestStudentT::publishedValues()
{
    QFETCH(int, df);
    QFETCH(double, t);
    QFETCH(double, expected);
    const double p = stats::StudentTCdf(df, t);
    QVERIFY2(std::fabs(p - expected) <= 1e-12, qPrintable(QString::number(p, 'g', 17)));
}

void TestStudentT::zeroGivesHalf_data()
{
    QTest::addColumn<int>("df");
    for (const int df : {1, 2, 3, 4, 19, 20, 1000, 1001})
        QTest::addRow("df %d", df) << df;
}

void TestStudentT::zeroGivesHalf()
{
    QFETCH(int, df);
    QCOMPARE(stats::StudentTCdf(df, 0.0), 0.5);
    QCOMPARE(stats::StudentTCdf(df, -0.0), 0.5);
}

void TestStudentT::veryLargeT_data()
{
    QTest::addColumn<int>("df");
    QTest::addColumn<double>("t");
    for (const int df : {1, 2, 5, 10, 19, 100, 101})
        for (const double t : {1e20, 1e300, std::numeric_limits<double>::max()})
            QTest::addRow("df %d t %g", df, t) << df << t;
}

// theta becomes the double nearest pi/2: even df reach exactly 1, odd df stop
// short of it because of the nine-decimal constant.
void TestStudentT::veryLargeT()
{
    QFETCH(int, df);
    QFETCH(double, t);
    const double p = stats::StudentTCdf(df, t);
    if (df % 2 == 0) {
        QCOMPARE(p, 1.0);
    } else {
        QVERIFY(p < 1.0);
        QVERIFY2(std::fabs(p - 0.9999999997113) <= 1e-12, qPrintable(QString::number(p, 'g', 17)));
    }
}

void TestStudentT::agreesWithBoost_data()
{
    QTest::addColumn<int>("df");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("tolerance");

    // Boost loses accuracy for |t| well below 0.1 (its result sits near 1/2
    // through a cancellation), so the grid starts there.
    const int dfs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 19, 20, 49, 50, 99, 100,
                       501, 1000, 1001, 2999, 3000, 5000, 5001, 999998};
    const double ts[] = {-50, -3, -1, -0.25, 0.1, 0.5, 1, 2, 4, 10, 1e3, 1e10, 1e300};
    for (const int df : dfs) {
        // Half a million rounded terms add up to a few 1e-12 at a six-digit df.
        const double tolerance = df <= 10000 ? 1e-12 : 1e-11;
        for (const double t : ts)
            QTest::addRow("df %d t %g", df, t) << df << t << tolerance;
    }
}

void TestStudentT::agreesWithBoost()
{
    QFETCH(int, df);
    QFETCH(double, t);
    QFETCH(double, tolerance);

    const double p = stats::StudentTCdf(df, t);
    const long double expected = Reference(df, t);
    QVERIFY2(std::fabs(p - expected) <= tolerance,
             qPrintable(QStringLiteral("got %1, expected %2")
                            .arg(p, 0, 'g', 17)
                            .arg(static_cast<double>(expected), 0, 'g', 17)));

    // Symmetry: F(-t) = 1 - F(t) to the last bit of values near 1.
    const double mirrored = stats::StudentTCdf(df, -t);
    QVERIFY2(std::fabs(mirrored - (1 - p)) <= std::numeric_limits<double>::epsilon() / 2,
             qPrintable(QString::number(mirrored - (1 - p), 'g', 3)));
}

QTEST_APPLESS_MAIN(TestStudentT)
#include "tst_student_t.moc"
