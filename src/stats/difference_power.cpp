#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "stats/gauss_rules.h"
#include "stats/power.h"
#include "stats/power_common.h"

namespace stats {

using namespace power_detail;

namespace {
// A fixed case's tails are sharper (its variance is 1/n, not 1 + 1/n): larger rules.
constexpr int FixedExtra = 8;
constexpr double Pi = 3.14159265358979323846;
// Up to this n the point u = v = 0 (see below) carries enough weight to need
// the polar rule; beyond it the chi(m - 1) density's factor c^(m - 2) flattens
// the cone there below the rules' error.
constexpr int PolarLimit = 12;
// The polar rule is used for a node a when that point lies this close to the
// middle of the normal b (beyond it its weight is below exp(-12.5)).
constexpr double PolarReach = 5;
// The polar rule's angle and radius rules are this much larger than `size`.
constexpr int AngleExtra = 8;
constexpr int RadiusExtra = 24;
// The rules of recent calls, per thread: a sample-size search asks for
// chi(k) at one n and again at the next, and every call for the same
// normal and Legendre rules. A cached rule is the same rule, bit for bit.
const GaussRule& Cached(char kind, int parameter, int size)
{
    thread_local std::map<std::tuple<char, int, int>, GaussRule> cache;
    const auto key = std::make_tuple(kind, parameter, size);
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    if (cache.size() >= 64)
        cache.clear();
    GaussRule rule = kind == 'c' ? ChiRule(parameter, size)
                     : kind == 'n' ? NormalRule(size)
                     : kind == 'a' ? LegendreRule(size, 0, Pi)
                                   : LegendreRule(size, 0, 1);
    return cache.emplace(key, std::move(rule)).first->second;
}
}  // namespace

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
// Why the rules converge: in these variables the integrand is an analytic
// function of (a, b, c) on their whole range, varying on the scale of the
// variables' own spread (the tails' arguments move by O(1) when a Bartlett
// variable moves by one standard deviation, for every n, also for a fixed
// case whose tails sharpen as n grows). Gauss rules for chi(k) itself (not
// Gauss-Laguerre in c^2, where the threshold's factor (1 - r), linear in c^2
// near c = 0, becomes a square-root corner) keep it smooth at c = 0, where
// chi(1) and chi(2) have their mass for n = 3 and 4 and the sample
// correlation reaches +-1. DifferenceRuleSize gives sizes whose error,
// measured against rules twice as large over d1, d2 up to 8, |rho| up to 0.95
// and n from 3 to 100,000 (tests/stats/tst_difference_power.cpp), stays
// below 1e-7.
double DifferencePower(const PowerScenario& scenario, int n, int ruleSize)
{
    const int size = ruleSize > 0 ? ruleSize : DifferenceRuleSize(n) + (scenario.model == CaseModel::Fixed ? FixedExtra : 0);
    const long double nn = n;
    const long double m = n - 1;
    const double rho = scenario.rho;
    const double sinRho = std::sqrt((1 - rho) * (1 + rho));
    const double k = scenario.model == CaseModel::Fixed ? static_cast<double>(1 / nn) : static_cast<double>(1 + 1 / nn);
    const double tc = StudentQuantileUpper(static_cast<double>(m), TailProbability(scenario));
    const double tc2 = tc * tc;
    const double tc4 = tc2 * tc2;
    const double scale = static_cast<double>((nn + 1) / (2 * nn * m * m));
    const double fourM = static_cast<double>(4 * m);
    const double fourM2 = static_cast<double>(4 * m * m);
    const double rootM = static_cast<double>(std::sqrt(m));
    const bool twoTailed = scenario.tails == 2;
    const bool upper = UpperSide(scenario);
    const double d1 = scenario.effectX;
    const double d2 = scenario.effectY;
    const double twoOneMinusRho = 2 * (1 - rho);

    // The power given the sample covariance: two normal tails (or one).
    auto given = [&](double invSx, double radius, double oneMinusR, double onePlusR) {
        const double threshold2 =
            oneMinusR * (onePlusR * onePlusR * tc4 + (fourM * onePlusR + fourM2 + onePlusR * (4 + onePlusR)) * tc2) * scale;
        const double threshold = std::sqrt(threshold2);
        const double invSy = rootM / radius;
        const double mean = d1 * invSx - d2 * invSy;
        const double gap = invSx - invSy;
        const double sd = std::sqrt(k * (gap * gap + twoOneMinusRho * invSx * invSy));
        if (twoTailed)
            return NormalCdf((mean - threshold) / sd) + NormalCdf((-mean - threshold) / sd);
        return upper ? NormalCdf((mean - threshold) / sd) : NormalCdf((-mean - threshold) / sd);
    };

    const GaussRule ruleA = Cached('c', n - 1, size);
    const GaussRule ruleB = Cached('n', 0, size);
    const GaussRule ruleC = Cached('c', n - 2, size);
    const bool polar = n <= PolarLimit;
    const GaussRule ruleAngle = polar ? Cached('a', 0, size + AngleExtra) : GaussRule{};
    const GaussRule ruleRadius = polar ? Cached('r', 0, size + RadiusExtra) : GaussRule{};
    // log of the chi(m - 1) density's normalising constant
    const double logChiNorm = -((static_cast<double>(m) - 1) / 2 - 1) * std::log(2.0) - std::lgamma((static_cast<double>(m) - 1) / 2);
    const double extraC = static_cast<double>(m) - 2;  // the power of c in the chi(m - 1) density

    long double total = 0;
    for (std::size_t i = 0; i < ruleA.nodes.size(); ++i) {
        const double a = ruleA.nodes[i];
        const double invSx = rootM / a;
        const double centre = -rho * a / sinRho;  // where u = v = 0 in (b, c)
        long double sumA = 0;
        if (polar && std::fabs(centre) < PolarReach) {
            // Polar coordinates about (centre, 0): b = centre + P cos(phi),
            // c = P sin(phi), so that r = cos(phi) and sY = sinRho P / sqrt(m).
            const double reach = std::hypot(std::fabs(centre) + 9, std::sqrt(extraC) + 9);
            for (std::size_t q = 0; q < ruleAngle.nodes.size(); ++q) {
                const double angle = ruleAngle.nodes[q];
                const double r = std::cos(angle);
                const double sine = std::sin(angle);
                const double oneMinusR = r > 0 ? sine * sine / (1 + r) : 1 - r;
                const double onePlusR = r < 0 ? sine * sine / (1 - r) : 1 + r;
                double sumAngle = 0;
                for (std::size_t l = 0; l < ruleRadius.nodes.size(); ++l) {
                    const double p = reach * ruleRadius.nodes[l];
                    const double b = centre + p * r;
                    const double c = p * sine;
                    const double density = std::exp(-b * b / 2 - c * c / 2 + extraC * std::log(c) + logChiNorm)
                                           * 0.39894228040143267794;
                    const double weight = ruleRadius.weights[l] * reach * p * density;
                    sumAngle += weight * given(invSx, sinRho * p, oneMinusR, onePlusR);
                }
                sumA += ruleAngle.weights[q] * static_cast<long double>(sumAngle);
            }
        } else {
            for (std::size_t l = 0; l < ruleC.nodes.size(); ++l) {
                const double v = sinRho * ruleC.nodes[l];
                const double v2 = v * v;
                double sumC = 0;
                for (std::size_t j = 0; j < ruleB.nodes.size(); ++j) {
                    const double u = rho * a + sinRho * ruleB.nodes[j];
                    const double radius = std::sqrt(u * u + v2);
                    const double oneMinusR = u > 0 ? v2 / (radius * (radius + u)) : (radius - u) / radius;
                    const double onePlusR = u < 0 ? v2 / (radius * (radius - u)) : (radius + u) / radius;
                    sumC += ruleB.weights[j] * given(invSx, radius, oneMinusR, onePlusR);
                }
                sumA += ruleC.weights[l] * static_cast<long double>(sumC);
            }
        }
        total += ruleA.weights[i] * sumA;
    }
    const double power = static_cast<double>(total);
    return power < 0 ? 0 : (power > 1 ? 1 : power);
}

int DifferenceRuleSize(int n)
{
    if (n <= 5)
        return 32;
    if (n <= 12)
        return 24;
    if (n <= 40)
        return 20;
    if (n <= 200)
        return 14;
    if (n <= 2000)
        return 10;
    return 8;
}

}  // namespace stats
