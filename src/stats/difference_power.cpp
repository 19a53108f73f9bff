#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "stats/gauss_rules.h"
#include "stats/power.h"
#include "stats/power_common.h"

namespace stats {

using namespace power_detail;

namespace {
// A fixed case's tails are sharper (its variance is 1/n, not 1 + 1/n): larger rules.
constexpr int FixedExtra = 8;
constexpr double Pi = 3.14159265358979323846;
// Up to this n the small-sample rule is used (see SmallSamplePower).
constexpr int SmallLimit = 12;
// The small-sample rule's rules in lambda and phi are this much larger than `size`.
constexpr int AngleExtra = 16;

double Clamp(double power) { return power < 0 ? 0 : (power > 1 ? 1 : power); }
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
                                   : LegendreRule(size, 0, 1);
    return cache.emplace(key, std::move(rule)).first->second;
}
}  // namespace

// The small-sample rule. For n up to SmallLimit the product rule above
// converges slowly: where sX and sY vanish the power given S tends to 1 at a
// rate that depends on the direction of approach (two cones, at u = v = 0
// and at a = b = c = 0), and chi(1) and chi(2) put weight there. So the
// sample covariance is described by its own coordinates instead:
//   sX = l cos(psi), sY = l sin(psi), r = cos(phi),
// whose joint density (the Wishart density of m S, Jacobian 4 m^3 sX^2 sY^2)
// is proportional to
//   l^(2m - 1) (cos psi sin psi)^(m - 1) sin(phi)^(m - 2)
//   exp(-l^2 q / 2),  q = m (1 - rho r sin 2psi) / (1 - rho^2).
// Given (psi, phi), x = l sqrt(q) is chi(2m) (a Gauss rule for chi(2m)), and
// the power given S is smooth in l: its tails' arguments are linear in l.
// With lambda = log tan psi the weight of (lambda, phi) left after
// integrating l out is
//   sin(phi)^(m - 2) / (cosh lambda - rho cos phi)^m,
// smooth, but gathered (more so as n grows or |rho| nears 1) about
// lambda = 0 and phi = arccos(rho) with spread w = sqrt((1 - rho^2) / m); so
// lambda = w sinh(v) and phi = arccos(rho) + w sinh(t), with Gauss-Legendre
// rules in v and t over the ranges that hold the weight. The
// weight is normalised by its own quadrature, so that its error cancels in
// the ratio. cosh(lambda) - rho cos(phi) is formed from 2 sinh^2(lambda / 2),
// 1 - |rho| and 1 -+ r = 2 sin^2(phi / 2) or 2 cos^2(phi / 2), so that nothing
// cancels near the peak.
template <typename Given>
double SmallSamplePower(int n, double rho, int size, const Given& given)
{
    const double m = n - 1;
    const double absRho = std::fabs(rho);
    // The sample correlation gathers about rho, and log(sY / sX) about 0,
    // both with spread about sqrt((1 - rho^2) / m).
    const double spread = std::sqrt((1 - rho) * (1 + rho) / m);
    const double centre = std::acos(rho);
    const double tLow = std::asinh(-centre / spread);
    const double tHigh = std::asinh((Pi - centre) / spread);
    const double lambdaMax = 3 + 36 / m;
    const double vMax = std::asinh(lambdaMax / spread);
    const GaussRule& unit = Cached('r', 0, size + AngleExtra);
    const std::vector<double> unitNodes = unit.nodes;
    const std::vector<double> unitWeights = unit.weights;
    const GaussRule ruleX = Cached('c', 2 * (n - 1), size);
    const double rootM = std::sqrt(m);
    const double scaleQ = m / ((1 - rho) * (1 + rho));
    const double logPeak = -m * std::log(1 - absRho + 1e-300);

    long double total = 0;
    long double mass = 0;
    for (std::size_t i = 0; i < unitNodes.size(); ++i) {
        const double v = -vMax + 2 * vMax * unitNodes[i];
        const double lambda = spread * std::sinh(v);
        const double dLambda = 2 * vMax * unitWeights[i] * spread * std::cosh(v);
        const double coshLambda = std::cosh(lambda);
        const double halfSinh = std::sinh(lambda / 2);
        const double coshMinusOne = 2 * halfSinh * halfSinh;
        const double norm = std::sqrt(2 * coshLambda);
        const double cosPsi = std::exp(-lambda / 2) / norm;
        const double sinPsi = std::exp(lambda / 2) / norm;
        for (std::size_t j = 0; j < unitNodes.size(); ++j) {
            const double t = tLow + (tHigh - tLow) * unitNodes[j];
            const double dPhi = (tHigh - tLow) * unitWeights[j] * spread * std::cosh(t);
            const double phi = std::min(Pi, std::max(0.0, centre + spread * std::sinh(t)));
            const double halfSin = std::sin(phi / 2);
            const double halfCos = std::cos(phi / 2);
            const double oneMinusR = 2 * halfSin * halfSin;
            const double onePlusR = 2 * halfCos * halfCos;
            // 1 - rho r = (1 - |rho|) + |rho| (1 -+ r)
            const double oneMinusRhoR = (1 - absRho) + absRho * (rho >= 0 ? oneMinusR : onePlusR);
            const double gap = coshMinusOne + oneMinusRhoR;  // cosh(lambda) - rho r
            const double sinPhi = std::sin(phi);
            double logWeight = -m * std::log(gap) - logPeak;
            if (m > 2)
                logWeight += (m - 2) * std::log(sinPhi);
            const double weight = dLambda * dPhi * std::exp(logWeight);
            if (weight == 0)
                continue;
            const double q = scaleQ * gap / coshLambda;
            const double rootQ = std::sqrt(q);
            double sum = 0;
            for (std::size_t k = 0; k < ruleX.nodes.size(); ++k) {
                const double l = ruleX.nodes[k] / rootQ;
                sum += ruleX.weights[k] * given(1 / (l * cosPsi), rootM * l * sinPsi, oneMinusR, onePlusR);
            }
            total += weight * static_cast<long double>(sum);
            mass += weight;
        }
    }
    return static_cast<double>(total / mass);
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
// Bartlett variable moves by one standard deviation, for every n, also for
// a fixed case whose tails sharpen as n grows; a fixed case's rules are
// larger all the same). It is not smooth where sY or sX vanishes (a cone,
// see SmallSamplePower), but there the chi densities' factors c^(m - 2) and
// a^(m - 1) flatten it below the rules' error; for smaller n the
// small-sample rule takes over. DifferenceRuleSize gives sizes whose
// difference from rules twice as large, over d1, d2 up to 8, |rho| up to
// 0.95 and n from 3 to 100,000 (tests/stats/tst_difference_power.cpp), stays
// below 1e-7, except at n = 3 with |rho| near 1, where it is up to about 2e-6.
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
    if (n <= SmallLimit)
        return Clamp(SmallSamplePower(n, rho, size, given));

    long double total = 0;
    for (std::size_t i = 0; i < ruleA.nodes.size(); ++i) {
        const double a = ruleA.nodes[i];
        const double invSx = rootM / a;
        long double sumA = 0;
        {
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
    return Clamp(static_cast<double>(total));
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
