// The raw file's summary figures against exact sums. The scores are whole
// multiples of 2^-s, so the test forms n, sum k, sum k^2 and sum k_a k_b
// exactly in 128-bit integers; the exact mean, SD and correlation are then
// quotients and roots of exact integers, taken once each in long double (a
// relative error of a few 2^-64), and the code's doubles must be the doubles
// nearest them (within half an ulp and the reference's own error). Rows that
// would defeat a naive sum: large offsets with a small spread, long
// samples, correlations near +-1 and near 0.

#include <QtTest>

#include <cmath>
#include <random>

#include "normative/sample_moments.h"

namespace {

__extension__ typedef __int128 Int;
__extension__ typedef unsigned __int128 UnsignedInt;
using Real = long double;

Real ToReal(Int v)
{
    const bool negative = v < 0;
    UnsignedInt u = negative ? -static_cast<UnsignedInt>(v) : static_cast<UnsignedInt>(v);
    // Two 64-bit halves: the high one is exact in long double, the low one
    // adds with one rounding.
    const Real high = static_cast<Real>(static_cast<unsigned long long>(u >> 64)) * 0x1p64L;
    const Real value = high + static_cast<Real>(static_cast<unsigned long long>(u));
    return negative ? -value : value;
}

// Half an ulp, and the reference's own few 2^-64: the double nearest.
constexpr double Tolerance = 0.5 + 0x1p-9;

// |got - exact| in units of got's last place.
double Ulps(double got, Real exact)
{
    const double ulp = std::nextafter(std::fabs(got), INFINITY) - std::fabs(got);
    return static_cast<double>(std::fabs(static_cast<Real>(got) - exact) / ulp);
}

struct Sample {
    std::vector<std::vector<long long>> k;  // variables x controls, whole numbers
    int scale = 0;                          // score = k 2^-scale
};

Sample Draw(unsigned seed, int controls, long long offset, long long spread, double correlation, int scale)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal(0, 1);
    Sample s;
    s.scale = scale;
    s.k.assign(3, std::vector<long long>(controls));
    for (int i = 0; i < controls; ++i) {
        const double a = normal(random);
        const double b = correlation * a + std::sqrt(1 - correlation * correlation) * normal(random);
        s.k[0][i] = offset + std::llround(a * spread);
        s.k[1][i] = -offset / 3 + std::llround(b * spread);
        s.k[2][i] = std::llround(normal(random) * spread);
    }
    return s;
}

} // namespace

class TestSampleMoments : public QObject {
    Q_OBJECT

private slots:
    void againstExactSums_data();
    void againstExactSums();
    void constantVariable();
};

void TestSampleMoments::againstExactSums_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("controls");
    QTest::addColumn<qlonglong>("offset");
    QTest::addColumn<qlonglong>("spread");
    QTest::addColumn<double>("correlation");
    QTest::addColumn<int>("scale");

    QTest::newRow("small sample") << 1u << 3 << 100LL << 15LL << 0.5 << 0;
    QTest::newRow("ages and years") << 2u << 40 << 65LL << 10LL << 0.3 << 0;
    QTest::newRow("tenths") << 3u << 25 << 500LL << 120LL << -0.7 << 1;
    QTest::newRow("large offset small spread") << 4u << 200 << 1000000000000LL << 3LL << 0.9 << 0;
    QTest::newRow("offset 2^45, fine steps") << 5u << 1000 << (1LL << 45) << 1000LL << 0.2 << 20;
    QTest::newRow("correlation near 1") << 6u << 500 << 12345678LL << 100000LL << 0.999999 << 8;
    QTest::newRow("correlation near -1") << 7u << 500 << 7654321LL << 100000LL << -0.999999 << 8;
    QTest::newRow("correlation near 0") << 8u << 3000 << 40000LL << 1000LL << 0.0 << 3;
    QTest::newRow("long sample") << 9u << 20000 << 1LL << 1000000LL << 0.6 << 10;
}

void TestSampleMoments::againstExactSums()
{
    QFETCH(unsigned, seed);
    QFETCH(int, controls);
    QFETCH(qlonglong, offset);
    QFETCH(qlonglong, spread);
    QFETCH(double, correlation);
    QFETCH(int, scale);

    const Sample s = Draw(seed, controls, offset, spread, correlation, scale);
    const Real unit = std::ldexp(Real(1), -scale);
    std::vector<std::vector<double>> columns(3, std::vector<double>(controls));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < controls; ++i)
            columns[j][i] = static_cast<double>(std::ldexp(static_cast<Real>(s.k[j][i]), -scale));
    const normative::SampleMoments m = normative::ComputeMoments(columns);
    QCOMPARE(m.n, controls);

    const Int n = controls;
    std::vector<Int> sum(3, 0);
    for (int j = 0; j < 3; ++j)
        for (const long long k : s.k[j])
            sum[j] += k;
    // n^2 times the sums of squares and products about the mean, exactly.
    const auto centred = [&](int a, int b) {
        Int products = 0;
        for (int i = 0; i < controls; ++i)
            products += static_cast<Int>(s.k[a][i]) * s.k[b][i];
        return n * products - sum[a] * sum[b];
    };
    double worst = 0;
    for (int a = 0; a < 3; ++a) {
        const Real mean = ToReal(sum[a]) / controls * unit;
        QVERIFY2(Ulps(m.means[a], mean) <= Tolerance, qPrintable(QString("mean %1: %2 ulp").arg(a).arg(Ulps(m.means[a], mean))));
        const Real sd = std::sqrt(ToReal(centred(a, a)) / (Real(controls) * (controls - 1))) * unit;
        QVERIFY2(Ulps(m.sds[a], sd) <= Tolerance, qPrintable(QString("sd %1: %2 ulp").arg(a).arg(Ulps(m.sds[a], sd))));
        worst = std::max({worst, Ulps(m.means[a], mean), Ulps(m.sds[a], sd)});
        for (int b = a + 1; b < 3; ++b) {
            const Real r = ToReal(centred(a, b)) / std::sqrt(ToReal(centred(a, a)) * ToReal(centred(b, b)));
            const double got = m.correlations[a * 3 + b];
            QCOMPARE(m.correlations[b * 3 + a], got);
            QVERIFY2(Ulps(got, r) <= Tolerance, qPrintable(QString("r %1 %2: %3 ulp").arg(a).arg(b).arg(Ulps(got, r))));
            worst = std::max(worst, Ulps(got, r));
        }
        QCOMPARE(m.correlations[a * 3 + a], 1.0);
    }
    qInfo("largest error: %.3f ulp", worst);
}

void TestSampleMoments::constantVariable()
{
    const normative::SampleMoments m = normative::ComputeMoments({{3, 3, 3, 3}, {1, 2, 4, 8}});
    QCOMPARE(m.means[0], 3.0);
    QCOMPARE(m.sds[0], 0.0);
    QVERIFY(std::isnan(m.correlations[1]));
    QVERIFY(std::isnan(m.correlations[2]));
    QCOMPARE(m.correlations[3], 1.0);
}

QTEST_APPLESS_MAIN(TestSampleMoments)
#include "tst_sample_moments.moc"
