// The adaptive Gauss-Kronrod driver against integrals known in closed form:
// smooth, with a kink at a breakpoint and without, sharply peaked, and two
// integrals carried together; refining every panel once more agrees; Boost's
// own adaptive Gauss-Kronrod gives the same value.

#include <QtTest>

#include <cmath>
#include <functional>
#include <numbers>

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include "numerics/adaptive_kronrod.h"

namespace {

using Real = long double;

struct Pair {
    long double first = 0, second = 0;
};
Pair operator+(const Pair& a, const Pair& b) { return {a.first + b.first, a.second + b.second}; }
Pair operator-(const Pair& a, const Pair& b) { return {a.first - b.first, a.second - b.second}; }
Pair operator*(long double w, const Pair& a) { return {w * a.first, w * a.second}; }

numerics::KronrodResult<Real> Integrate(const std::function<double(double)>& f, std::vector<double> breaks,
                                        double tolerance, bool refineOnce = false)
{
    return numerics::IntegrateAdaptive<Real>([&](double x) { return Real(f(x)); }, breaks,
                                             [](Real d) { return std::fabs(d); },
                                             [&](Real, double error) { return error <= tolerance; },
                                             numerics::KronrodLimits{256, refineOnce});
}

}  // namespace

class TestAdaptiveKronrod : public QObject {
    Q_OBJECT

private slots:
    void knownIntegrals_data();
    void knownIntegrals();
    void twoIntegralsTogether();
    void panelLimitStopsRefinement();
};

void TestAdaptiveKronrod::knownIntegrals_data()
{
    using std::numbers::pi;
    QTest::addColumn<std::function<double(double)>>("f");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("kink");  // an inner breakpoint, or NaN for none
    QTest::addColumn<double>("exact");
    const double none = std::nan("");
    QTest::newRow("exp") << std::function<double(double)>([](double x) { return std::exp(x); }) << 0.0 << 1.0
                         << none << std::expm1(1.0);
    QTest::newRow("cos over a period") << std::function<double(double)>([](double x) { return std::cos(x); })
                                       << 0.0 << 2 * pi << none << 0.0;
    // |x - 1/3| over [0, 1]: 1/18 + 2/9 = 5/18; with and without the kink as a breakpoint
    QTest::newRow("kink given") << std::function<double(double)>([](double x) { return std::fabs(x - 1.0 / 3); })
                                << 0.0 << 1.0 << 1.0 / 3 << 5.0 / 18;
    QTest::newRow("kink found") << std::function<double(double)>([](double x) { return std::fabs(x - 1.0 / 3); })
                                << 0.0 << 1.0 << none << 5.0 / 18;
    // a narrow peak: the integral of 1 / (1 + (x / e)^2) over [-1, 1] is 2 e atan(1 / e)
    const double e = 1e-3;
    QTest::newRow("narrow peak") << std::function<double(double)>([e](double x) { return 1 / (1 + (x / e) * (x / e)); })
                                 << -1.0 << 1.0 << none << 2 * e * std::atan(1 / e);
    // the normal density's mass within 8 standard deviations
    QTest::newRow("normal") << std::function<double(double)>([](double x) {
        return std::exp(-x * x / 2) / std::sqrt(2 * pi);
    }) << -8.0 << 8.0 << none << std::erf(8 / std::sqrt(2.0));
}

void TestAdaptiveKronrod::knownIntegrals()
{
    QFETCH(std::function<double(double)>, f);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, kink);
    QFETCH(double, exact);
    std::vector<double> breaks{high, low};  // in any order
    if (!std::isnan(kink))
        breaks.push_back(kink);
    const numerics::KronrodResult<Real> result = Integrate(f, breaks, 1e-12);
    QVERIFY2(std::fabs(double(result.value) - exact) <= 1e-11,
             qPrintable(QString::number(double(result.value) - exact, 'g', 3)));
    QVERIFY(result.error <= 1e-12);
    // every panel halved once more
    const numerics::KronrodResult<Real> finer = Integrate(f, breaks, 1e-12, true);
    QCOMPARE(finer.panels, 2 * result.panels);
    QVERIFY(std::fabs(double(finer.value) - exact) <= 1e-11);
    // and Boost's own adaptive rule
    double boostError = 0;
    const double boost = boost::math::quadrature::gauss_kronrod<double, 15>::integrate(f, low, high, 15, 1e-13, &boostError);
    QVERIFY2(std::fabs(double(result.value) - boost) <= 1e-11 + 2 * boostError,
             qPrintable(QString::number(double(result.value) - boost, 'g', 3)));
}

void TestAdaptiveKronrod::twoIntegralsTogether()
{
    // x^2 and sqrt(x) over [0, 1] (1/3 and 2/3): sqrt's singular derivative
    // at 0 drives the splitting of both.
    const auto both = numerics::IntegrateAdaptive<Pair>(
        [](double x) { return Pair{x * x, std::sqrt(x)}; }, {0.0, 1.0},
        [](const Pair& d) { return std::fabs(d.first) + std::fabs(d.second); },
        [](const Pair&, double error) { return error <= 1e-12; });
    QVERIFY(std::fabs(double(both.value.first) - 1.0 / 3) <= 1e-14);
    QVERIFY(std::fabs(double(both.value.second) - 2.0 / 3) <= 1e-11);
    QVERIFY(both.panels > 1);
}

void TestAdaptiveKronrod::panelLimitStopsRefinement()
{
    // A jump that no tolerance can meet: the driver stops at its panel limit.
    const auto result = numerics::IntegrateAdaptive<Real>(
        [](double x) { return Real(x < 0.3 ? 0 : 1); }, {0.0, 1.0}, [](Real d) { return std::fabs(d); },
        [](Real, double error) { return error <= 0; }, numerics::KronrodLimits{10, false});
    QCOMPARE(result.panels, std::size_t(10));
    QVERIFY(std::fabs(double(result.value) - 0.7) < 1e-2);
}

QTEST_APPLESS_MAIN(TestAdaptiveKronrod)
#include "tst_adaptive_kronrod.moc"
