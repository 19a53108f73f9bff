// The estimates beside the discrepancy test: the worked checks, then every
// estimate across sample sizes, scores and levels against an independent
// computation. The reference never calls Boost's noncentral t: it integrates
// two different forms of the noncentral t distribution function at long
// double precision, finds the interval limits with a root finder of its own,
// and requires the two forms to agree at every limit it finds.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include "estimates/estimates.h"

namespace {

using Real = long double;
using Rule = boost::math::quadrature::gauss_kronrod<Real, 31>;

Real NormalCdf(Real x) { return boost::math::erfc(-x / boost::math::constants::root_two<Real>()) / 2; }
Real NormalDensity(Real x) { return std::exp(-x * x / 2) / boost::math::constants::root_two_pi<Real>(); }

// Adaptive Gauss-Kronrod on [a, b] to an absolute tolerance. (Boost's own
// adaptive integration is not used: in this version its error estimate
// leaves out the width of the subinterval.)
template <typename F>
Real Adaptive(const F& f, Real a, Real b, Real tolerance, int depth)
{
    Real error = 0;
    const Real estimate = Rule::integrate(f, a, b, 0, 0, &error);
    error *= (b - a) / 2;  // the error is that of the rule on [-1, 1]
    if (error <= tolerance || depth == 0)
        return estimate;
    const Real middle = a + (b - a) / 2;
    return Adaptive(f, a, middle, tolerance / 2, depth - 1) + Adaptive(f, middle, b, tolerance / 2, depth - 1);
}

// The integral of f over the pieces between the sorted cuts, to about 1e-15
// of its size.
template <typename F>
Real Integrate(const F& f, std::vector<Real> cuts)
{
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    Real rough = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        rough += std::fabs(Rule::integrate(f, cuts[i], cuts[i + 1], 0, 0));
    const Real tolerance = rough * 1e-15L / static_cast<Real>(cuts.size());
    Real sum = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        sum += Adaptive(f, cuts[i], cuts[i + 1], tolerance, 14);
    return sum;
}

// Cuts inside (lo, hi) at 0, 1, 2, 4, ... 32 widths either side of where an
// integrand turns, so that no piece holds a sharp turn far from its ends.
void AddCuts(std::vector<Real>& cuts, Real lo, Real hi, Real centre, Real width)
{
    for (const Real k : {0, 1, 2, 4, 8, 16, 32})
        for (const Real side : {-1, 1})
            if (const Real at = centre + side * k * width; at > lo && at < hi)
                cuts.push_back(at);
}

// T = (Z + delta) / S with S = sqrt(V / m), V chi-square with m df.

// First form: conditioned on S, P(T <= t) = E[Phi(t S - delta)]. The density
// of S, relative to its value at 1, is exp((m - 1) log s - m (s^2 - 1) / 2),
// written around s = 1 so that nothing large cancels at a large m; it is
// normalised by integrating it too.
Real CdfGivenS(Real m, Real delta, Real t)
{
    const auto density = [m](Real s) -> Real {
        if (s <= 0)
            return 0;
        const Real u = s - 1;
        return std::exp((m - 1) * (std::log1p(u) - u) - u - m * u * u / 2);
    };
    const auto integrand = [&](Real s) { return NormalCdf(t * s - delta) * density(s); };
    // S lies within 50 of its standard deviations of 1; the integrand turns
    // near s = 1 and, when t is large, sharply near s = delta / t.
    const Real spread = 1 / std::sqrt(2 * m);
    const Real lo = std::max<Real>(0, 1 - 50 * spread);
    const Real hi = 1 + 50 * spread;
    std::vector<Real> cuts = {lo, hi};
    AddCuts(cuts, lo, hi, 1, spread);
    if (t != 0)
        AddCuts(cuts, lo, hi, delta / t, 1 / std::fabs(t));
    return Integrate(integrand, cuts) / Integrate(density, cuts);
}

// Second form: conditioned on Z, for t > 0 P(T <= t) = Phi(-delta) +
// integral over z > -delta of phi(z) P(V >= m (z + delta)^2 / t^2), the
// chi-square tail being an incomplete gamma function; mirrored for t < 0.
Real CdfGivenZ(Real m, Real delta, Real t)
{
    if (t == 0)
        return NormalCdf(-delta);
    constexpr Real K = 45;  // phi is negligible beyond
    const auto x = [&](Real z) { return m * (z + delta) * (z + delta) / (2 * t * t); };
    const Real lo = t > 0 ? std::max(-delta, -K) : std::min(-K, std::min(-delta, K));
    const Real hi = t > 0 ? std::max(K, lo) : std::min(-delta, K);
    std::vector<Real> cuts = {lo, hi};
    // phi turns near 0; the chi-square factor near z = t - delta, over a
    // width of |t| / sqrt(2m).
    AddCuts(cuts, lo, hi, 0, 1);
    AddCuts(cuts, lo, hi, t - delta, std::fabs(t) / std::sqrt(2 * m));
    if (t > 0)
        return NormalCdf(-delta)
               + Integrate([&](Real z) { return NormalDensity(z) * boost::math::gamma_q(m / 2, x(z)); }, cuts);
    return Integrate([&](Real z) { return NormalDensity(z) * boost::math::gamma_p(m / 2, x(z)); }, cuts);
}

// The delta where P(T <= c) = target (the distribution function falls as
// delta grows): bracketed by steps doubling outward from c, then the
// Illinois variant of false position.
Real ReferenceNoncentrality(Real m, Real c, Real target)
{
    const auto f = [&](Real delta) { return CdfGivenS(m, delta, c) - target; };
    Real a = c;
    Real fa = f(a);
    Real step = std::sqrt(1 + c * c / (2 * m));
    Real b = a;
    Real fb = fa;
    for (int k = 0; k < 200 && (fa > 0) == (fb > 0); ++k, step *= 2) {
        b = fa > 0 ? a + step : a - step;
        fb = f(b);
    }
    for (int k = 0; k < 200; ++k) {
        if (std::fabs(b - a) <= 1e-17L * std::max<Real>(1, std::fabs(b)) || fb == 0)
            break;
        const Real next = (a * fb - b * fa) / (fb - fa);
        const Real fNext = f(next);
        if ((fNext > 0) != (fb > 0)) {
            a = b;
            fa = fb;
        } else {
            fa /= 2;
        }
        b = next;
        fb = fNext;
    }
    return b;
}

struct Reference {
    Real zLower, zUpper, percentLower, percentUpper;
    Real pOneTailed, percentBelow;
    QString disagreement;  // where the two forms differ, if they do
};

Reference ComputeReference(Real z, int sampleSize, Real level)
{
    const Real n = sampleSize;
    const Real m = n - 1;
    const Real rootN = std::sqrt(n);
    const Real c = z * rootN;
    const Real halfAlpha = (1 - level) / 2;
    const Real lower = ReferenceNoncentrality(m, c, 1 - halfAlpha);
    const Real upper = ReferenceNoncentrality(m, c, halfAlpha);
    Reference r;
    const auto disagree = [&r](Real x, Real got, Real expected) {
        r.disagreement = QStringLiteral("the two forms disagree at %1: %2 against %3")
                             .arg(static_cast<double>(x), 0, 'g', 17)
                             .arg(static_cast<double>(got), 0, 'g', 17)
                             .arg(static_cast<double>(expected), 0, 'g', 17);
    };
    // The other form must put the same probabilities at both limits.
    for (const auto& [delta, target] : {std::pair{lower, 1 - halfAlpha}, std::pair{upper, halfAlpha}}) {
        const Real other = CdfGivenZ(m, delta, c);
        if (!(std::fabs(other - target) <= 1e-15L))
            disagree(delta, other, target);
    }

    const Real t = z / std::sqrt((n + 1) / n);
    r.zLower = lower / rootN;
    r.zUpper = upper / rootN;
    r.percentLower = 100 * NormalCdf(r.zLower);
    r.percentUpper = 100 * NormalCdf(r.zUpper);
    r.pOneTailed = CdfGivenS(m, 0, -std::fabs(t));
    r.percentBelow = 100 * CdfGivenS(m, 0, t);
    const Real other = CdfGivenZ(m, 0, -std::fabs(t));
    if (!(std::fabs(other - r.pOneTailed) <= 1e-15L * r.pOneTailed))
        disagree(t, other, r.pOneTailed);
    return r;
}

// Every estimate within 1e-9 of the reference, relative, or 1e-12 absolute
// near zero.
bool Close(double got, Real expected)
{
    return std::fabs(got - expected) <= std::max<Real>(1e-9L * std::fabs(expected), 1e-12L);
}

// The largest relative difference seen, shown at the end.
double largestDifference = 0;
QString largestAt;

void Note(double got, Real expected, const char* what)
{
    if (expected == 0)
        return;
    const double difference = static_cast<double>(std::fabs((got - expected) / expected));
    if (difference > largestDifference) {
        largestDifference = difference;
        largestAt = QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(", ") + QLatin1String(what);
    }
}

} // namespace

class TestEstimates : public QObject {
    Q_OBJECT

private slots:
    void workedChecks_data();
    void workedChecks();
    void differenceEffectSize();
    void agreesWithIndependentComputation_data();
    void agreesWithIndependentComputation();
    void notComputable_data();
    void notComputable();
    void cleanupTestCase();
};

namespace {

struct Figure {
    const char* name;
    double stats::TaskEstimates::*member;
};
constexpr Figure Figures[] = {
    {"z_cc", &stats::TaskEstimates::zCc},
    {"z_cc lower", &stats::TaskEstimates::zCcLower},
    {"z_cc upper", &stats::TaskEstimates::zCcUpper},
    {"t", &stats::TaskEstimates::t},
    {"p one-tailed", &stats::TaskEstimates::pOneTailed},
    {"p two-tailed", &stats::TaskEstimates::pTwoTailed},
    {"percent below", &stats::TaskEstimates::percentBelow},
    {"percent below lower", &stats::TaskEstimates::percentBelowLower},
    {"percent below upper", &stats::TaskEstimates::percentBelowUpper},
};

} // namespace

// The published figures, to the decimals they are given with.
void TestEstimates::workedChecks_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("figure");  // index into Figures
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("decimals");

    const auto row = [](const char* example, double z, int n, int figure, double expected, int decimals) {
        QTest::addRow("%s: %s", example, Figures[figure].name) << z << n << figure << expected << decimals;
    };
    // A case of 130 against controls with mean 100, SD 15, n 30.
    const char* iq = "130 against 100, 15, n 30";
    row(iq, 2, 30, 0, 2.00, 2);
    row(iq, 2, 30, 1, 1.37, 2);
    row(iq, 2, 30, 2, 2.62, 2);
    row(iq, 2, 30, 3, 1.967, 3);
    row(iq, 2, 30, 5, 0.059, 3);
    row(iq, 2, 30, 6, 97.06, 2);
    row(iq, 2, 30, 7, 91.45, 2);
    row(iq, 2, 30, 8, 99.56, 2);
    // Task X of the discrepancy test's first worked example (100, 15, 50,
    // 10, 0.6, 20, 70, 55).
    const char* first = "first worked example, task X";
    row(first, -2, 20, 3, -1.9518, 4);
    row(first, -2, 20, 6, 3.293, 3);
    row(first, -2, 20, 7, 0.289, 3);
    row(first, -2, 20, 8, 11.07, 2);
}

void TestEstimates::workedChecks()
{
    QFETCH(double, z);
    QFETCH(int, n);
    QFETCH(int, figure);
    QFETCH(double, expected);
    QFETCH(int, decimals);

    const double got = stats::EstimateTask(z, n, 0.95).*Figures[figure].member;
    QVERIFY2(std::fabs(got - expected) <= 0.5 * std::pow(10.0, -decimals),
             qPrintable(QString::number(got, 'g', 17)));
}

void TestEstimates::differenceEffectSize()
{
    const stats::CaseEstimates e = stats::EstimateCase(-2, 0.5, 0.6, 20, 0.95);
    QVERIFY2(std::fabs(e.zDcc - -2.795) <= 0.0005, qPrintable(QString::number(e.zDcc, 'g', 17)));
    // Each task is estimated as it would be alone.
    QCOMPARE(e.x.percentBelowUpper, stats::EstimateTask(-2, 20, 0.95).percentBelowUpper);
    QCOMPARE(e.y.zCcLower, stats::EstimateTask(0.5, 20, 0.95).zCcLower);
}

void TestEstimates::agreesWithIndependentComputation_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("level");

    // From two controls to nearly a million, scores up to 10 SDs either way;
    // the noncentralities reach 10,000, far above 37.6 from n = 100 on.
    const int sizes[] = {2, 3, 5, 11, 20, 30, 100, 1000, 40000, 450000, 999999};
    const double scores[] = {-10, -2.5, 0, 0.1, 1, 4.2, 10};
    for (const int n : sizes)
        for (const double z : scores)
            QTest::addRow("n %d z %g", n, z) << n << z << 0.95;
    // Other levels, and scores the grid leaves out.
    QTest::newRow("level 0.99") << 30 << 2.0 << 0.99;
    QTest::newRow("level 0.5") << 30 << 2.0 << 0.5;
    QTest::newRow("level 0.999999") << 20 << -3.0 << 0.999999;
    QTest::newRow("level 0.01") << 100 << 0.7 << 0.01;
    QTest::newRow("level 0.9 n 999999") << 999999 << -7.3 << 0.9;
    QTest::newRow("n 4 z -6.6") << 4 << -6.6 << 0.95;
    QTest::newRow("n 20 z 6.5 (limits either side of 37.6)") << 20 << 6.5 << 0.95;
    QTest::newRow("n 401 z 2.25 (delta 45)") << 401 << 2.25 << 0.95;
    QTest::newRow("n 500001 z -0.003") << 500001 << -0.003 << 0.95;
    // Noncentralities either side of 4,000, where the distribution function
    // changes its way (see estimates.cpp).
    QTest::newRow("n 999999 z 4.0002") << 999999 << 4.0002 << 0.95;
    QTest::newRow("n 160000 z -10") << 160000 << -10.0 << 0.95;
}

void TestEstimates::agreesWithIndependentComputation()
{
    QFETCH(int, n);
    QFETCH(double, z);
    QFETCH(double, level);

    const stats::TaskEstimates e = stats::EstimateTask(z, n, level);
    const Reference r = ComputeReference(z, n, level);
    QVERIFY2(r.disagreement.isEmpty(), qPrintable(r.disagreement));
    const std::pair<const char*, std::pair<double, Real>> checks[] = {
        {"z_cc lower", {e.zCcLower, r.zLower}},
        {"z_cc upper", {e.zCcUpper, r.zUpper}},
        {"percent below lower", {e.percentBelowLower, r.percentLower}},
        {"percent below upper", {e.percentBelowUpper, r.percentUpper}},
        {"p one-tailed", {e.pOneTailed, r.pOneTailed}},
        {"p two-tailed", {e.pTwoTailed, 2 * r.pOneTailed}},
        {"percent below", {e.percentBelow, r.percentBelow}},
    };
    for (const auto& [what, values] : checks) {
        const auto [got, expected] = values;
        Note(got, expected, what);
        QVERIFY2(Close(got, expected), qPrintable(QStringLiteral("%1: got %2, expected %3")
                                                       .arg(QLatin1String(what))
                                                       .arg(got, 0, 'g', 17)
                                                       .arg(static_cast<double>(expected), 0, 'g', 17)));
    }
    QCOMPARE(e.zCc, z);
    QVERIFY(e.zCcLower < e.zCcUpper);
}

void TestEstimates::notComputable_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("tested");     // t and the p values computed
    QTest::addColumn<bool>("intervals");  // the four limits computed

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("one control") << 1.0 << 1 << 0.95 << false << false;
    QTest::newRow("no controls") << 1.0 << 0 << 0.95 << false << false;
    QTest::newRow("z infinite") << inf << 20 << 0.95 << false << false;
    QTest::newRow("z not a number") << nan << 20 << 0.95 << false << false;
    QTest::newRow("level 0") << 1.0 << 20 << 0.0 << true << false;
    QTest::newRow("level 1") << 1.0 << 20 << 1.0 << true << false;
    QTest::newRow("level not a number") << 1.0 << 20 << nan << true << false;
    // Noncentralities past what Boost's noncentral t takes: empty limits,
    // no exception.
    QTest::newRow("z 1e6") << 1e6 << 30 << 0.95 << true << false;
    QTest::newRow("z -1e300") << -1e300 << 30 << 0.95 << true << false;
    QTest::newRow("z 50, n 2^31 - 1") << 50.0 << 2147483647 << 0.95 << true << false;
}

// Figures that cannot be computed are NaN, the others still there.
void TestEstimates::notComputable()
{
    QFETCH(double, z);
    QFETCH(int, n);
    QFETCH(double, level);
    QFETCH(bool, tested);
    QFETCH(bool, intervals);

    const stats::TaskEstimates e = stats::EstimateTask(z, n, level);
    for (const double value : {e.t, e.pOneTailed, e.pTwoTailed, e.percentBelow})
        QCOMPARE(std::isfinite(value), tested);
    for (const double value : {e.zCcLower, e.zCcUpper, e.percentBelowLower, e.percentBelowUpper})
        QCOMPARE(std::isfinite(value), intervals);
}

void TestEstimates::cleanupTestCase()
{
    qInfo("largest relative difference from the independent computation: %.3g (%s)", largestDifference,
          qPrintable(largestAt));
}

QTEST_APPLESS_MAIN(TestEstimates)
#include "tst_estimates.moc"
