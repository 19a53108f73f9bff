// The Gauss rules' moments against the chi distribution's, and the
// chi-normal expectation against Boost's noncentral t.

#include <QtTest>

#include <cmath>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include "numerics/chi_normal.h"
#include "numerics/gauss_rules.h"

namespace {
using Real = long double;
}  // namespace

class TestChiRules : public QObject {
    Q_OBJECT

private slots:
    void chiRuleMoments_data();
    void chiRuleMoments();
    void chiNormalAgainstNoncentralT_data();
    void chiNormalAgainstNoncentralT();
};

void TestChiRules::chiRuleMoments_data()
{
    QTest::addColumn<int>("df");
    QTest::addColumn<int>("size");
    // Six degrees of freedom, from 1 to 99999, crossed with three rule sizes give eighteen rows,
    // each named after its pair, e.g. df9_size16.
    for (const int df : {1, 2, 3, 9, 250, 99999})
        for (const int size : {4, 16, 32})
            QTest::addRow("df%d_size%d", df, size) << df << size;
}

void TestChiRules::chiRuleMoments()
{
    // E chi = sqrt(2) Gamma((k+1)/2) / Gamma(k/2), E chi^2 = k, E chi^4 = k (k + 2).
    QFETCH(int, df);
    QFETCH(int, size);
    const numerics::GaussRule rule = numerics::ChiRule(df, size);
    QCOMPARE(int(rule.nodes.size()), size);
    Real m0 = 0, m1 = 0, m2 = 0, m4 = 0;
    for (int i = 0; i < size; ++i) {
        const Real x = rule.nodes[i];
        QVERIFY(x > 0);
        m0 += rule.weights[i];
        m1 += rule.weights[i] * x;
        m2 += rule.weights[i] * x * x;
        m4 += rule.weights[i] * x * x * x * x;
    }
    const Real k = df;
    // tgamma_delta_ratio(k/2, 1/2) is Gamma(k/2) / Gamma((k+1)/2), taken as one ratio so that
    // Gamma does not overflow at df 99999; for k = 2 it is 1 / Gamma(1.5) = 1.128, giving the mean
    // sqrt(2) / 1.128 = 1.2533.
    const Real mean = std::sqrt(Real(2)) / boost::math::tgamma_delta_ratio(k / 2, Real(0.5));
    // Weights summing to one make each sum an expectation under the chi law; the moment bounds are
    // relative to the exact value, loosest for the fourth.
    QVERIFY(std::fabs(m0 - 1) < 1e-14);
    QVERIFY(std::fabs(m1 - mean) < 1e-13 * mean);
    QVERIFY(std::fabs(m2 - k) < 1e-13 * k);
    if (size >= 3)
        QVERIFY(std::fabs(m4 - k * (k + 2)) < 1e-12 * k * (k + 2));
}

void TestChiRules::chiNormalAgainstNoncentralT_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("beta");
    // Five m, six a and five beta give 150 rows, with a running from well below to well above
    // zero.
    for (const int m : {1, 2, 5, 11, 40})
        for (const double a : {-12.0, -3.0, -0.5, 0.0, 2.0, 10.0})
            for (const double beta : {0.0, 0.1, 1.0, 4.0, 50.0})
                QTest::addRow("m%d_a%g_beta%g", m, a, beta) << m << a << beta;
}

void TestChiRules::chiNormalAgainstNoncentralT()
{
    // P(Z + beta x < a), x ~ chi(2m), is P(T < -beta sqrt(2m)) for T
    // noncentral t with 2m degrees of freedom and noncentrality -a.
    QFETCH(int, m);
    QFETCH(double, a);
    QFETCH(double, beta);
    // The chi variable has 2m degrees of freedom, and the noncentral t uses the same count.
    const Real df = 2 * m;
    const boost::math::non_central_t_distribution<Real> t(df, -Real(a));
    const Real expected = boost::math::cdf(t, -beta * std::sqrt(df));
    const numerics::ChiNormal chi(m);
    const numerics::ChiNormalTails both = chi.Cdfs(a, beta);
    QVERIFY2(std::fabs(both.upper - expected) < 1e-14, qPrintable(QString::number(both.upper - double(expected))));
    // The one-tail Cdf must return exactly the upper field of Cdfs, not merely a close value.
    QCOMPARE(chi.Cdf(a, beta), both.upper);
    // The lower field must match the same probability with the noncentrality's sign flipped, a in
    // place of -a.
    const Real mirrored = boost::math::cdf(boost::math::non_central_t_distribution<Real>(df, Real(a)), -beta * std::sqrt(df));
    QVERIFY(std::fabs(both.lower - mirrored) < 1e-14);
}

QTEST_APPLESS_MAIN(TestChiRules)
#include "tst_chi_rules.moc"
