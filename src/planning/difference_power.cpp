#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

#include "numerics/gauss_rules.h"
#include "planning/difference_power.h"
#include "planning/power.h"
#include "planning/power_common.h"
#include "planning/rule_cache.h"

namespace stats {
namespace power_detail {
namespace {

// A fixed case's tails are sharper (its variance is 1/n, not 1 + 1/n): larger rules.
constexpr int FixedExtra = 8;

double Clamp(double power) { return power < 0 ? 0 : (power > 1 ? 1 : power); }

}  // namespace

GivenCovariance GivenCovariance::For(const PowerScenario& scenario, int n)
{
    const long double nn = n;
    const long double m = n - 1;
    const double rho = scenario.rho;
    const double tc = StudentQuantileUpper(static_cast<double>(m), TailProbability(scenario));
    GivenCovariance given;
    given.d1 = scenario.effectX;
    given.d2 = scenario.effectY;
    given.k = scenario.model == CaseModel::Fixed ? static_cast<double>(1 / nn) : static_cast<double>(1 + 1 / nn);
    given.twoOneMinusRho = 2 * (1 - rho);
    given.tc2 = tc * tc;
    given.tc4 = given.tc2 * given.tc2;
    given.scale = static_cast<double>((nn + 1) / (2 * nn * m * m));
    given.fourM = static_cast<double>(4 * m);
    given.fourM2 = static_cast<double>(4 * m * m);
    given.rootM = static_cast<double>(std::sqrt(m));
    given.twoTailed = scenario.tails == 2;
    given.upper = UpperSide(scenario);
    return given;
}

// The difference test's power, reduced to a three-dimensional integral over
// the controls' sample covariance.
//
// Units: population means 0, standard deviations 1, correlation rho. With
// m = n - 1, the controls' sample covariance S has m S ~ Wishart(m, Sigma),
// and by Bartlett's decomposition m S = L A A' L' with L the Cholesky factor
// of Sigma and A lower triangular, A11 = a ~ chi(m), A21 = b ~ N(0, 1),
// A22 = c ~ chi(m - 1), all independent. Multiplied out, with
// u = rho a + sqrt(1 - rho^2) b and v = sqrt(1 - rho^2) c:
//   sX = a / sqrt(m),  sY = sqrt(u^2 + v^2) / sqrt(m),  r = u / sqrt(u^2 + v^2).
//
// Given S: the case's distance from the sample means, (w1, w2), is normal
// with mean (d1, d2) and covariance k Sigma, independent of S, with
// k = 1 + 1/n for a random case (its own draw plus the means' error) and
// k = 1/n for a fixed one. So D = zX - zY = w1 / sX - w2 / sY is normal with
// mean d1 / sX - d2 / sY and variance k ((1/sX - 1/sY)^2 + 2 (1 - rho) / (sX sY))
// (written so that nothing cancels as rho nears 1).
//
// The discrepancy test's t solves A t^4 + B t^2 + C = 0 with C proportional to
// -D^2 (discrepancy.cpp), so t grows with |D| and t exceeds the critical value
// tc exactly when D^2 exceeds
//   (A tc^4 + B tc^2) (n + 1) / (2 n m^2)
//   = (1 - r) [(1 + r)^2 tc^4 + (4 m (1 + r) + 4 m^2 + (1 + r)(4 + (1 + r))) tc^2] (n + 1) / (2 n m^2),
// with 1 - r and 1 + r formed without cancellation. The power given S is
// therefore two normal tails (one for a one-tailed test), and the power is
// their expectation over (a, b, c): a product Gauss rule for chi(m), the
// normal and chi(m - 1) (gauss_rules.h), each of the same size.
//
// Why the rules converge: for n above SmallLimit the integrand is an
// analytic function of (a, b, c) where the weight lies, varying on the scale
// of the variables' own spread (the tails' arguments move by O(1) when a
// Bartlett variable moves by one standard deviation), except near the
// surface where d1 / sX = d2 / sY: there the power given S dips, between
// walls whose steepness grows with |d1| and |d2| and, for a fixed case, with
// n. It is not smooth where sY or sX vanishes (a cone, see
// small_sample_power.cpp), but there the chi densities' factors c^(m - 2) and
// a^(m - 1) flatten it below the rules' error; for smaller n the
// small-sample rule takes over, which also resolves the dip. DifferenceRuleSize
// gives sizes whose difference from rules twice as large (for the
// small-sample rule: phi's rule doubled and every panel of lambda's halved),
// over d1, d2 up to 8, |rho| up to 0.95 and n from 3 to 100,000
// (tests/planning/tst_difference_power.cpp), stays below 1e-7.
double ProductRulePower(int n, double rho, int size, const GivenCovariance& given)
{
    const double sinRho = std::sqrt((1 - rho) * (1 + rho));
    const std::shared_ptr<const numerics::GaussRule> ruleA = CachedChiRule(n - 1, size);
    const std::shared_ptr<const numerics::GaussRule> ruleB = CachedNormalRule(size);
    const std::shared_ptr<const numerics::GaussRule> ruleC = CachedChiRule(n - 2, size);
    const double rootM = given.rootM;
    long double total = 0;
    for (std::size_t i = 0; i < ruleA->nodes.size(); ++i) {
        const double a = ruleA->nodes[i];
        const double invSx = rootM / a;
        long double sumA = 0;
        for (std::size_t l = 0; l < ruleC->nodes.size(); ++l) {
            const double v = sinRho * ruleC->nodes[l];
            const double v2 = v * v;
            double sumC = 0;
            for (std::size_t j = 0; j < ruleB->nodes.size(); ++j) {
                const double u = rho * a + sinRho * ruleB->nodes[j];
                const double radius = std::sqrt(u * u + v2);
                const double oneMinusR = u > 0 ? v2 / (radius * (radius + u)) : (radius - u) / radius;
                const double onePlusR = u < 0 ? v2 / (radius * (radius - u)) : (radius + u) / radius;
                const double invSy = rootM / radius;
                const double mean = given.d1 * invSx - given.d2 * invSy;
                const double gap = invSx - invSy;
                const double sd = std::sqrt(given.k * (gap * gap + given.twoOneMinusRho * invSx * invSy));
                sumC += ruleB->weights[j] * given.Reject(mean, sd, given.Threshold(oneMinusR, onePlusR));
            }
            sumA += ruleC->weights[l] * static_cast<long double>(sumC);
        }
        total += ruleA->weights[i] * sumA;
    }
    return static_cast<double>(total);
}

// How far, in standard deviations of the sample covariance's effect, a fixed
// case's walls lie from where the covariance gathers.
//
// A fixed case's power given S is nearly 0 or 1 except on walls, where the
// expected difference d1 / sX - d2 / sY passes -+ the threshold, as steep as
// its standard deviation sqrt(2 (1 - rho) / n) is small. At S = Sigma the
// difference is d1 - d2 and the threshold t0 = Threshold(r = rho); as S
// varies by its spread (for large m, sX and sY have variance 1 / (2 m) and
// correlation rho^2, r has standard deviation (1 - rho^2) / sqrt(m)), the
// difference moves by sqrt((d1^2 + d2^2 - 2 d1 d2 rho^2) / (2 m)) and the
// threshold (as sqrt(1 - r)) by t0 (1 + rho) / (2 sqrt(m)). A wall of a
// tested tail lies |d1 - d2 -+ t0| from the centre; this returns the
// smallest such distance over the sum of the two spreads.
double FixedWallDistance(const PowerScenario& scenario, int n, const GivenCovariance& given)
{
    const double m = n - 1;
    const double d1 = scenario.effectX, d2 = scenario.effectY, rho = scenario.rho;
    const double threshold = given.Threshold(1 - rho, 1 + rho);
    const double difference = d1 - d2;
    const double spread = std::sqrt(std::max(0.0, d1 * d1 + d2 * d2 - 2 * d1 * d2 * rho * rho) / (2 * m))
                          + threshold * (1 + rho) / (2 * std::sqrt(m));
    double distance = std::numeric_limits<double>::infinity();
    if (given.twoTailed || given.upper)
        distance = std::min(distance, std::fabs(difference - threshold) / spread);
    if (given.twoTailed || !given.upper)
        distance = std::min(distance, std::fabs(difference + threshold) / spread);
    return distance;
}

// Above SmallLimit the product rule serves (WallClearance in difference_power.h), except for a fixed case whose
// effects share a sign and one of whose walls lies within WallClearance
// spreads of the centre (FixedWallDistance): there the product rule cannot
// follow the wall, which the small-sample rule resolves by adapting in
// lambda (d1 = -8, d2 = -7, rho = 0.95: product rules twice as large
// differed by up to 1e-2 between n = 46 and 2000). Over d1, d2 of one sign
// up to 8, |rho| up to 0.95, n from 46 to 100,000 and both tails, the product
// rule agreed with the small-sample rule and with itself twice as large to
// 3e-8 wherever the distance was above 4, and differed by up to 1e-4 below;
// the clearance keeps a margin of half as much again. Effects of opposite
// signs keep the product rule at every distance: there it agreed with
// itself twice as large to 4e-8 in the same sweep.
DifferenceRule ChooseDifferenceRule(const PowerScenario& scenario, int n)
{
    if (n <= SmallLimit)
        return DifferenceRule::SmallSample;
    if (scenario.model == CaseModel::Fixed && scenario.effectX * scenario.effectY > 0
        && FixedWallDistance(scenario, n, GivenCovariance::For(scenario, n)) < WallClearance)
        return DifferenceRule::SmallSample;
    return DifferenceRule::Product;
}

int DifferenceRuleSize(const PowerScenario& scenario, int n, DifferenceRule rule)
{
    // phi's rule above SmallLimit, where a fixed case's walls are sharp, over
    // 20 spreads about phi's centre (small_sample_power.cpp): over the 343
    // scenarios of the sweep in ChooseDifferenceRule that take it, 40 nodes
    // left errors up to 2e-8 against 64 nodes over all of [0, pi] with a
    // lambda tolerance ten times tighter and a scale rule twice as large (48
    // nodes over all of [0, pi] had left 9e-7).
    if (rule == DifferenceRule::SmallSample && n > SmallLimit)
        return 40;
    // phi's rule: n = 3, with no sin(phi) factor in the weight, takes the most
    if (n <= SmallLimit)
        return n == 3 ? 64 : (n == 4 ? 48 : (n <= 6 ? 40 : 32));
    const int extra = scenario.model == CaseModel::Fixed ? FixedExtra : 0;
    if (n <= 100)
        return 20 + extra;
    if (n <= 200)
        return 14 + extra;
    if (n <= 2000)
        return 10 + extra;
    return 8 + extra;
}

double DifferencePowerBy(const PowerScenario& scenario, int n, DifferenceRule rule, int size, bool finer)
{
    const GivenCovariance given = GivenCovariance::For(scenario, n);
    if (size <= 0)
        size = DifferenceRuleSize(scenario, n, rule);
    if (rule == DifferenceRule::SmallSample)
        return Clamp(SmallSamplePower(n, scenario.rho, size, finer, given));
    return Clamp(ProductRulePower(n, scenario.rho, size, given));
}

}  // namespace power_detail

double DifferencePower(const PowerScenario& scenario, int n)
{
    return power_detail::DifferencePowerBy(scenario, n, power_detail::ChooseDifferenceRule(scenario, n));
}

}  // namespace stats
