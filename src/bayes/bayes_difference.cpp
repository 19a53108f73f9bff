#include "bayes/bayes_difference.h"

#include "numerics/normal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/trigamma.hpp>
#include <boost/math/tools/roots.hpp>

// The reduction. Every quantity is invariant under rescaling each task, so
// the tasks are taken in the units of their residual SDs: the case's scores
// are zX, zY (minus their predicted scores), S = c R with R the (partial)
// correlation matrix, c = N - 1 for the standard prior and N - 2 for the
// calibrated one (its scale (N - 2) S / (N - 1)), N = n - k. Sigma's
// posterior is inverse Wishart IW(S, nu), nu = N (standard) or N - 2
// (calibrated, times sqrt(1 - rho^2)).
//
// 1. mu given Sigma is N(yhat, h Sigma), and z* is a fixed linear form in mu
//    of variance h: z* | Sigma ~ N(m, h), m = (zX / s1 - zY / s2) /
//    sqrt(2 - 2 rho). So E[p-hat | Sigma] = Phi(+-m / sqrt(1 + h)) and
//    P(z* <= q | Sigma) = Phi((q - m) / sqrt(h)).
// 2. Sigma in (1/s1, 1/s2, rho): its density is
//    (1 - rho^2)^-(nu+3)/2 (l1 l2)^(nu-1) exp(-c Q(l) / (2 (1 - rho^2))),
//    l = (1/s1, 1/s2), Q = l1^2 + l2^2 - 2 r rho l1 l2, and m is linear in l
//    given rho. In polar coordinates l = R (cos phi, sin phi) the radius is
//    R = X / sqrt(a(phi, rho)) with X ~ chi(2 nu) independent of the angles,
//    so m = X M(phi, rho): the direction of the mean and its length part.
// 3. With omega = log(s1 / s2) = log tan phi and theta = atanh rho,
//    D = cosh omega cosh theta - r sinh theta = A cosh(theta - eta),
//    A = sqrt(cosh^2 omega - r^2), tanh eta = r / cosh omega. theta - eta = t
//    given omega has a density proportional to cosh^-nu t (calibrated) or
//    cosh^(1-nu) t (1 + tanh eta tanh t) (standard), and
//    M = Omega(omega) T(t) with T^2 = 2 / (1 + e^-2t) and
//        Omega = (zX e^-omega/2 - zY e^omega/2) / (2 sqrt(c (cosh omega - r))).
//    T^2 / 2 is Beta(nu/2, nu/2) (calibrated), or the mixture of
//    Beta((nu+1)/2, (nu-1)/2) and Beta((nu-1)/2, (nu+1)/2) with weights
//    (1 +- tanh eta) / 2 (standard); a Gamma(a + b) times an independent
//    Beta(a, b) is Gamma(a), so X T = sqrt(2) chi(f), f = nu (calibrated),
//    or nu + 1 and nu - 1 with those weights (standard). Hence
//        m = sqrt(2) Omega(omega) chi(f),
//    and two of Sigma's three variables leave in closed form: the p is
//    E[F_t(+-sqrt(2 f / (1 + h)) Omega; f)] over omega alone (F_t Student's
//    t distribution function with f degrees of freedom, Boost's), and
//    P(z* <= q) = E[Phi((q - sqrt(2) Omega chi) / sqrt(h))] over omega and
//    chi(f).
// 4. omega's density is cosh omega (cosh^2 omega - r^2)^-(nu+1)/2 (standard)
//    or (cosh^2 omega - r^2)^-nu/2 (calibrated), singular at cosh omega = r,
//    only acos |r| from the real axis; sinh omega = sqrt(1 - r^2) sinh xi
//    moves every singularity of the density and of Omega to |Im xi| = pi / 2
//    and makes the density cosh^-nu xi (standard) or cosh^(1-nu) xi /
//    cosh omega (calibrated). Both remaining variables are integrated by the
//    trapezoid rule, which converges geometrically for integrands analytic in
//    a strip: xi on a grid uniform in a variable v, dense where Omega crosses
//    zero (XiMap below), chi on x = l log(1 + e^(u / l)), uniform in u, which
//    leaves x^(f-1) e^(-x^2/2) dx analytic and decaying like e^(f u / l)
//    towards x = 0.
// 5. The steps. The integrands are the densities times normal distribution
//    functions of m, whose width is sqrt(h). In chi, m = sqrt(2) Omega x
//    moves by at most sqrt(2) |Omega| du per step: the step is set so that
//    this stays below a fixed fraction of sqrt(h) (at each xi node, on a
//    power-of-two subset of one fine chi grid). In xi, averaged over chi, the
//    integrands change where log |Omega| changes by chi's relative spread, or
//    Omega by sqrt(h) / chi where it crosses zero; the step follows the
//    steepest such change on the posterior, node by node. No step depends on
//    a node budget: at every input answered the rule is as fine as the
//    accuracy asks; a case that would need more than MaxNodes nodes for it
//    (scores hundreds of SDs out) is refused, counted before any node is made.
//    The edge inputs (tests/bayes/edge_inputs.h) take at most a few hundred
//    xi nodes and a few hundred thousand nodes in all.
// 6. The quantiles of z* solve P(z* <= q) = alpha by Halley's method, first
//    on the nodes (m, weight) grouped by m into buckets (Quantile below),
//    then on the nodes; a sum over the nodes takes only those whose m lies
//    within 9 sqrt(h) of q (the others count whole or not at all). The
//    percentage's bounds are 100 Phi at those quantiles (with the signs
//    turned when the difference is positive, where the p is 1 - Phi(z*)).
// Sums run in long double in a fixed order: the same bits on every run.
//
// Accuracy, at every input answered: the p to 1e-6, the bounds of z* and of
// the percentage to 1e-4 (in z and in percentage points). Shown in
// tests/bayes: the grid twice as fine agrees on the 800 edge inputs to
// 1.1e-10 in the p and 5.4e-6 in z (tst_bayes_edges), seeded simulations of
// the conditional posterior and of the full model over covariates and tasks
// agree within four standard errors (tst_bayes_simulation), Boost's nested
// adaptive rule over Sigma's own three variables gives the same p to 5e-11
// (tst_bayes_quadrature), and the published worked example is reproduced
// (tst_bayes_difference).

namespace stats {
namespace {

using Extended = long double;

namespace policies = boost::math::policies;
using Policy = policies::policy<policies::domain_error<policies::ignore_error>,
                                policies::overflow_error<policies::ignore_error>,
                                policies::evaluation_error<policies::ignore_error>>;

using numerics::NormalCdf;
using numerics::NormalDensity;

// Nodes whose weight falls below e^LogWeightFloor of the heaviest on their
// axis are left out (about 2e-16 each, on axes of at most a few thousand
// nodes).
constexpr double LogWeightFloor = -36;
// The xi step for the density alone: cosh^-nu xi is analytic within
// |Im xi| < pi / 2, where the trapezoid rule's error is about
// exp(-pi^2 / step), below e^-32 at 0.3; for many controls the density is
// near normal with SD 1 / sqrt(nu) and a step of 0.75 SD keeps the error
// about exp(-2 pi^2 / 0.75^2), below e^-35.
constexpr double XiDensityStep = 0.3;
constexpr double XiDensityStepSds = 0.75;
// The xi step for the integrands: at most this over their steepest rate of
// change (in units of their own width), so that a step moves them by at most
// 0.6 widths: the trapezoid rule's error about exp(-2 pi^2 / 0.6^2) = e^-55
// for a normal-shaped change.
constexpr double XiWidthsPerStep = 0.6;
// The chi step in u for the density alone: chi's SD is at least 0.6 and the
// map x(u) is analytic within |Im u| < pi l: an error below e^-39.
constexpr double ChiDensityStep = 0.25;
constexpr double SoftplusScale = 0.5;  // l in x = l log(1 + e^(u / l))
// m's step between chi nodes, in units of sqrt(h): the kernel is a normal of
// SD sqrt(h), on which the trapezoid rule's error is about
// exp(-2 pi^2 / 0.7^2) = e^-40.
constexpr double KernelStep = 0.7;
// Nodes of the product lighter than this fraction of the total are left out:
// the weight dropped stays below 1e-10.
constexpr double NodeFloor = 1e-16;
// The most nodes a case may take on the program's grid (times the square of
// the refinement on a finer one): about 20 ms and 40 MB. The count grows with
// the range of m in units of sqrt(h), which only scores hundreds of SDs from
// the controls' reach; such a case is refused rather than answered less
// accurately.
constexpr double MaxNodes = 1e6;
// The most xi nodes, likewise: a few hundred at the edge inputs, the cost of a
// Student t distribution function each.
constexpr double MaxXiNodes = 20000;
// Where the xi steps are chosen, nodes lighter than e^LogSteepnessFloor
// (1e-12) of the heaviest are passed over: what they carry changes nothing at
// the accuracy asked.
constexpr double LogSteepnessFloor = -27.6;
// A normal distribution function this many SDs away counts as 0 or 1
// (Phi(-9) = 1.1e-19).
constexpr double KernelReach = 9;

// The case in its residual standard units and the posterior's constants.
struct Case {
    double zX;
    double zY;
    double r;
    double c;    // S = c R
    double nu;   // Sigma's degrees of freedom
    double h;    // mu's variance factor
    bool calibrated;
};

// log cosh x without overflow.
double LogCosh(double x)
{
    const double a = std::fabs(x);
    return a + std::log1p(std::exp(-2 * a)) - std::numbers::ln2;
}

// What one xi node fixes.
struct XiNode {
    double logWeight;  // the density of xi, up to a constant
    double omega;      // sqrt(2) Omega: m = omega chi
    double tanhEta;    // r / cosh omega: the standard prior's mixture weight
};

XiNode AtXi(const Case& c, double xi)
{
    const double oneMinusR2 = (1 - c.r) * (1 + c.r);
    const double sinhOmega = std::sqrt(oneMinusR2) * std::sinh(xi);
    const double coshOmega = std::hypot(1.0, sinhOmega);
    // e^omega without cancellation, and cosh omega - r as
    // (cosh omega - 1) + (1 - r).
    const double expOmega = sinhOmega >= 0 ? coshOmega + sinhOmega : 1 / (coshOmega - sinhOmega);
    const double coshMinusR = sinhOmega * sinhOmega / (coshOmega + 1) + (1 - c.r);
    const double root = std::sqrt(expOmega);
    XiNode node;
    node.omega = (c.zX / root - c.zY * root) / std::sqrt(2 * c.c * coshMinusR);
    node.tanhEta = c.r / coshOmega;
    node.logWeight = c.calibrated ? (1 - c.nu) * LogCosh(xi) - std::log(coshOmega) : -c.nu * LogCosh(xi);
    return node;
}

// A chi(f) variable on the softplus map, at the finest step; level L is the
// trapezoid rule on every 2^L-th node (those with index divisible by 2^L from
// the mode), normalised by levelTotal[L].
struct ChiRule {
    double f = 0;
    std::vector<double> x;
    std::vector<double> w;
    long long firstIndex = 0;  // the index (from the mode) of x[0]
    std::vector<double> levelTotal;
};

// The softplus map and chi(f)'s log density on it, relative to the mode.
struct ChiMap {
    double f;
    double modeX;
    double modeU;

    explicit ChiMap(double df)
        : f(df), modeX(std::sqrt(df - 1)),
          // u = x + l log(1 - e^(-x / l)) inverts x = l log(1 + e^(u / l)).
          modeU(modeX + SoftplusScale * std::log(-std::expm1(-modeX / SoftplusScale)))
    {
    }
    // The log of chi's density times dx/du at u, and x there.
    double LogWeight(double u, double& x) const
    {
        const double l = SoftplusScale;
        x = u > 0 ? u + l * std::log1p(std::exp(-u / l)) : l * std::log1p(std::exp(u / l));
        const double dxdu = 1 / (1 + std::exp(-u / l));
        // (f - 1) log(x / mode) - (x^2 - mode^2) / 2, without the cancellation
        // of two large terms when f is large.
        const double d = x - modeX;
        return (f - 1) * std::log1p(d / modeX) - d * (x + modeX) / 2 + std::log(dxdu);
    }
    // The length in u of the range where the weight is above the floor, walked
    // at the density's own step: the count at a finer step follows before any
    // node is made.
    double Extent() const
    {
        double x = 0;
        double low = modeU;
        double high = modeU;
        while (LogWeight(low - ChiDensityStep, x) > LogWeightFloor)
            low -= ChiDensityStep;
        while (LogWeight(high + ChiDensityStep, x) > LogWeightFloor)
            high += ChiDensityStep;
        return high - low + 2 * ChiDensityStep;
    }
};

void MakeChiRule(ChiRule& rule, const ChiMap& map, double step, int levels)
{
    rule.f = map.f;
    rule.x.clear();
    rule.w.clear();
    double x = 0;
    long long low = 0;
    while (map.LogWeight(map.modeU + static_cast<double>(low - 1) * step, x) > LogWeightFloor)
        --low;
    rule.firstIndex = low;
    for (long long j = low;; ++j) {
        const double lw = map.LogWeight(map.modeU + static_cast<double>(j) * step, x);
        if (j > 0 && !(lw > LogWeightFloor))
            break;
        rule.x.push_back(x);
        rule.w.push_back(std::exp(lw));
    }
    rule.levelTotal.assign(static_cast<std::size_t>(levels) + 1, 0);
    for (int level = 0; level <= levels; ++level) {
        const long long stride = 1LL << level;
        Extended total = 0;
        for (std::size_t k = 0; k < rule.x.size(); ++k)
            if ((rule.firstIndex + static_cast<long long>(k)) % stride == 0)
                total += rule.w[k];
        rule.levelTotal[static_cast<std::size_t>(level)] = static_cast<double>(total);
    }
}

// The standard deviation of log chi(f): sqrt(trigamma(f / 2)) / 2.
double LogChiSpread(double f) { return std::sqrt(boost::math::trigamma(f / 2, Policy())) / 2; }

// The xi axis as a map from a uniform variable v: xi = xi0 + far v, or, where
// Omega crosses zero at xi0 and the integrands' width there (core) is
// smaller than the far step, the map with xi'(v) = far core cosh v /
// (far + core cosh v): steps of about core |cosh v| step near xi0, growing in
// proportion to the distance from it (where the integrands' width in xi does
// too, with log |Omega|), up to the far step. In closed form:
//     xi = xi0 + far v - far^2 2 / sqrt(far^2 - core^2)
//                        atanh(sqrt((far - core) / (far + core)) tanh(v / 2)),
// analytic within |Im v| < pi, so the trapezoid rule keeps its geometric
// convergence.
struct XiMap {
    double xi0 = 0;
    double far = 1;   // xi per unit of v far from xi0
    double core = 0;  // xi per unit of v at xi0; 0 for the uniform map
    double step = 1;  // in v

    double At(double v, double& slope) const
    {
        if (!(core > 0)) {
            slope = far;
            return xi0 + far * v;
        }
        const double root = std::sqrt((far - core) * (far + core));
        const double k = std::sqrt((far - core) / (far + core));
        const double ch = std::cosh(v);
        slope = far * core * ch / (far + core * ch);
        return xi0 + far * v - far * far * 2 / root * std::atanh(k * std::tanh(v / 2));
    }
};

// The axis: nodes outward from the one nearest the density's mode (xi = 0)
// on each side until the density falls below the floor relative to the mode
// (the density falls faster than xi'(v) grows, so the nodes left out weigh
// less than far / core e^LogWeightFloor of the heaviest, below 1e-12).
// logJacobian holds log xi'(v). False beyond maxNodes.
bool MakeXiAxis(const Case& c, const XiMap& map, std::vector<double>& xi, std::vector<XiNode>& nodes,
                std::vector<double>& logJacobian, double maxNodes)
{
    xi.clear();
    nodes.clear();
    logJacobian.clear();
    // v at xi = 0, by bisection: xi is increasing in v, and the bracket,
    // widened until it holds, starts beyond the map's largest shift from
    // xi0 + far v.
    double slope = 0;
    double lowV = -(std::fabs(map.xi0) + 2 * map.far) / map.far - 1;
    double highV = -lowV;
    while (map.At(lowV, slope) > 0)
        lowV *= 2;
    while (map.At(highV, slope) < 0)
        highV *= 2;
    for (int i = 0; i < 200 && highV - lowV > 1e-9 * map.step; ++i) {
        const double mid = (lowV + highV) / 2;
        (map.At(mid, slope) < 0 ? lowV : highV) = mid;
    }
    const long long centre = std::llround((lowV + highV) / 2 / map.step);
    const double top = AtXi(c, 0).logWeight;
    auto kept = [&](long long j) {
        return AtXi(c, map.At(static_cast<double>(j) * map.step, slope)).logWeight - top > LogWeightFloor;
    };
    long long low = centre;
    while (kept(low - 1))
        if (static_cast<double>(centre - --low) > maxNodes)
            return false;
    for (long long j = low; j == low || kept(j); ++j) {
        if (static_cast<double>(xi.size()) > maxNodes)
            return false;
        const double v = map.At(static_cast<double>(j) * map.step, slope);
        xi.push_back(v);
        nodes.push_back(AtXi(c, v));
        logJacobian.push_back(std::log(slope));
    }
    return true;
}

// The largest change of the integrands averaged over chi between
// neighbouring nodes that carry weight, in units of their width: the change
// of Omega over |Omega| times log chi's spread (where Omega is far from
// zero) plus sqrt(h) / chi (where it crosses zero).
double WidthsPerStep(const Case& c, const std::vector<XiNode>& nodes, const std::vector<double>& logJacobian,
                     double logChiSpread, double chiHigh)
{
    double top = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        top = std::max(top, nodes[i].logWeight + logJacobian[i]);
    const double nearZero = std::sqrt(c.h) / chiHigh;
    double largest = 0;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (std::max(nodes[i].logWeight + logJacobian[i], nodes[i + 1].logWeight + logJacobian[i + 1]) - top <
            LogSteepnessFloor)
            continue;
        const double a = nodes[i].omega;
        const double b = nodes[i + 1].omega;
        const double level = (a < 0) != (b < 0) ? 0 : std::min(std::fabs(a), std::fabs(b));
        largest = std::max(largest, std::fabs(b - a) / (level * logChiSpread + nearZero));
    }
    return largest;
}

// The posterior as weighted nodes: m and weight (normalised to sum 1), then
// the same nodes grouped by m into buckets of equal width (at most a quarter
// of sqrt(h)), for the distribution function of z*: nodes whose m lies more
// than KernelReach sqrt(h) below q add their whole weight, those more than
// that above add nothing, and only the few buckets in between need a normal
// distribution function each.
struct Posterior {
    std::vector<double> m;
    std::vector<double> w;
    double inverseWidth = 1;  // 1 / sqrt(h)

    double origin = 0;
    double width = 1;
    std::vector<std::uint32_t> start;  // bucket b holds sorted nodes start[b] to start[b + 1] - 1
    std::vector<double> before;        // the weight of buckets 0 to b - 1
    std::vector<double> bucketMean;    // the weighted mean of m in bucket b
    std::vector<double> bucketSpread;  // the weighted variance of m in bucket b over h
    std::vector<double> sortedM;
    std::vector<double> sortedW;
    std::vector<std::uint32_t> bucketOf;
    int Buckets() const { return static_cast<int>(start.size()) - 1; }
    // The bucket holding x, clamped to -1 and Buckets().
    int BucketAt(double x) const
    {
        const double b = std::floor((x - origin) / width);
        return static_cast<int>(std::clamp(b, -1.0, static_cast<double>(Buckets())));
    }
};

// What a case's integration builds, kept by a thread for its next case.
struct Workspace {
    std::vector<double> xi;
    std::vector<XiNode> nodes;
    std::vector<double> logJacobian;
    std::vector<double> xiWeight;
    ChiRule rules[2];
    double chiStep = 0;  // the chi rules' finest step
    int chiLevels = 0;   // their coarsest level
    Posterior post;
};

// A thread keeps its buffers for the next case up to this many nodes.
constexpr std::size_t MaxKeptNodes = 2000000;

// The nodes between low and high into at most MaxBuckets buckets, each at
// most a quarter of z*'s width given Sigma, sqrt(h).
constexpr double MaxBuckets = 65536;

void SortIntoBuckets(Posterior& post, double low, double high)
{
    const std::size_t count = post.m.size();
    const double span = high - low;
    const int buckets = static_cast<int>(std::clamp(std::ceil(4 * span * post.inverseWidth), 1.0, MaxBuckets));
    post.origin = low;
    post.width = span > 0 ? span / buckets : 1;
    post.start.assign(static_cast<std::size_t>(buckets) + 1, 0);
    post.bucketOf.resize(count);
    for (std::size_t j = 0; j < count; ++j) {
        const int b = std::clamp(post.BucketAt(post.m[j]), 0, buckets - 1);
        post.bucketOf[j] = static_cast<std::uint32_t>(b);
        ++post.start[static_cast<std::size_t>(b) + 1];
    }
    for (int b = 0; b < buckets; ++b)
        post.start[b + 1] += post.start[b];
    post.sortedM.resize(count);
    post.sortedW.resize(count);
    std::vector<std::uint32_t> next(post.start.begin(), post.start.end() - 1);
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint32_t to = next[post.bucketOf[j]]++;
        post.sortedM[to] = post.m[j];
        post.sortedW[to] = post.w[j];
    }
    post.before.assign(static_cast<std::size_t>(buckets) + 1, 0);
    post.bucketMean.assign(static_cast<std::size_t>(buckets), 0);
    post.bucketSpread.assign(static_cast<std::size_t>(buckets), 0);
    Extended sum = 0;
    for (int b = 0; b < buckets; ++b) {
        // About the bucket's centre, where m - centre is at most half its width.
        const double centre = post.origin + (b + 0.5) * post.width;
        Extended weight = 0;
        Extended moment = 0;
        Extended moment2 = 0;
        for (std::uint32_t j = post.start[b]; j < post.start[b + 1]; ++j) {
            const Extended d = post.sortedM[j] - centre;
            weight += post.sortedW[j];
            moment += post.sortedW[j] * d;
            moment2 += post.sortedW[j] * d * d;
        }
        sum += weight;
        post.before[b + 1] = static_cast<double>(sum);
        if (!(weight > 0)) {
            post.bucketMean[b] = centre;
            continue;
        }
        const Extended mean = moment / weight;
        post.bucketMean[b] = static_cast<double>(centre + mean);
        post.bucketSpread[b] = static_cast<double>(std::max<Extended>(0, moment2 / weight - mean * mean)
                                                   * post.inverseWidth * post.inverseWidth);
    }
}

// The chi mixture at one xi node: the degrees of freedom's rules and their
// weights.
struct Mixture {
    int count;
    double weight[2];
};

Mixture MixtureAt(const Case& c, const XiNode& node)
{
    if (c.calibrated)
        return {1, {1, 0}};
    return {2, {(1 + node.tanhEta) / 2, (1 - node.tanhEta) / 2}};
}

// The coarsest chi level at which m's step stays within KernelStep sqrt(h).
int ChiLevelAt(const Case& c, const Workspace& ws, const XiNode& node, int refinement)
{
    const double allowed = KernelStep * std::sqrt(c.h) / refinement;
    int level = ws.chiLevels;
    while (level > 0 && std::fabs(node.omega) * ws.chiStep * std::ldexp(1.0, level) > allowed)
        --level;
    return level;
}

// The xi axis, its weights and the chi rules, at the steps the accuracy asks;
// false if they would exceed the node limit.
bool BuildAxes(const Case& c, int refinement, Workspace& ws)
{
    const double maxNodes = MaxNodes * refinement * refinement;
    const double maxXiNodes = MaxXiNodes * refinement;
    const double fHigh = c.calibrated ? c.nu : c.nu + 1;
    const double fLow = c.calibrated ? c.nu : c.nu - 1;
    const double densityStep = std::min(XiDensityStep, XiDensityStepSds / std::sqrt(c.nu));
    // chi's upper range (mean plus about three SDs) for the width where
    // Omega crosses zero.
    const double chiHigh = std::sqrt(fHigh) + 2;
    const double logChiSpread = LogChiSpread(fHigh);
    XiMap map;
    map.far = densityStep;
    map.step = 1;
    if (c.zX * c.zY > 0) {
        // Omega vanishes where e^omega = zX / zY; there the integrands' width
        // in xi is about sqrt(h) / (chi |dOmega / dxi|) over log chi's spread
        // in v.
        const double oneMinusR2 = (1 - c.r) * (1 + c.r);
        map.xi0 = std::asinh(std::sinh(std::log(c.zX / c.zY)) / std::sqrt(oneMinusR2));
        const double d = 1e-6 * (1 + std::fabs(map.xi0));
        const double slope = std::fabs(AtXi(c, map.xi0 + d).omega - AtXi(c, map.xi0 - d).omega) / (2 * d);
        const double core = std::sqrt(c.h) / chiHigh / (slope * logChiSpread);
        map.step = XiWidthsPerStep * logChiSpread;
        map.far = densityStep / map.step;
        if (core < map.far)
            map.core = core;
        else {
            map.far = densityStep;
            map.step = 1;
        }
    }
    // Finer steps until no step moves the integrands by more than
    // XiWidthsPerStep of their width (one or two passes where Omega changes
    // fastest away from its zero).
    for (int pass = 0; pass < 4; ++pass) {
        if (!MakeXiAxis(c, map, ws.xi, ws.nodes, ws.logJacobian, maxXiNodes))
            return false;
        const double moved = WidthsPerStep(c, ws.nodes, ws.logJacobian, logChiSpread, chiHigh);
        if (moved <= XiWidthsPerStep)
            break;
        map.step *= XiWidthsPerStep / moved;
    }
    if (refinement > 1) {
        map.step /= refinement;
        if (!MakeXiAxis(c, map, ws.xi, ws.nodes, ws.logJacobian, maxXiNodes))
            return false;
    }

    double top = -std::numeric_limits<double>::infinity();
    double largest = 0;
    for (std::size_t i = 0; i < ws.nodes.size(); ++i) {
        top = std::max(top, ws.nodes[i].logWeight + ws.logJacobian[i]);
        largest = std::max(largest, std::fabs(ws.nodes[i].omega));
    }
    ws.xiWeight.resize(ws.nodes.size());
    Extended total = 0;
    for (std::size_t i = 0; i < ws.nodes.size(); ++i) {
        ws.xiWeight[i] = std::exp(ws.nodes[i].logWeight + ws.logJacobian[i] - top);
        total += ws.xiWeight[i];
    }
    for (double& w : ws.xiWeight)
        w = static_cast<double>(w / total);

    // The finest chi step, for the node with the largest |Omega|, and the
    // levels above it up to the density's own step.
    const double coarse = ChiDensityStep / refinement;
    double finest = coarse;
    if (largest * finest > KernelStep * std::sqrt(c.h) / refinement)
        finest = KernelStep * std::sqrt(c.h) / refinement / largest;
    // Beyond the node limit (|Omega| huge or not finite) the count alone
    // decides: no rule is made.
    if (!(finest >= coarse / maxNodes))
        return false;
    int levels = 0;
    while (finest * std::ldexp(1.0, levels + 1) <= coarse * (1 + 1e-12))
        ++levels;
    ws.chiStep = finest;
    ws.chiLevels = levels;
    // The nodes the product will have, counted before the chi rules are made.
    const ChiMap maps[2] = {ChiMap(fHigh), ChiMap(fLow)};
    const double extents[2] = {maps[0].Extent(), c.calibrated ? 0 : maps[1].Extent()};
    double count = 0;
    for (const XiNode& node : ws.nodes)
        count += (extents[0] + extents[1]) / (finest * std::ldexp(1.0, ChiLevelAt(c, ws, node, refinement)));
    if (!(count <= maxNodes))
        return false;
    MakeChiRule(ws.rules[0], maps[0], finest, levels);
    if (!c.calibrated)
        MakeChiRule(ws.rules[1], maps[1], finest, levels);
    return true;
}

// The nodes (m, weight) of the posterior: each xi node times its chi rule at
// the level its |Omega| allows.
void BuildNodes(const Case& c, int refinement, Workspace& ws)
{
    Posterior& post = ws.post;
    post.inverseWidth = 1 / std::sqrt(c.h);
    post.m.clear();
    post.w.clear();
    Extended total = 0;
    for (std::size_t i = 0; i < ws.nodes.size(); ++i) {
        const XiNode& node = ws.nodes[i];
        const int level = ChiLevelAt(c, ws, node, refinement);
        const long long stride = 1LL << level;
        const Mixture mix = MixtureAt(c, node);
        for (int k = 0; k < mix.count; ++k) {
            const ChiRule& rule = ws.rules[k];
            const double unit = ws.xiWeight[i] * mix.weight[k] / rule.levelTotal[static_cast<std::size_t>(level)];
            // The first node whose index from the mode is a multiple of the stride.
            std::size_t j = static_cast<std::size_t>((-rule.firstIndex) % stride);
            for (; j < rule.x.size(); j += static_cast<std::size_t>(stride)) {
                const double w = unit * rule.w[j];
                if (!(w >= NodeFloor))
                    continue;
                post.m.push_back(node.omega * rule.x[j]);
                post.w.push_back(w);
                total += w;
            }
        }
    }
    for (double& w : post.w)
        w = static_cast<double>(w / total);
}

// The p: E[Phi(sign m / sqrt(1 + h))] = E[F_t(sign omega sqrt(f / (1 + h)); f)]
// over xi, chi(f) in closed form.
double PosteriorP(const Case& c, const Workspace& ws, double sign)
{
    const double fHigh = c.calibrated ? c.nu : c.nu + 1;
    const boost::math::students_t_distribution<double, Policy> high(fHigh);
    const boost::math::students_t_distribution<double, Policy> low(c.calibrated ? c.nu : c.nu - 1);
    const double scale = sign / std::sqrt(1 + c.h);
    Extended p = 0;
    for (std::size_t i = 0; i < ws.nodes.size(); ++i) {
        const XiNode& node = ws.nodes[i];
        const Mixture mix = MixtureAt(c, node);
        double given = mix.weight[0] * boost::math::cdf(high, scale * node.omega * std::sqrt(high.degrees_of_freedom()));
        if (mix.count > 1)
            given += mix.weight[1] * boost::math::cdf(low, scale * node.omega * std::sqrt(low.degrees_of_freedom()));
        p += ws.xiWeight[i] * given;
    }
    return static_cast<double>(p);
}

// P(z* <= q) - probability with its first two derivatives in q, as the
// Halley iteration wants them: over the nodes (coarse false), or over the
// buckets (coarse true), each bucket's Phi((q - m) / sqrt(h)) averaged to
// second order about its mean m (its nodes lie within a quarter of the
// kernel's width): a few dozen terms that place the quantile within about
// 1e-4 of the nodes' own, from where one or two sums over the nodes finish.
std::tuple<double, double, double> Cdf(const Posterior& post, double q, double probability, bool coarse)
{
    // Double sums: terms below 1 each, an error far below the 1e-8 asked of
    // the quantiles.
    const double inverse = post.inverseWidth;
    const int first = std::max(post.BucketAt(q - KernelReach / inverse), 0);
    const int last = std::min(post.BucketAt(q + KernelReach / inverse), post.Buckets() - 1);
    double sum = post.before[first];
    double dsum = 0;
    double d2sum = 0;
    // spread: the variance of m about m over h, zero for a node.
    auto add = [&](double m, double w, double spread) {
        const double x = (q - m) * inverse;
        if (x > KernelReach) {
            sum += w;
            return;
        }
        if (x < -KernelReach)
            return;
        const double density = w * NormalDensity(x);
        const double half = spread / 2;
        sum += w * NormalCdf(x) - half * x * density;
        dsum += density - half * (1 - x * x) * density;
        d2sum -= x * density + half * (x * x - 3) * x * density;
    };
    for (int b = first; b <= last; ++b) {
        if (coarse) {
            add(post.bucketMean[b], post.before[b + 1] - post.before[b], post.bucketSpread[b]);
            continue;
        }
        for (std::uint32_t j = post.start[b]; j < post.start[b + 1]; ++j)
            add(post.sortedM[j], post.sortedW[j], 0);
    }
    return {sum - probability, dsum * inverse, d2sum * inverse * inverse};
}

// The q with P(z* <= q) = probability: Halley's method on the buckets from
// the bucket where m's own distribution function crosses the probability,
// then Halley steps on the nodes until the last step's cube, times the
// squared curvature, says the error left is below 1e-11 (usually one or two
// sums over the nodes); should a step leave [low, high] or the density
// vanish, Boost's bracketed iteration finishes.
double Quantile(const Posterior& post, double probability, double low, double high)
{
    const auto crossing = std::lower_bound(post.before.begin() + 1, post.before.end(), probability);
    const int bucket = static_cast<int>(std::min<std::ptrdiff_t>(crossing - post.before.begin() - 1,
                                                                  post.Buckets() - 1));
    double q = std::clamp(post.origin + (bucket + 0.5) * post.width, low, high);
    std::uintmax_t iterations = 60;
    q = boost::math::tools::halley_iterate([&](double x) { return Cdf(post, x, probability, true); }, q, low, high,
                                           30, iterations);
    for (int pass = 0; pass < 4; ++pass) {
        const auto [f, d1, d2] = Cdf(post, q, probability, false);
        if (!(d1 > 0))
            break;
        const double newton = -f / d1;
        const double denominator = 1 + newton * d2 / (2 * d1);
        const double step = denominator > 0.5 ? newton / denominator : newton;
        if (!(q + step >= low && q + step <= high))
            break;
        q += step;
        const double curvature = std::fabs(d2 / d1) + post.inverseWidth;
        if (curvature * curvature * std::fabs(step * step * step) < 1e-11)
            return q;
    }
    iterations = 60;
    return boost::math::tools::halley_iterate([&](double x) { return Cdf(post, x, probability, false); }, q, low,
                                              high, 27, iterations);
}

} // namespace

BayesSample BayesSampleFromResiduals(double caseX, double caseY, double predictedX, double predictedY,
                                     double sscpXX, double sscpXY, double sscpYY, long long controls,
                                     int covariates, double meanVariance)
{
    BayesSample s;
    const double df = static_cast<double>(controls - 1 - covariates);
    s.zX = (caseX - predictedX) / std::sqrt(sscpXX / df);
    s.zY = (caseY - predictedY) / std::sqrt(sscpYY / df);
    s.correlation = sscpXY / std::sqrt(sscpXX * sscpYY);
    s.dfBase = controls - covariates;
    s.meanVariance = meanVariance;
    return s;
}

BayesDifference ComputeBayesDifference(const BayesSample& sample, double level, BayesPrior prior, BayesGrid grid)
{
    BayesDifference out;
    const double r = sample.correlation;
    if (!std::isfinite(sample.zX) || !std::isfinite(sample.zY) || !(r > -1 && r < 1) || sample.dfBase < 3 ||
        !(level > 0 && level < 1) || grid.refinement < 1 || !std::isfinite(sample.meanVariance) ||
        !(sample.meanVariance > 0))
        return out;
    const bool calibrated = prior == BayesPrior::Calibrated;
    if (calibrated && sample.dfBase < 4) {
        out.status = BayesStatus::TooFewControls;
        return out;
    }
    const double base = static_cast<double>(sample.dfBase);
    const Case c{sample.zX, sample.zY, r, calibrated ? base - 2 : base - 1, calibrated ? base - 2 : base,
                 sample.meanVariance, calibrated};
    // Reused by the cases one thread computes: a case's nodes can take
    // megabytes, whose fresh pages cost a good part of the time.
    thread_local Workspace ws;
    if (!BuildAxes(c, grid.refinement, ws)) {
        ws = Workspace{};
        out.status = BayesStatus::BeyondRange;
        return out;
    }
    BuildNodes(c, grid.refinement, ws);
    Posterior& post = ws.post;

    // p-hat is Phi(z*) when the sample's difference is negative, 1 - Phi(z*)
    // otherwise.
    const bool negative = sample.zX - sample.zY < 0;
    out.pOneTailed = std::clamp(PosteriorP(c, ws, negative ? 1 : -1), 0.0, 1.0);
    out.pTwoTailed = std::min(1.0, 2 * out.pOneTailed);
    out.percent = 100 * out.pOneTailed;

    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double m : post.m) {
        low = std::min(low, m);
        high = std::max(high, m);
    }
    SortIntoBuckets(post, low, high);
    const double tail = (1 - level) / 2;
    const double rootH = std::sqrt(c.h);
    low -= (KernelReach + 1) * rootH;
    high += (KernelReach + 1) * rootH;
    out.zDccLower = Quantile(post, tail, low, high);
    out.zDccUpper = Quantile(post, 1 - tail, low, high);
    // A finer grid's larger buffers (the tests') are released, not kept.
    if (post.m.capacity() > MaxKeptNodes)
        ws = Workspace{};
    if (negative) {
        out.percentLower = 100 * NormalCdf(out.zDccLower);
        out.percentUpper = 100 * NormalCdf(out.zDccUpper);
    } else {
        out.percentLower = 100 * NormalCdf(-out.zDccUpper);
        out.percentUpper = 100 * NormalCdf(-out.zDccLower);
    }
    out.status = BayesStatus::Computed;
    return out;
}

BayesDifference ComputeBayesDifference(double zX, double zY, double correlation, long long sampleSize,
                                       double level, BayesPrior prior, BayesGrid grid)
{
    BayesSample sample;
    sample.zX = zX;
    sample.zY = zY;
    sample.correlation = correlation;
    sample.dfBase = sampleSize;
    sample.meanVariance = sampleSize > 0 ? 1 / static_cast<double>(sampleSize) : 0;
    return ComputeBayesDifference(sample, level, prior, grid);
}

} // namespace stats
