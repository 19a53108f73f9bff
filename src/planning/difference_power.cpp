#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include "numerics/gauss_rules.h"
#include "planning/power.h"
#include "planning/power_common.h"

namespace stats {
namespace power_detail {

// With f the chi(2m) density, x^(2m - 1) exp(-x^2 / 2) / (2^(m - 1) (m - 1)!),
// integration by parts of J_j = int_0^inf x^j exp(-x^2 / 2) Phi(a - beta x) dx
// gives J_1 = Phi(a) - beta K_0 and J_j = (j - 1) J_(j-2) - beta K_(j-1), with
//   K_i = int_0^inf x^i exp(-x^2 / 2) phi(a - beta x) dx,
// so that E Phi(a - beta x) = J_(2m-1) / (2m - 2)!! is
//   Phi(a) - beta sum_(i < m) K_(2i) / (2i)!!,
// a sum of positive terms. Completing the square, exp(-x^2 / 2) phi(a - beta x)
// = phi(a s) exp(-(x - mu)^2 / (2 s^2)) with s^2 = 1 / (1 + beta^2) and
// mu = a beta s^2, so the K_i are moments of a normal truncated at 0:
//   K_0 = s phi(a s) sqrt(2 pi) Phi(mu / s),  K_1 = mu K_0 + s^2 phi(a),
//   K_i = mu K_(i-1) + (i - 1) s^2 K_(i-2).
// The recurrence carries h_i = K_i / i!! (ratio = (i - 1)!! / i!!), which
// stays of order one. For mu < 0 it runs against its minimal solution, but
// the digits it loses are relative to phi(a s) e^(mu^2 / 2) / (2i)!!, far
// below the result's last place; checked against Boost's noncentral t.
// Cost: two erfc, two exp and 2m steps, in place of a Gauss rule in x;
// a and -a together share the exps.
ChiNormal::ChiNormal(int m) : m_(m)
{
    double ratio = 1;
    for (int i = 2; i <= 2 * m - 2; ++i) {
        ratio = 1 / (i * ratio);
        steps_.push_back({ratio, (i - 1.0) / i});
    }
}

ChiNormalTails ChiNormal::Cdfs(double a, double beta, bool both) const
{
    const double s2 = 1 / (1 + beta * beta);
    const double s = std::sqrt(s2);
    const double phiA = numerics::NormalDensity(a);
    const double start = s * std::exp(-a * a * s2 / 2);
    // The recurrences at a and at -a run side by side: two independent
    // chains keep the processor busy where one would wait on the last product.
    const double muUp = a * beta * s2;
    const double muDown = -muUp;
    double previousUp = start * NormalCdf(muUp / s);  // h_0
    double currentUp = muUp * previousUp + s2 * phiA;  // h_1
    double sumUp = previousUp;
    double previousDown = both ? start * NormalCdf(muDown / s) : 0;
    double currentDown = muDown * previousDown + s2 * phiA;
    double sumDown = previousDown;
    for (std::size_t j = 0; j < steps_.size(); ++j) {  // i = j + 2
        const double ratio = steps_[j].ratio;
        const double fraction = steps_[j].fraction * s2;
        const double nextUp = muUp * ratio * currentUp + fraction * previousUp;
        const double nextDown = muDown * ratio * currentDown + fraction * previousDown;
        previousUp = currentUp;
        currentUp = nextUp;
        previousDown = currentDown;
        currentDown = nextDown;
        if (j % 2 == 0) {
            sumUp += nextUp;
            sumDown += nextDown;
        }
    }
    ChiNormalTails result;
    result.upper = NormalCdf(a) - beta * sumUp;
    if (both)
        result.lower = NormalCdf(-a) - beta * sumDown;
    return result;
}

}  // namespace power_detail

using namespace power_detail;
using numerics::GaussRule;
using numerics::ChiRule;
using numerics::NormalRule;
using numerics::LegendreRule;

namespace {
// A fixed case's tails are sharper (its variance is 1/n, not 1 + 1/n): larger rules.
constexpr int FixedExtra = 8;
constexpr double Pi = 3.14159265358979323846;
// Up to this n the small-sample rule is used (see SmallSamplePower); its
// cost grows with n (the closed form in the scale takes 2n steps).
constexpr int SmallLimit = 45;
// A fixed case whose effects share a sign takes the small-sample rule at
// every n (see DifferencePower), above SmallLimit with this Gauss rule in
// the scale.
constexpr int ScaleRuleSize = 10;
// The small-sample rule's adaptive rule in lambda: its initial panels, their
// most, and its tolerance (on the Kronrod-Gauss differences, far larger than
// the Kronrod rule's own error; the smallest n, whose weight has the longest
// tails, need the tightest).
constexpr int InitialPanels = 2;
constexpr std::size_t MaxPanels = 64;
double LambdaTolerance(int n) { return n <= 5 ? 1e-6 : (n <= 45 ? 1e-5 : 1e-6); }

double Clamp(double power) { return power < 0 ? 0 : (power > 1 ? 1 : power); }
// x^k for k >= 0, by squaring (a few products, where exp and log cost more)
double Power(double x, int k)
{
    double result = 1;
    for (; k > 0; k /= 2, x *= x)
        if (k % 2)
            result *= x;
    return result;
}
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

// The worksheet's test given the controls' sample covariance (see
// DifferencePower for the reduction): its threshold on D, and the rejection
// probability.
struct GivenCovariance {
    double d1, d2;
    double k;               // the variance of the case's distance, in units of Sigma
    double twoOneMinusRho;  // 2 (1 - rho)
    double tc2, tc4;        // the critical value's square and fourth power
    double scale;           // (n + 1) / (2 n m^2)
    double fourM, fourM2;   // 4 m, 4 m^2
    double rootM;
    bool twoTailed, upper;

    double Threshold(double oneMinusR, double onePlusR) const
    {
        return std::sqrt(oneMinusR * (onePlusR * onePlusR * tc4 + (fourM * onePlusR + fourM2 + onePlusR * (4 + onePlusR)) * tc2)
                         * scale);
    }

    // The probability of rejection given S: D is N(mean, sd^2), rejected
    // beyond the threshold.
    double Reject(double mean, double sd, double threshold) const
    {
        if (twoTailed)
            return NormalCdf((mean - threshold) / sd) + NormalCdf((-mean - threshold) / sd);
        return upper ? NormalCdf((mean - threshold) / sd) : NormalCdf((-mean - threshold) / sd);
    }

    // The same averaged over the scale of S: D / sd = N(delta, 1) and
    // threshold / sd = beta x, x ~ chi(2m).
    double Tails(const ChiNormal& chi, double delta, double beta) const
    {
        if (!twoTailed)
            return chi.Cdf(upper ? delta : -delta, beta);
        const ChiNormalTails both = chi.Cdfs(delta, beta);
        return both.upper + both.lower;
    }
};

bool SmallSampleRule(const PowerScenario& s, int n)
{
    return n <= SmallLimit || (s.model == CaseModel::Fixed && s.effectX * s.effectY > 0);
}

// The small-sample rule. For n up to SmallLimit the product rule below
// converges slowly, or not at all where the power given S dips (see
// DifferencePower): where sX and sY vanish the power given S tends to 1 at a
// rate that depends on the direction of approach (two cones, at u = v = 0
// and at a = b = c = 0), and chi(1) and chi(2) put weight there. So the
// sample covariance is described by its own coordinates instead:
//   sX = l cos(psi), sY = l sin(psi), r = cos(phi),
// whose joint density (the Wishart density of m S, Jacobian 4 m^3 sX^2 sY^2)
// is proportional to
//   l^(2m - 1) (cos psi sin psi)^(m - 1) sin(phi)^(m - 2)
//   exp(-l^2 q / 2),  q = m (1 - rho r sin 2psi) / (1 - rho^2).
// Given (psi, phi), x = l sqrt(q) is chi(2m), and the scale l is integrated
// in closed form: D / sd and the threshold over sd are linear in l, so each
// tail of the power given S is Phi(delta - beta x), whose expectation over
// x is ChiNormal::Cdf (exact: no cone is left in the remaining integrand).
// With lambda = log tan psi the weight of (lambda, phi) left after
// integrating l out is
//   sin(phi)^(m - 2) / (cosh lambda - rho cos phi)^m,
// smooth, but gathered (more so as n grows or |rho| nears 1) about
// lambda = 0 and phi = arccos(rho) with spread w = sqrt((1 - rho^2) / m); so
// lambda = w sinh(v) and phi = arccos(rho) + w sinh(t), over the ranges that
// hold the weight: a Gauss-Legendre rule of `size` nodes in t, an adaptive
// rule in v (see below). The weight is normalised by its own quadrature, so
// that its error cancels in the ratio. cosh(lambda) - rho cos(phi) is formed from 2 sinh^2(lambda / 2),
// 1 - |rho| and 1 -+ r = 2 sin^2(phi / 2) or 2 cos^2(phi / 2), so that nothing
// cancels near the peak; so are 1 / cos(psi) - 1 / sin(psi) and the
// threshold's 1 - r and 1 + r.
double SmallSamplePower(int n, double rho, int size, bool finer, const GivenCovariance& given)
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
    const GaussRule unit = Cached('r', 0, size);
    const double scaleQ = m / ((1 - rho) * (1 + rho));
    // Above SmallLimit (a fixed case whose power dips) the scale takes a
    // chi(2m) Gauss rule instead of the closed form, whose cost grows with m.
    const bool closedForm = n <= SmallLimit;
    const ChiNormal chi(closedForm ? n - 1 : 1);
    const GaussRule scaleRule = closedForm ? GaussRule{} : Cached('c', 2 * (n - 1), (finer ? 2 : 1) * ScaleRuleSize);
    const double peakGap = 1 - absRho;
    // For large m the weight is scaled by its value at lambda = 0, r = rho,
    // about its mode, in logarithms (its powers would underflow).
    const double logMode = (m - 2) / 2 * std::log((1 - rho) * (1 + rho)) - m * std::log((1 - rho) * (1 + rho));

    // What depends on phi alone, once per node of its rule.
    struct Angle {
        double weight;     // dphi sin(phi)^(m - 2), or dphi alone for large m
        double logSin;     // (m - 2) log sin(phi), for large m
        double oneMinusRhoR;
        double threshold;  // of the worksheet's test, given r
    };
    std::vector<Angle> angles;
    angles.reserve(unit.nodes.size());
    for (std::size_t j = 0; j < unit.nodes.size(); ++j) {
        const double t = tLow + (tHigh - tLow) * unit.nodes[j];
        const double dPhi = (tHigh - tLow) * unit.weights[j] * spread * std::cosh(t);
        const double phi = std::min(Pi, std::max(0.0, centre + spread * std::sinh(t)));
        const double halfSin = std::sin(phi / 2);
        const double halfCos = std::cos(phi / 2);
        const double oneMinusR = 2 * halfSin * halfSin;
        const double onePlusR = 2 * halfCos * halfCos;
        double weight = dPhi;
        const double logSin = m > 2 ? (m - 2) * std::log(std::sin(phi)) : 0;
        if (closedForm)
            weight *= std::exp(logSin);
        // 1 - rho r = (1 - |rho|) + |rho| (1 -+ r)
        const double oneMinusRhoR = (1 - absRho) + absRho * (rho >= 0 ? oneMinusR : onePlusR);
        angles.push_back({weight, logSin, oneMinusRhoR, given.Threshold(oneMinusR, onePlusR)});
    }

    // The weighted power and the weight integrated over phi at one v, times
    // dlambda / dv.
    struct Slice {
        long double power = 0, mass = 0;
    };
    auto slice = [&](double v) {
        const double lambda = spread * std::sinh(v);
        const double dLambda = spread * std::cosh(v);
        const double coshLambda = std::cosh(lambda);
        const double halfSinh = std::sinh(lambda / 2);
        const double coshMinusOne = 2 * halfSinh * halfSinh;
        // 1 / cos(psi) and 1 / sin(psi), and their difference
        const double norm = std::sqrt(2 * coshLambda);
        const double secX = norm * std::exp(lambda / 2);
        const double secY = norm * std::exp(-lambda / 2);
        const double secGap = 2 * norm * halfSinh;
        // D l and its standard deviation times l, given psi
        const double mean = given.d1 * secX - given.d2 * secY;
        const double sd = std::sqrt(given.k * (secGap * secGap + given.twoOneMinusRho * secX * secY));
        const double delta = mean / sd;
        const double rootRatio = std::sqrt(coshLambda / scaleQ) / sd;  // beta / threshold, but for sqrt(gap)
        Slice result;
        for (const Angle& angle : angles) {
            const double gap = coshMinusOne + angle.oneMinusRhoR;  // cosh(lambda) - rho r
            const double weight = dLambda * angle.weight
                                  * (closedForm ? 1 / Power(gap / peakGap, n - 1)
                                                : std::exp(angle.logSin - m * std::log(gap) - logMode));
            if (weight == 0)
                continue;
            const double beta = angle.threshold * rootRatio / std::sqrt(gap);
            double power = 0;
            if (closedForm) {
                power = given.Tails(chi, delta, beta);
            } else {
                for (std::size_t k = 0; k < scaleRule.nodes.size(); ++k)
                    power += scaleRule.weights[k] * given.Reject(delta, 1, beta * scaleRule.nodes[k]);
            }
            result.power += weight * static_cast<long double>(power);
            result.mass += weight;
        }
        return result;
    };

    // lambda (through v) by a globally adaptive Gauss-Kronrod rule: the
    // power given lambda dips to nearly nothing where the case's expected
    // difference vanishes, lambda0 = log(d2 / d1) when d1 and d2 share a
    // sign, between walls as steep as the case model makes them (a fixed
    // case's are the steepest); lambda0 is a breakpoint, and panels are
    // split, the worst first, until the Kronrod-Gauss differences of the
    // weighted power and of the weight together fall below LambdaTolerance
    // of the weight.
    using Kronrod = boost::math::quadrature::gauss_kronrod<double, 15>;
    using Gauss = boost::math::quadrature::gauss<double, 7>;
    struct Panel {
        double low, high;
        long double power, mass;
        double error;
    };
    auto integrate = [&](double low, double high) {
        const double centre = (low + high) / 2;
        const double half = (high - low) / 2;
        long double kronrodPower = 0, kronrodMass = 0, gaussPower = 0, gaussMass = 0;
        for (std::size_t i = 0; i < Kronrod::abscissa().size(); ++i) {
            const double x = Kronrod::abscissa()[i];
            Slice values = slice(centre + half * x);
            if (x != 0) {
                const Slice other = slice(centre - half * x);
                values.power += other.power;
                values.mass += other.mass;
            }
            kronrodPower += Kronrod::weights()[i] * values.power;
            kronrodMass += Kronrod::weights()[i] * values.mass;
            if (i % 2 == 0) {
                gaussPower += Gauss::weights()[i / 2] * values.power;
                gaussMass += Gauss::weights()[i / 2] * values.mass;
            }
        }
        const double error =
            static_cast<double>(half * (std::fabs(kronrodPower - gaussPower) + std::fabs(kronrodMass - gaussMass)));
        return Panel{low, high, half * kronrodPower, half * kronrodMass, error};
    };
    std::vector<double> breaks;
    for (int i = 0; i <= InitialPanels; ++i)
        breaks.push_back(-vMax + 2 * vMax * i / InitialPanels);
    if (given.d1 * given.d2 > 0) {
        const double dip = std::asinh(std::log(given.d2 / given.d1) / spread);
        if (std::fabs(dip) < vMax)
            breaks.push_back(dip);
    }
    std::sort(breaks.begin(), breaks.end());
    std::vector<Panel> panels;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        if (breaks[i + 1] > breaks[i])
            panels.push_back(integrate(breaks[i], breaks[i + 1]));
    auto sum = [&] {
        long double mass = 0;
        double error = 0;
        for (const Panel& panel : panels) {
            mass += panel.mass;
            error += panel.error;
        }
        return std::make_pair(mass, error);
    };
    for (auto [mass, error] = sum(); error > LambdaTolerance(n) * mass && panels.size() < MaxPanels; std::tie(mass, error) = sum()) {
        const auto worst = std::max_element(panels.begin(), panels.end(),
                                            [](const Panel& a, const Panel& b) { return a.error < b.error; });
        const double low = worst->low, high = worst->high, middle = (low + high) / 2;
        *worst = integrate(low, middle);
        panels.push_back(integrate(middle, high));
    }
    if (finer) {
        std::vector<Panel> halves;
        for (const Panel& panel : panels) {
            const double middle = (panel.low + panel.high) / 2;
            halves.push_back(integrate(panel.low, middle));
            halves.push_back(integrate(middle, panel.high));
        }
        panels = std::move(halves);
    }
    long double total = 0;
    long double mass = 0;
    for (const Panel& panel : panels) {
        total += panel.power;
        mass += panel.mass;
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
// Bartlett variable moves by one standard deviation), except near the
// surface where d1 / sX = d2 / sY: there the power given S dips, between
// walls whose steepness grows with |d1| and |d2| and, for a fixed case, with
// n. It is not smooth where sY or sX vanishes (a cone, see
// SmallSamplePower), but there the chi densities' factors c^(m - 2) and
// a^(m - 1) flatten it below the rules' error; for smaller n the
// small-sample rule takes over, which also resolves the dip. DifferenceRuleSize
// gives sizes whose difference from rules twice as large (for the
// small-sample rule: phi's rule doubled and every panel of lambda's halved),
// over d1, d2 up to 8, |rho| up to 0.95 and n from 3 to 100,000
// (tests/stats/tst_difference_power.cpp), stays below 1e-7, or 3e-7 for a
// fixed case above SmallLimit whose effects share a sign. Such a case takes
// the small-sample rule at every n, since the product rule does not follow
// its dip (d1 = -8, d2 = -7, rho = 0.95: rules twice as large differed by up
// to 1e-2 between n = 46 and 2000); it costs more than the product rule
// would (about 1.2 ms on average, up to about 6 ms, against 0.3 to 1.3 ms).
double DifferencePower(const PowerScenario& scenario, int n, int ruleSize)
{
    const long double nn = n;
    const long double m = n - 1;
    const double rho = scenario.rho;
    const double sinRho = std::sqrt((1 - rho) * (1 + rho));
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

    const int size = ruleSize > 0 ? ruleSize : DifferenceRuleSize(scenario, n);
    if (SmallSampleRule(scenario, n))
        return Clamp(SmallSamplePower(n, rho, size, ruleSize > DifferenceRuleSize(scenario, n), given));

    const GaussRule& ruleA = Cached('c', n - 1, size);
    const GaussRule& ruleB = Cached('n', 0, size);
    const GaussRule& ruleC = Cached('c', n - 2, size);
    const double rootM = given.rootM;
    long double total = 0;
    for (std::size_t i = 0; i < ruleA.nodes.size(); ++i) {
        const double a = ruleA.nodes[i];
        const double invSx = rootM / a;
        long double sumA = 0;
        for (std::size_t l = 0; l < ruleC.nodes.size(); ++l) {
            const double v = sinRho * ruleC.nodes[l];
            const double v2 = v * v;
            double sumC = 0;
            for (std::size_t j = 0; j < ruleB.nodes.size(); ++j) {
                const double u = rho * a + sinRho * ruleB.nodes[j];
                const double radius = std::sqrt(u * u + v2);
                const double oneMinusR = u > 0 ? v2 / (radius * (radius + u)) : (radius - u) / radius;
                const double onePlusR = u < 0 ? v2 / (radius * (radius - u)) : (radius + u) / radius;
                const double invSy = rootM / radius;
                const double mean = given.d1 * invSx - given.d2 * invSy;
                const double gap = invSx - invSy;
                const double sd = std::sqrt(given.k * (gap * gap + given.twoOneMinusRho * invSx * invSy));
                sumC += ruleB.weights[j] * given.Reject(mean, sd, given.Threshold(oneMinusR, onePlusR));
            }
            sumA += ruleC.weights[l] * static_cast<long double>(sumC);
        }
        total += ruleA.weights[i] * sumA;
    }
    return Clamp(static_cast<double>(total));
}

int DifferenceRuleSize(const PowerScenario& scenario, int n)
{
    // phi's rule: n = 3, with no sin(phi) factor in the weight, takes the most
    if (SmallSampleRule(scenario, n) && n > SmallLimit)
        return 48;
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

}  // namespace stats
