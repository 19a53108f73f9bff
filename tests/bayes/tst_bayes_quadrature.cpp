// The Bayesian difference test's p against an independent computation:
// Boost's adaptive Gauss-Kronrod rule nested over Sigma's own three
// variables (the inverse Wishart's partition: s1^2 = c / g1,
// g1 ~ chi-square(nu - 1); Sigma22.1 = c (1 - r^2) / g2, g2 ~ chi-square(nu);
// Sigma12 / Sigma11 = r + u sqrt((1 - r^2) / g2), u ~ N(0, 1)), with none of
// the reduction the code uses. Labelled simulation (slow): several seconds.

#include <QtTest>

#include <cmath>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include "bayes/bayes_difference.h"

using stats::BayesDifference;
using stats::BayesPrior;
using stats::BayesSample;
using stats::BayesStatus;

Q_DECLARE_METATYPE(stats::BayesPrior)

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// E[Phi(sign m / sqrt(1 + h))] over Sigma's posterior, with the calibrated
// prior's weight sqrt(1 - rho^2) normalised away.
double NestedP(const BayesSample& s, bool calibrated)
{
    using Rule = boost::math::quadrature::gauss_kronrod<double, 31>;
    const double n = static_cast<double>(s.dfBase);
    const double c = calibrated ? n - 2 : n - 1;
    const double nu = calibrated ? n - 2 : n;
    const double r = s.correlation;
    const double sign = s.zX - s.zY < 0 ? 1 : -1;
    // Each chi-square variable in its logarithm, over the range between its
    // 1e-15 quantiles.
    auto logDensity = [](double y, double k) {
        return std::exp(k * y / 2 - std::exp(y) / 2 - k / 2 * std::log(2.0) - std::lgamma(k / 2));
    };
    auto range = [](double k, double& low, double& high) {
        const boost::math::chi_squared_distribution<double> d(k);
        low = std::log(boost::math::quantile(d, 1e-15));
        high = std::log(boost::math::quantile(boost::math::complement(d, 1e-15)));
    };
    double low1 = 0, high1 = 0, low2 = 0, high2 = 0;
    range(nu - 1, low1, high1);
    range(nu, low2, high2);
    auto integral = [&](bool withP) {
        auto outer = [&](double y1) {
            const double g1 = std::exp(y1);
            auto middle = [&](double y2) {
                const double g2 = std::exp(y2);
                auto inner = [&](double u) {
                    const double s1sq = c / g1;
                    const double beta = r + u * std::sqrt((1 - r * r) / g2);
                    const double s1 = std::sqrt(s1sq);
                    const double s2 = std::sqrt(c * (1 - r * r) / g2 + beta * beta * s1sq);
                    const double rho = beta * s1 / s2;
                    const double m = (s.zX / s1 - s.zY / s2) / std::sqrt(2 - 2 * rho);
                    const double weight = calibrated ? std::sqrt(std::max(0.0, 1 - rho * rho)) : 1.0;
                    return std::exp(-u * u / 2) * weight * (withP ? Phi(sign * m / std::sqrt(1 + s.meanVariance)) : 1);
                };
                return logDensity(y2, nu) * Rule::integrate(inner, -8.5, 8.5, 8, 1e-10);
            };
            return logDensity(y1, nu - 1) * Rule::integrate(middle, low2, high2, 8, 1e-10);
        };
        return Rule::integrate(outer, low1, high1, 8, 1e-10);
    };
    return integral(true) / integral(false);
}

} // namespace

class TestBayesQuadrature : public QObject {
    Q_OBJECT

private slots:
    void pAgrees_data();
    void pAgrees();
};

void TestBayesQuadrature::pAgrees_data()
{
    QTest::addColumn<BayesPrior>("prior");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("r");
    QTest::addColumn<long long>("dfBase");
    QTest::addColumn<double>("h");

    QTest::newRow("example, standard") << BayesPrior::Standard << -1.7548574 << -0.7836956 << 0.584064 << 28LL
                                       << 1.0 / 28;
    QTest::newRow("example, calibrated") << BayesPrior::Calibrated << -1.7548574 << -0.7836956 << 0.584064 << 28LL
                                         << 1.0 / 28;
    QTest::newRow("N 10, h 0.3, calibrated") << BayesPrior::Calibrated << -2.0 << 0.5 << 0.5 << 10LL << 0.3;
    QTest::newRow("N 6, h 0.6, r -0.3, standard") << BayesPrior::Standard << 1.5 << -1.0 << -0.3 << 6LL << 0.6;
    QTest::newRow("N 12, h 0.2, same signs, standard") << BayesPrior::Standard << -4.0 << -3.5 << 0.8 << 12LL << 0.2;
}

// The two agree far within the stated 1e-6 (the nested rule's own error is
// about 1e-10).
void TestBayesQuadrature::pAgrees()
{
    QFETCH(BayesPrior, prior);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, r);
    QFETCH(long long, dfBase);
    QFETCH(double, h);
    const BayesSample sample{zX, zY, r, dfBase, h};
    const BayesDifference b = stats::ComputeBayesDifference(sample, 0.95, prior);
    QCOMPARE(b.status, BayesStatus::Computed);
    const double independent = NestedP(sample, prior == BayesPrior::Calibrated);
    qInfo("%s: p %.12g, nested Gauss-Kronrod %.12g", QTest::currentDataTag(), b.pOneTailed, independent);
    QVERIFY(std::fabs(b.pOneTailed - independent) <= 1e-8);
}

QTEST_APPLESS_MAIN(TestBayesQuadrature)
#include "tst_bayes_quadrature.moc"
