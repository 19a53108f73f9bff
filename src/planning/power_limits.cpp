#include <algorithm>
#include <cmath>

#include "planning/power.h"
#include "planning/power_common.h"
#include "planning/power_envelope.h"

namespace stats {

using namespace power_detail;

namespace {

// e: the effect in the units of the test's statistic as n grows, |d1| for
// the deficit test and |d1 - d2| / sqrt(2 - 2 rho) for the difference test
// (the standard deviation of zX - zY in the population).
double LimitingEffect(const PowerScenario& s)
{
    if (s.test == PowerTest::Deficit)
        return std::fabs(s.effectX);
    return std::fabs(s.effectX - s.effectY) / std::sqrt(2 * (1 - s.rho));
}

// max over sd in [low, high] of Phi(x / sd); Phi(x / sd) is monotone in sd,
// so an end is the maximum. low may be 0 (the fixed case's limit).
double TailMax(double x, double low, double high)
{
    if (x > 0)
        return low > 0 ? NormalCdf(x / low) : 1.0;
    if (x == 0)
        return 0.5;
    return NormalCdf(x / high);
}

}  // namespace

// As n grows, t tends to the case's distance from the population means in
// population standard deviations, (d + W) / 1 with W ~ N(0, 1) for a random
// case and W = 0 for a fixed one, and the critical value tends to the
// normal z. A random case's power therefore tends to Phi(e - z) (plus
// Phi(-e - z) for the second tail), a fixed case's to 1, 0 or 1/2 as e is
// above, below or at z.
double PowerLimit(const PowerScenario& scenario)
{
    const double e = LimitingEffect(scenario);
    const double z = NormalQuantileUpper(TailProbability(scenario));
    if (scenario.model == CaseModel::Fixed)
        return e > z ? 1.0 : (e < z ? 0.0 : 0.5);
    const double power = NormalCdf(e - z);
    return scenario.tails == 2 ? power + NormalCdf(-e - z) : power;
}

// An upper bound on the power at every n' >= n.
//
// With m' = n' - 1 >= m = n - 1, m' S = Sigma^(1/2) G'G Sigma^(1/2) with G an
// m' x 2 matrix of independent standard normals (m' x 1 for one task), and
// the extreme singular values of G lie in [sqrt(m') - sqrt(2) - t,
// sqrt(m') + sqrt(2) + t] with probability at least 1 - 2 exp(-t^2 / 2)
// (Gaussian concentration of the Lipschitz singular values about Gordon's
// bounds on their means). On that event every b'Sb / b'Sigma b lies in
// [(1 - eps)^2, (1 + eps)^2], eps = (sqrt(2) + t) / sqrt(m) >= the same for
// m', so sX and sY lie in [1 - eps, 1 + eps].
//
// Deficit test: it rejects only when |x* - mean| > tc s sqrt((n'+1)/n') >= z s
// (a t critical value exceeds the normal one), so only when the N(d, k)
// variable x* - mean passes z (1 - eps) on the tested side.
// Difference test: it rejects only when D^2 > (a'Sa) k(r), a = (1/sX, -1/sY),
// where a'Sa = 2 - 2r and the discrepancy test's k(r) >= tc^2 (n'+1)/n' >= z^2
// (difference_power.cpp writes the threshold out); given S,
// D / sqrt(a'Sigma a) ~ N(a'd / sqrt(a'Sigma a), k), a'Sa / a'Sigma a >=
// (1 - eps)^2 and, with |1/sX - 1|, |1/sY - 1| <= eps / (1 - eps) and
// a'Sigma a >= 2 (1 - rho) / (1 + eps)^2, the mean is at most
// (|d1 - d2| + (|d1| + |d2|) eps / (1 - eps)) (1 + eps) / sqrt(2 - 2 rho).
// In both, the case's variance k lies in [1, 1 + 1/n] (random) or (0, 1/n]
// (fixed) for every n' >= n, and the normal tails grow with the mean, so the
// power at n' is at most the tails at the largest mean, each maximised over
// the ends of the range of k, plus 2 exp(-t^2 / 2) for the event's
// complement; the bound takes the best t of a fixed set. Every ingredient
// moves the bound up as eps grows or n falls, so it holds for all n' >= n.
double power_detail::PowerUpperEnvelope(const PowerScenario& scenario, int n)
{
    const double z = NormalQuantileUpper(TailProbability(scenario));
    if (z <= 0 || n < 3)
        return 1.0;
    const double m = n - 1;
    const double nn = n;
    const bool fixed = scenario.model == CaseModel::Fixed;
    const double sdLow = fixed ? 0.0 : 1.0;
    const double sdHigh = fixed ? std::sqrt(1 / nn) : std::sqrt(1 + 1 / nn);
    double best = 1.0;
    for (double t = 1; t <= 40; t += 0.25) {
        const double eps = (std::sqrt(2.0) + t) / std::sqrt(m);
        if (eps >= 0.5)
            break;
        double mean;
        if (scenario.test == PowerTest::Deficit) {
            mean = std::fabs(scenario.effectX);
        } else {
            const double spread = std::fabs(scenario.effectX) + std::fabs(scenario.effectY);
            mean = (std::fabs(scenario.effectX - scenario.effectY) + spread * eps / (1 - eps)) * (1 + eps)
                   / std::sqrt(2 * (1 - scenario.rho));
        }
        const double critical = z * (1 - eps);
        double bound = TailMax(mean - critical, sdLow, sdHigh);
        if (scenario.tails == 2)
            bound += TailMax(-mean - critical, sdLow, sdHigh);
        bound += 2 * std::exp(-t * t / 2);
        best = std::min(best, bound);
    }
    return best;
}

}  // namespace stats
