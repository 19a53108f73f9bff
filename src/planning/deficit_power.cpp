#include <cmath>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "planning/power.h"
#include "planning/power_common.h"

namespace stats {
namespace power_detail {

double StudentQuantileUpper(double df, double p)
{
    return boost::math::quantile(boost::math::complement(boost::math::students_t_distribution<double>(df), p));
}

double NormalQuantileUpper(double p)
{
    return boost::math::quantile(boost::math::complement(boost::math::normal_distribution<double>(), p));
}

}  // namespace power_detail

using namespace power_detail;

// Random case: x* - mean ~ N(d sigma, sigma^2 (n + 1) / n) independently of
// s, so t = (x* - mean) / (s sqrt((n + 1) / n)) is noncentral t with n - 1
// degrees of freedom and noncentrality d sqrt(n / (n + 1)).
// Fixed case: x* - mean ~ N(d sigma, sigma^2 / n), so t sqrt(n + 1) =
// sqrt(n) (x* - mean) / s is noncentral t with noncentrality d sqrt(n): the
// test rejects below -c exactly when that variable is below -c sqrt(n + 1).
// The test rejects one-tailed when t passes c = t(1 - alpha) on the side of
// the effect, two-tailed when |t| passes t(1 - alpha/2); each tail is read
// from the side where it is small (the complement), so that no digits are
// lost to 1 - P.
double DeficitPower(const PowerScenario& scenario, int n)
{
    const double df = n - 1;
    const double nn = n;
    const bool fixed = scenario.model == CaseModel::Fixed;
    const double delta = fixed ? scenario.effectX * std::sqrt(nn) : scenario.effectX * std::sqrt(nn / (nn + 1));
    const double critical = StudentQuantileUpper(df, TailProbability(scenario)) * (fixed ? std::sqrt(nn + 1) : 1.0);
    const boost::math::non_central_t_distribution<double> t(df, delta);
    const double lower = boost::math::cdf(t, -critical);
    const double upper = boost::math::cdf(boost::math::complement(t, critical));
    if (scenario.tails == 2)
        return lower + upper;
    return UpperSide(scenario) ? upper : lower;
}

double Power(const PowerScenario& scenario, int n)
{
    return scenario.test == PowerTest::Deficit ? DeficitPower(scenario, n) : DifferencePower(scenario, n);
}

}  // namespace stats
