#include "bayes/bayes_difference.h"

#include "numerics/normal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/tools/roots.hpp>

// The reduction. Every quantity is invariant under rescaling each task, so
// the controls are taken in their own standard units: means 0, SDs 1,
// S = c R with R the sample correlation matrix (c = n - 1 for the standard
// prior; the calibrated prior's scale (n - 2) S / (n - 1) makes c = n - 2),
// and the case's scores are zX, zY. Sigma's posterior is inverse Wishart
// IW(S, k) (k = n, or n - 2 for the calibrated prior, times its weight).
//
// 1. mu given Sigma is N(xbar, Sigma / n), and z* is a fixed linear form in
//    mu whose variance, a' Sigma a / n with a = (1/s1, -1/s2) / sqrt(2 - 2 rho),
//    is exactly 1 / n. So z* | Sigma ~ N(m(Sigma), 1 / n), with
//        m = (zX / s1 - zY / s2) / sqrt(2 - 2 rho),
//    and mu leaves in closed form: E[Phi(z*) | Sigma] = Phi(m / sqrt(1 + 1/n))
//    and P(z* <= q | Sigma) = Phi((q - m) sqrt(n)).
// 2. Sigma (three numbers) by the partition of the inverse Wishart, three
//    independent variables:
//        s1^2 = c / g1,                 g1 ~ chi-square(k - 1),
//        tau^2 = c (1 - r^2) / g2,      g2 ~ chi-square(k),   (Sigma22.1)
//        beta = r + u sqrt((1 - r^2) / g2),  u ~ N(0, 1),     (Sigma12 / Sigma11)
//    with Sigma12 = beta s1^2 and s2^2 = tau^2 + beta^2 s1^2. In u, m has
//    branch points at a distance sqrt(g1) from the real axis (where s2^2
//    vanishes), fatal to any rule when g1 is small; so u is replaced by
//    theta with beta s1 = tau sinh(theta), that is
//        u = sqrt(g1) sinh(theta) - r sqrt(g2 / (1 - r^2)),
//    which makes s2 = tau cosh(theta), rho = tanh(theta),
//    2 - 2 rho = 2 e^-theta / cosh(theta), and the calibrated prior's weight
//    sqrt(1 - rho^2) = 1 / cosh(theta), applied to each node and normalised.
//    theta's density given g1, g2 is phi(u) sqrt(g1) cosh(theta).
// 3. Each chi-square variable is integrated in its standardized logarithm
//    y = log(g / k') sqrt(k' / 2) (k' its degrees of freedom), where the
//    density is smooth, unimodal and near normal for large k'; its slowly
//    decaying left tail (for few degrees of freedom the density of log g falls
//    only like g^(k'/2)) is compressed by y = sinh(lambda v) / lambda. theta
//    is integrated about the point where u = 0, in units of dtheta / du
//    there (at most 1). Each axis is a trapezoid rule over the whole range
//    where the weight exceeds e^-30 of its largest value; for an integrand
//    analytic in a strip the trapezoid rule converges geometrically in
//    1 / step, and the integrands here are normal distribution functions of
//    m, analytic in the three variables, times the densities.
// 4. The steps. The posterior mean of the p needs only a moderate step; the
//    distribution function of z* averages Phi((q - m) sqrt(n)), whose width
//    1 / sqrt(n) can be narrower than m's spread along an axis. Each axis's
//    step is therefore the base step divided by sqrt(1 + R^2), R = sqrt(n)
//    times the change of m over one standard unit of that axis, measured at
//    the posterior's centre. Where a variable's density or m stops being
//    analytic near the real axis (few degrees of freedom; theta's cosh), the
//    step is bounded by the strip's width too. With these steps, below the
//    node budget, the p agrees with the grid twice as fine to within about
//    1e-8 (1e-10 from ten controls up; up to 5e-8 with four controls and r
//    near -0.95), the quantiles of z* to within 1e-4 (about 1e-8 from ten
//    controls up; the least accurate are the far bounds of a heavy tail with
//    four or five controls, up to 6e-4 with both scores 6 SDs out), and the
//    percentages' bounds closer still (tests/stats/tst_bayes_difference.cpp,
//    with a published example, and tst_bayes_simulation.cpp against a seeded
//    simulation).
// 5. The quantiles of z* solve P(z* <= q) = alpha by Halley's method, first
//    on the nodes grouped by m into buckets (Quantile below), then on the
//    nodes; a sum over the nodes takes only those whose m lies within
//    9 / sqrt(n) of q (the others count whole or not at all), not a new
//    integral. The percentage's bounds are 100 Phi at those quantiles
//    (with the signs turned when the difference is positive, where the p is
//    1 - Phi(z*)).
// Sums run in long double in a fixed order: the same bits on every run.

namespace stats {
namespace {

using Extended = long double;

namespace policies = boost::math::policies;
using Policy = policies::policy<policies::domain_error<policies::ignore_error>,
                                policies::overflow_error<policies::ignore_error>,
                                policies::evaluation_error<policies::ignore_error>>;

constexpr double BaseStep = 0.6;
// A step of at most this times the half-width of the strip where the
// integrand is analytic, over pi / 2, keeps the rule's error, about
// exp(-2 pi d / step), below e^-30 (a margin over pi^2 / 25 = 0.395, as the
// integrand grows towards the strip's edge).
constexpr double StripStep = 0.3;
// Nodes lighter than this (relative to the heaviest on their axis) are left
// out: the weight dropped is below 1e-15 of the total.
constexpr double LogWeightFloor = -30;
// No axis has more nodes than this, and the grid no more than NodeBudget
// (its steps grow together until it fits). Few controls (four to ten) with
// both scores several SDs out, or with r near +-1 and a large difference,
// reach the budget: their far bounds then lose accuracy (up to a few
// hundredths of z with four controls, r 0.95 and scores -8 and 8) but stay
// finite and ordered.
constexpr int MaxAxisNodes = 2000;
constexpr double NodeBudget = 4e5;
// Product nodes lighter than this fraction of the total are left out: the
// weight dropped stays below 1e-10.
constexpr double NodeFloor = 1e-16;

using numerics::NormalCdf;
using numerics::NormalDensity;

struct Axis {
    std::vector<double> value;   // g / k' for a chi-square axis, u for the normal one
    std::vector<double> weight;  // normalised to sum 1
};

// The standardized log density of g / k' (g chi-square with df degrees of
// freedom, shape a = df / 2) at y, up to its value at y = 0.
struct ChiSquareShape {
    double a;
    double ValueAt(double y) const { return std::exp(y / std::sqrt(a)); }
    double LogDensity(double y) const
    {
        const Extended x = static_cast<Extended>(y) / std::sqrt(static_cast<Extended>(a));
        return static_cast<double>(-a * (std::expm1(x) - x));
    }
    // Compresses the left tail for few degrees of freedom; near the identity
    // for many.
    double Lambda() const { return std::min(0.35, 0.5 / std::sqrt(a)); }
};


template <typename Shape>
Axis MakeAxis(const Shape& shape, double step)
{
    const double lambda = shape.Lambda();
    auto logWeight = [&](double v, double& y) {
        if (lambda > 0) {
            y = std::sinh(lambda * v) / lambda;
            return shape.LogDensity(y) + std::log(std::cosh(lambda * v));
        }
        y = v;
        return shape.LogDensity(y);
    };
    // Outward from v = 0 on each side until the weight falls below the floor.
    // The mode of the mapped weight lies near 0 and the log weight is concave
    // enough that it falls for good once it is far below.
    std::vector<std::pair<double, double>> nodes;  // (y, log weight)
    double y = 0;
    nodes.emplace_back(0.0, logWeight(0, y));
    for (int side : {-1, 1}) {
        for (int k = 1; k <= MaxAxisNodes; ++k) {
            const double lw = logWeight(side * k * step, y);
            if (!std::isfinite(lw) || lw < LogWeightFloor)
                break;
            nodes.emplace_back(y, lw);
        }
    }
    std::sort(nodes.begin(), nodes.end());
    double top = -std::numeric_limits<double>::infinity();
    for (const auto& node : nodes)
        top = std::max(top, node.second);
    Axis axis;
    Extended total = 0;
    for (const auto& node : nodes) {
        const double w = std::exp(node.second - top);
        if (w < std::exp(LogWeightFloor))
            continue;
        axis.value.push_back(shape.ValueAt(node.first));
        axis.weight.push_back(w);
        total += w;
    }
    for (double& w : axis.weight)
        w = static_cast<double>(w / total);
    return axis;
}

// One case: the scores, r, the posterior's scale factor c and the two
// chi-square variables' degrees of freedom.
struct Case {
    double zX;
    double zY;
    double r;
    double c;
    double k1;  // g1's degrees of freedom, k - 1
    double k2;  // g2's, k
    bool calibrated;
};

// What Sigma's first two variables fix: the axis of theta given them.
struct Outer {
    double invS1;   // 1 / s1 = sqrt(g1 / c)
    double rootG1;  // sqrt(g1)
    double tau;     // sqrt(c (1 - r^2) / g2)
    double shift;   // r sqrt(g2 / (1 - r^2)): u = sqrt(g1) sinh(theta) - shift
    double centre;  // theta where u = 0
    double scale;   // dtheta / du there

    Outer(const Case& c, double t1, double t2)
    {
        const double g1 = c.k1 * t1;
        const double g2 = c.k2 * t2;
        const double oneMinusR2 = (1 - c.r) * (1 + c.r);
        invS1 = std::sqrt(g1 / c.c);
        rootG1 = std::sqrt(g1);
        tau = std::sqrt(c.c * oneMinusR2 / g2);
        shift = c.r * std::sqrt(g2 / oneMinusR2);
        centre = std::asinh(shift / rootG1);
        // dtheta / du at the centre is 1 / sqrt(g1 + shift^2); for small g1
        // theta spreads over a range of order 1 (two lobes about
        // +-log(1 / sqrt(g1))), whose features are of order 1 in theta.
        scale = 1 / std::sqrt(1 + g1 + shift * shift);
    }
};

// The theta axis works with E = e^theta: cosh(theta) = (E + 1/E) / 2,
// sinh(theta) = (E - 1/E) / 2 and 2 - 2 rho = 2 e^-theta / cosh(theta)
// = 4 / (E^2 + 1), so a node costs one division and one square root for m
// and one exponential for its weight (the nodes' E follow from the centre's by
// multiplication).
double MeanAt(const Case& c, const Outer& o, double e, double ch)
{
    // s2 = tau cosh(theta), 1 / sqrt(2 - 2 rho) = sqrt(E^2 + 1) / 2.
    return (c.zX * o.invS1 - c.zY / (o.tau * ch)) * (std::sqrt(e * e + 1) / 2);
}

double MeanAt(const Case& c, const Outer& o, double y)
{
    const double e = std::exp(o.centre + o.scale * y);
    return MeanAt(c, o, e, (e + 1 / e) / 2);
}

// The posterior as weighted nodes: m and weight (normalised to sum 1), then
// the same nodes grouped by m into buckets of equal width (at least
// 1 / sqrt(n)), for the distribution function of z*: nodes whose m lies more
// than 9 / sqrt(n) below q add their whole weight, those more than that above
// add nothing, and only the few buckets in between need a normal distribution
// function each.
struct Posterior {
    std::vector<double> m;
    std::vector<double> w;
    double rootN = 1;

    double origin = 0;
    double width = 1;
    std::vector<std::uint32_t> start;  // bucket b holds sorted nodes start[b] to start[b + 1] - 1
    std::vector<double> before;        // the weight of buckets 0 to b - 1
    std::vector<double> bucketMean;    // the weighted mean of m in bucket b
    std::vector<double> bucketSpread;  // n times the weighted variance of m in bucket b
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

// A thread keeps its buffers for the next case up to this many nodes (the
// program's grid stays below NodeBudget).
constexpr std::size_t MaxKeptNodes = 600000;

// The nodes between low and high into at most MaxBuckets buckets, each at
// most a quarter of z*'s width given Sigma, 1 / sqrt(n).
constexpr double MaxBuckets = 65536;

void SortIntoBuckets(Posterior& post, double low, double high)
{
    const std::size_t count = post.m.size();
    const double span = high - low;
    const int buckets = static_cast<int>(std::clamp(std::ceil(4 * span * post.rootN), 1.0, MaxBuckets));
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
        post.bucketSpread[b] = static_cast<double>(std::max<Extended>(0, moment2 / weight - mean * mean) * post.rootN
                                                   * post.rootN);
    }
}

// sqrt(n) times the largest change of m over one standard unit of each axis
// from the centre.
void Steepness(const Case& c, double rootN, const ChiSquareShape& shape1, const ChiSquareShape& shape2,
               double steep[3])
{
    const double m0 = MeanAt(c, Outer(c, 1, 1), 0);
    for (int axis = 0; axis < 3; ++axis) {
        double largest = 0;
        for (double y : {-1.0, 1.0}) {
            double m = 0;
            if (axis == 0)
                m = MeanAt(c, Outer(c, shape1.ValueAt(y), 1), 0);
            else if (axis == 1)
                m = MeanAt(c, Outer(c, 1, shape2.ValueAt(y)), 0);
            else
                m = MeanAt(c, Outer(c, 1, 1), y);
            if (std::isfinite(m))
                largest = std::max(largest, std::fabs(m - m0));
        }
        steep[axis] = std::min(rootN * largest, 1e6);
    }
}

void Integrate(const Case& c, double rootN, int refinement, Posterior& post)
{
    const ChiSquareShape shape1{c.k1 / 2};
    const ChiSquareShape shape2{c.k2 / 2};
    double steep[3];
    Steepness(c, rootN, shape1, shape2, steep);
    double step[3];
    for (int i = 0; i < 3; ++i)
        step[i] = BaseStep / std::sqrt(1 + steep[i] * steep[i]);
    // The log density of a chi-square variable with few degrees of freedom
    // is analytic only within |Im y| < pi sqrt(a) / 2 (there exp(y / sqrt(a))
    // turns imaginary and the density stops decaying): the trapezoid rule's
    // error, about exp(-2 pi d / step) for a strip of half-width d, stays
    // small with a step of at most StripStep sqrt(a).
    step[0] = std::min(step[0], StripStep * std::sqrt(shape1.a));
    step[1] = std::min(step[1], StripStep * std::sqrt(shape2.a));
    for (double& h : step)
        h /= refinement;
    Axis a1 = MakeAxis(shape1, step[0]);
    Axis a2 = MakeAxis(shape2, step[1]);
    // About 15 standard units across theta's axis.
    const double grid = static_cast<double>(a1.weight.size()) * a2.weight.size() * (1 + 15 / step[2]);
    const double budget = NodeBudget * refinement * refinement * refinement;
    if (grid > budget) {
        const double widen = std::cbrt(grid / budget);
        for (double& h : step)
            h *= widen;
        a1 = MakeAxis(shape1, step[0]);
        a2 = MakeAxis(shape2, step[1]);
    }

    post.rootN = rootN;
    post.m.clear();
    post.w.clear();
    // theta's nodes for one pair of the outer variables, from the most
    // negative to the most positive: E = e^theta, cosh(theta) and the weight
    // relative to the centre's.
    struct Node {
        double e;
        double ch;
        double w;
    };
    std::vector<Node> inner;
    std::vector<Node> left;
    Extended total = 0;
    for (std::size_t i = 0; i < a1.weight.size(); ++i) {
        for (std::size_t j = 0; j < a2.weight.size(); ++j) {
            const double w12 = a1.weight[i] * a2.weight[j];
            if (w12 < NodeFloor)
                continue;
            const Outer outer(c, a1.value[i], a2.value[j]);
            // m has cosh(theta) in a denominator, zero at Im theta = pi / 2:
            // the same bound on the step in theta.
            const double innerStep = std::min(step[2], StripStep / refinement / outer.scale);
            const double h = outer.scale * innerStep;
            // theta's density given the outer variables is proportional to
            // phi(u) cosh(theta); outward from u = 0 until it falls below the
            // floor relative to the centre, then normalised.
            const double e0 = std::exp(outer.centre);
            const double ch0 = (e0 + 1 / e0) / 2;
            const double lightest = std::exp(LogWeightFloor);
            auto node = [&](double e) {
                const double ch = (e + 1 / e) / 2;
                const double u = outer.rootG1 * ((e - 1 / e) / 2) - outer.shift;
                return Node{e, ch, std::exp(-0.5 * u * u) * (ch / ch0)};
            };
            // The density integrates to 1 (it is u's normal density), so a
            // node's share of the whole is close to w12 h phi(u) sqrt(g1)
            // cosh(theta) (times the calibrated prior's weight) before the sums
            // below normalise it: once that falls far below NodeFloor, on the
            // falling side of the density, the nodes beyond would all be left
            // out, and their sum (the density falls faster than
            // geometrically) is of the order of the last.
            const double share = w12 * h * outer.rootG1 * ch0 * numerics::InvSqrtTwoPi;
            const double negligible = 1e-3 * NodeFloor / share;
            inner.clear();
            left.clear();
            left.push_back(Node{e0, ch0, 1});
            for (const double ratio : {std::exp(-h), std::exp(h)}) {
                std::vector<Node>& side = ratio < 1 ? left : inner;
                double e = e0;
                double previous = 1;
                for (int k = 1; k <= MaxAxisNodes; ++k) {
                    e *= ratio;
                    const Node n = node(e);
                    const double kept = c.calibrated ? n.w / n.ch : n.w;
                    if (!(n.w >= lightest) || (kept < negligible && n.w < previous))
                        break;
                    previous = n.w;
                    side.push_back(n);
                }
            }
            // left holds the centre, then theta below it outward.
            Extended innerTotal = 0;
            for (auto it = left.rbegin(); it != left.rend(); ++it)
                innerTotal += it->w;
            for (const Node& n : inner)
                innerTotal += n.w;
            const double unit = static_cast<double>(w12 / innerTotal);
            auto keep = [&](const Node& n) {
                const double w = unit * n.w * (c.calibrated ? 1 / n.ch : 1);
                if (!(w >= NodeFloor))
                    return;
                const double m = MeanAt(c, outer, n.e, n.ch);
                if (!std::isfinite(m))
                    return;
                post.m.push_back(m);
                post.w.push_back(w);
                total += w;
            };
            for (auto it = left.rbegin(); it != left.rend(); ++it)
                keep(*it);
            for (const Node& n : inner)
                keep(n);
        }
    }
    for (double& w : post.w)
        w = static_cast<double>(w / total);
}

// P(z* <= q) - probability with its first two derivatives in q, as the
// Halley iteration wants them: over the nodes (coarse false), or over the
// buckets (coarse true), each bucket's Phi((q - m) sqrt(n)) averaged to second
// order about its mean m (its nodes lie within a quarter of the kernel's
// width): a few dozen terms that place the quantile within about 1e-4 of the
// nodes' own, from where one or two sums over the nodes finish.
std::tuple<double, double, double> Cdf(const Posterior& post, double q, double probability, bool coarse)
{
    // Double sums: tens of thousands of terms below 1 each, an error far
    // below the 1e-8 asked of the quantiles.
    const double rootN = post.rootN;
    const int first = std::max(post.BucketAt(q - 9 / rootN), 0);
    const int last = std::min(post.BucketAt(q + 9 / rootN), post.Buckets() - 1);
    double sum = post.before[first];
    double dsum = 0;
    double d2sum = 0;
    // spread: n times the variance of m about m, zero for a node.
    auto add = [&](double m, double w, double spread) {
        const double x = (q - m) * rootN;
        if (x > 9) {
            sum += w;
            return;
        }
        if (x < -9)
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
    return {sum - probability, dsum * rootN, d2sum * rootN * rootN};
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
        const double curvature = std::fabs(d2 / d1) + post.rootN;
        if (curvature * curvature * std::fabs(step * step * step) < 1e-11)
            return q;
    }
    iterations = 60;
    return boost::math::tools::halley_iterate([&](double x) { return Cdf(post, x, probability, false); }, q, low,
                                              high, 27, iterations);
}

} // namespace

BayesDifference ComputeBayesDifference(double zX, double zY, double correlation, long long sampleSize,
                                       double level, BayesPrior prior, BayesGrid grid)
{
    BayesDifference out;
    if (!std::isfinite(zX) || !std::isfinite(zY) || !(correlation > -1 && correlation < 1) || sampleSize < 3 ||
        !(level > 0 && level < 1) || grid.refinement < 1)
        return out;
    const bool calibrated = prior == BayesPrior::Calibrated;
    if (calibrated && sampleSize < 4) {
        out.status = BayesStatus::TooFewControls;
        return out;
    }
    const double n = static_cast<double>(sampleSize);
    const double k = calibrated ? n - 2 : n;
    const Case c{zX, zY, correlation, calibrated ? n - 2 : n - 1, k - 1, k, calibrated};
    const double rootN = std::sqrt(n);
    // Reused by the cases one thread computes: a case's nodes take up to a
    // few megabytes, whose fresh pages cost a good part of the time.
    thread_local Posterior post;
    Integrate(c, rootN, grid.refinement, post);

    // p-hat is Phi(z*) when the sample's difference is negative, 1 - Phi(z*)
    // otherwise; its mean given Sigma is Phi(-+m / sqrt(1 + 1/n)).
    const bool negative = zX - zY < 0;
    const double sign = negative ? 1 : -1;
    const double spread = std::sqrt(1 + 1 / n);
    double p = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t j = 0; j < post.m.size(); ++j) {
        p += post.w[j] * NormalCdf(sign * post.m[j] / spread);
        low = std::min(low, post.m[j]);
        high = std::max(high, post.m[j]);
    }
    out.pOneTailed = std::clamp(p, 0.0, 1.0);
    out.pTwoTailed = std::min(1.0, 2 * out.pOneTailed);
    out.percent = 100 * out.pOneTailed;

    SortIntoBuckets(post, low, high);
    const double tail = (1 - level) / 2;
    low -= 10 / rootN;
    high += 10 / rootN;
    out.zDccLower = Quantile(post, tail, low, high);
    out.zDccUpper = Quantile(post, 1 - tail, low, high);
    // A finer grid's larger buffers (the tests') are released, not kept.
    if (post.m.capacity() > MaxKeptNodes)
        post = Posterior{};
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

} // namespace stats
