#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "numerics/adaptive_kronrod.h"
#include "numerics/chi_normal.h"
#include "planning/difference_power.h"
#include "planning/rule_cache.h"

namespace stats::power_detail {
namespace {

// A fixed case whose power dips takes the small-sample rule above SmallLimit
// too (difference_power.cpp says when), with this Gauss rule in the scale
// in place of the closed form, whose cost grows with n.
constexpr int ScaleRuleSize = 10;
// Phi(-7) = 1.3e-12: a tail whose argument stays below -FarTail is left out.
constexpr double FarTail = 7;
// Over the sweep of difference_power.cpp's ChooseDifferenceRule (the 343
// scenarios that take this rule above SmallLimit), leaving out the weight
// beyond 20 spreads of phi's centre moved no power by 1e-12 (beyond 8
// spreads, by up to 1e-7: the sample correlation's distribution is skewed).
constexpr double PhiReach = 20;

// lambda's adaptive rule: its initial panels, their most, and its tolerance
// on the Kronrod-Gauss differences relative to the weight (far larger than
// the Kronrod rule's own error; the smallest n, whose weight has the longest
// tails, and the sharp dips above SmallLimit need the tightest).
constexpr int InitialPanels = 2;
constexpr std::size_t MaxPanels = 64;
double LambdaTolerance(int n) { return n <= 5 ? 1e-6 : (n <= SmallLimit ? 1e-5 : 1e-6); }

// The range of lambda that holds the weight: for |lambda| >= log 4,
// cosh(lambda) - rho r >= e^lambda / 4 and 1 - rho r <= 2, so the weight
// beyond L is below (8 e^-L)^m of its value at lambda = 0, which for
// L = 3 + 36 / m is below e^-36 (2e-16): the range is wide for n = 3, whose
// weight falls only like e^(-2 lambda), and a few units for large n.
double LambdaRange(double m) { return 3 + 36 / m; }

// x^k for k >= 0 by squaring: a few products, where exp and log cost more.
double IntegerPower(double x, int k)
{
    double result = 1;
    for (; k > 0; k /= 2, x *= x)
        if (k % 2)
            result *= x;
    return result;
}

// The weighted power and the weight, integrated over phi at one v; the
// adaptive driver's Value.
struct Slice {
    long double power = 0, mass = 0;
};
Slice operator+(const Slice& a, const Slice& b) { return {a.power + b.power, a.mass + b.mass}; }
Slice operator-(const Slice& a, const Slice& b) { return {a.power - b.power, a.mass - b.mass}; }
Slice operator*(long double w, const Slice& a) { return {w * a.power, w * a.mass}; }
long double ErrorNorm(const Slice& difference) { return std::fabs(difference.power) + std::fabs(difference.mass); }

// The integrand in v = asinh(lambda / w): phi's rule summed at each v.
class SmallSampleIntegrand {
public:
    SmallSampleIntegrand(int n, double rho, int size, bool finer, const GivenCovariance& given)
        : given_(given),
          n_(n),
          m_(n - 1),
          spread_(std::sqrt((1 - rho) * (1 + rho) / m_)),
          scaleQ_(m_ / ((1 - rho) * (1 + rho))),
          peakGap_(1 - std::fabs(rho)),
          // For large m the weight is scaled by its value at lambda = 0,
          // r = rho, about its mode, in logarithms (its powers would underflow).
          logMode_((m_ - 2) / 2 * std::log((1 - rho) * (1 + rho)) - m_ * std::log((1 - rho) * (1 + rho))),
          closedForm_(n <= SmallLimit),
          chi_(closedForm_ ? n - 1 : 1)
    {
        if (!closedForm_)
            scaleRule_ = CachedChiRule(2 * (n - 1), (finer ? 2 : 1) * ScaleRuleSize);
        AddAngles(rho, size);
    }

    double Spread() const { return spread_; }
    double VRange() const { return std::asinh(LambdaRange(m_) / spread_); }
    Slice operator()(double v) const;

private:
    // What depends on phi alone, once per node of its rule.
    struct Angle {
        double weight;     // dphi sin(phi)^(m - 2), or dphi alone for large m
        double logSin;     // (m - 2) log sin(phi), for large m
        double oneMinusRhoR;
        double threshold;  // of the worksheet's test, given r
    };
    void AddAngles(double rho, int size);
    double PowerGivenAngles(double delta, double beta) const;

    const GivenCovariance& given_;
    int n_;
    double m_;
    double spread_;  // of the sample correlation about rho and of log(sY / sX) about 0
    double scaleQ_;
    double peakGap_;
    double logMode_;
    bool closedForm_;
    numerics::ChiNormal chi_;
    std::shared_ptr<const numerics::GaussRule> scaleRule_;
    std::vector<Angle> angles_;
};

void SmallSampleIntegrand::AddAngles(double rho, int size)
{
    using std::numbers::pi;
    const double absRho = std::fabs(rho);
    const double centre = std::acos(rho);
    // Above SmallLimit phi's rule spans PhiReach spreads either side of the
    // centre, not all of [0, pi], where the sinh map would spend a third of
    // its nodes or more on weight below 1e-12.
    const double reach = closedForm_ ? pi : PhiReach * spread_;
    const double tLow = std::asinh(-std::min(centre, reach) / spread_);
    const double tHigh = std::asinh(std::min(pi - centre, reach) / spread_);
    const std::shared_ptr<const numerics::GaussRule> unit = CachedUnitLegendreRule(size);
    angles_.reserve(unit->nodes.size());
    for (std::size_t j = 0; j < unit->nodes.size(); ++j) {
        const double t = tLow + (tHigh - tLow) * unit->nodes[j];
        const double dPhi = (tHigh - tLow) * unit->weights[j] * spread_ * std::cosh(t);
        const double phi = std::min(pi, std::max(0.0, centre + spread_ * std::sinh(t)));
        const double halfSin = std::sin(phi / 2);
        const double halfCos = std::cos(phi / 2);
        const double oneMinusR = 2 * halfSin * halfSin;
        const double onePlusR = 2 * halfCos * halfCos;
        double weight = dPhi;
        const double logSin = m_ > 2 ? (m_ - 2) * std::log(std::sin(phi)) : 0;
        if (closedForm_)
            weight *= std::exp(logSin);
        // 1 - rho r = (1 - |rho|) + |rho| (1 -+ r)
        const double oneMinusRhoR = (1 - absRho) + absRho * (rho >= 0 ? oneMinusR : onePlusR);
        angles_.push_back({weight, logSin, oneMinusRhoR, given_.Threshold(oneMinusR, onePlusR)});
    }
}

// The power given (lambda, phi), averaged over the scale x ~ chi(2m): in
// closed form, or by the scale's Gauss rule above SmallLimit.
double SmallSampleIntegrand::PowerGivenAngles(double delta, double beta) const
{
    if (closedForm_)
        return given_.Tails(chi_, delta, beta);
    // A two-tailed test's far tail, Phi(-|delta| - beta x), is below
    // Phi(-FarTail) at every x: where |delta| passes FarTail it is left out,
    // an error below 1.3e-12 in the power (half the cost at most nodes: a
    // fixed case's delta grows like sqrt(n) away from the dip).
    const bool oneTail = given_.twoTailed && std::fabs(delta) > FarTail;
    const bool upper = oneTail ? delta > 0 : given_.upper;
    double power = 0;
    for (std::size_t k = 0; k < scaleRule_->nodes.size(); ++k) {
        const double threshold = beta * scaleRule_->nodes[k];
        power += scaleRule_->weights[k]
                 * (oneTail ? numerics::NormalCdf(upper ? delta - threshold : -delta - threshold)
                            : given_.Reject(delta, 1, threshold));
    }
    return power;
}

// The weighted power and the weight integrated over phi at one v, times
// dlambda / dv.
Slice SmallSampleIntegrand::operator()(double v) const
{
    const double lambda = spread_ * std::sinh(v);
    const double dLambda = spread_ * std::cosh(v);
    const double coshLambda = std::cosh(lambda);
    const double halfSinh = std::sinh(lambda / 2);
    const double coshMinusOne = 2 * halfSinh * halfSinh;
    // 1 / cos(psi) and 1 / sin(psi), and their difference
    const double norm = std::sqrt(2 * coshLambda);
    const double secX = norm * std::exp(lambda / 2);
    const double secY = norm * std::exp(-lambda / 2);
    const double secGap = 2 * norm * halfSinh;
    // D l and its standard deviation times l, given psi
    const double mean = given_.d1 * secX - given_.d2 * secY;
    const double sd = std::sqrt(given_.k * (secGap * secGap + given_.twoOneMinusRho * secX * secY));
    const double delta = mean / sd;
    const double rootRatio = std::sqrt(coshLambda / scaleQ_) / sd;  // beta / threshold, but for sqrt(gap)
    Slice result;
    for (const Angle& angle : angles_) {
        const double gap = coshMinusOne + angle.oneMinusRhoR;  // cosh(lambda) - rho r
        const double weight = dLambda * angle.weight
                              * (closedForm_ ? 1 / IntegerPower(gap / peakGap_, n_ - 1)
                                             : std::exp(angle.logSin - m_ * std::log(gap) - logMode_));
        if (weight == 0)
            continue;
        const double beta = angle.threshold * rootRatio / std::sqrt(gap);
        result.power += weight * static_cast<long double>(PowerGivenAngles(delta, beta));
        result.mass += weight;
    }
    return result;
}

}  // namespace

// The small-sample rule. For n up to SmallLimit the product rule
// (difference_power.cpp) converges slowly, or not at all where the power
// given S dips: where sX and sY vanish the power given S tends to 1 at a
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
// rule in v (see SmallSamplePower). The weight is normalised by its own
// quadrature, so that its error cancels in the ratio. cosh(lambda) - rho
// cos(phi) is formed from 2 sinh^2(lambda / 2), 1 - |rho| and 1 -+ r =
// 2 sin^2(phi / 2) or 2 cos^2(phi / 2), so that nothing cancels near the
// peak; so are 1 / cos(psi) - 1 / sin(psi) and the threshold's 1 - r and 1 + r.
//
// lambda (through v) is integrated by the adaptive Gauss-Kronrod driver: the
// power given lambda dips to nearly nothing where the case's expected
// difference vanishes, lambda0 = log(d2 / d1) when d1 and d2 share a sign,
// between walls as steep as the case model makes them (a fixed case's are
// the steepest); lambda0 is a breakpoint, and panels are split, the worst
// first, until the Kronrod-Gauss differences of the weighted power and of
// the weight together fall below LambdaTolerance of the weight.
double SmallSamplePower(int n, double rho, int size, bool finer, const GivenCovariance& given)
{
    const SmallSampleIntegrand integrand(n, rho, size, finer, given);
    const double vMax = integrand.VRange();
    std::vector<double> breaks;
    for (int i = 0; i <= InitialPanels; ++i)
        breaks.push_back(-vMax + 2 * vMax * i / InitialPanels);
    if (given.d1 * given.d2 > 0) {
        const double dip = std::asinh(std::log(given.d2 / given.d1) / integrand.Spread());
        if (std::fabs(dip) < vMax)
            breaks.push_back(dip);
    }
    const long double tolerance = LambdaTolerance(n);
    const numerics::KronrodResult<Slice> result = numerics::IntegrateAdaptive<Slice>(
        integrand, breaks, [](const Slice& d) { return ErrorNorm(d); },
        [&](const Slice& total, double error) { return error <= tolerance * total.mass; },
        numerics::KronrodLimits{MaxPanels, finer});
    return static_cast<double>(result.value.power / result.value.mass);
}

}  // namespace stats::power_detail
