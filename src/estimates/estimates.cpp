#include "estimates/estimates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <boost/math/distributions/non_central_beta.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace stats {

namespace {

namespace policies = boost::math::policies;

// Arguments out of range and overflows come back as NaN or infinity, which
// the callers check. A series that does not converge (evaluation_error) has
// no such value to return, only a "closest value" that would be printed as
// if it were right, and Boost's own integer rounding inside the noncentral t
// (a noncentrality past about 65,000) throws whatever the policy says: both
// throw, and each estimate catches them and becomes NaN. Boost evaluates in
// long double internally (promote_double, the default).
using Policy = policies::policy<policies::domain_error<policies::ignore_error>,
                                policies::pole_error<policies::ignore_error>,
                                policies::overflow_error<policies::ignore_error>,
                                policies::evaluation_error<policies::throw_on_error>,
                                policies::rounding_error<policies::throw_on_error>>;

using StudentsT = boost::math::students_t_distribution<double, Policy>;
using NoncentralT = boost::math::non_central_t_distribution<double, Policy>;
using Normal = boost::math::normal_distribution<double, Policy>;
using NoncentralBeta = boost::math::non_central_beta_distribution<long double, Policy>;

constexpr double NotComputed = std::numeric_limits<double>::quiet_NaN();

// Where Boost's noncentral t stops being trusted (see NoncentralTCdf).
constexpr double LargeNoncentrality = 4000;

// P(T <= c), or P(T > c) with `upperTail`, for T noncentral t with df
// degrees of freedom and noncentrality delta.
double NoncentralTCdf(double df, double delta, double c, bool upperTail)
{
    if (std::fabs(delta) < LargeNoncentrality) {
        const NoncentralT t(df, delta);
        return upperTail ? boost::math::cdf(boost::math::complement(t, c)) : boost::math::cdf(t, c);
    }
    // Boost 1.74 sums the noncentral t's Poisson-weighted series with the
    // index in single precision (i + 0.5f): past 2^23, where the series runs
    // once delta^2 / 2 nears 2^23 (|delta| near 4,096), each weight is off
    // and the distribution function wrong from the ninth decimal. So beyond
    // |delta| = 4,000 the distribution function comes from T^2 / (df + T^2),
    // a noncentral beta (1/2, df/2, delta^2) variable, which Boost sums
    // correctly. With T = (Z + delta) / S, T has the sign of delta but with
    // probability Phi(-|delta|), zero in any floating point; so for delta > 0
    // P(T <= c) is 0 for c <= 0 and P(T^2 <= c^2) for c > 0, and for
    // delta < 0 it is 1 for c >= 0 and P(T^2 >= c^2) for c < 0. x = c^2 /
    // (df + c^2) is formed in long double, so that 1 - x keeps its digits when
    // c^2 dwarfs df.
    const bool positive = delta > 0;
    if ((c > 0) != positive)
        return (upperTail == positive) ? 1 : 0;
    const long double c2 = static_cast<long double>(c) * c;
    const long double x = c2 / (df + c2);
    const NoncentralBeta square(0.5L, static_cast<long double>(df) / 2, static_cast<long double>(delta) * delta);
    // P(T^2 <= c^2) is P(T <= c) when delta > 0 and P(T > c) when delta < 0.
    const bool below = upperTail != positive;
    return static_cast<double>(below ? boost::math::cdf(square, x)
                                     : boost::math::cdf(boost::math::complement(square, x)));
}

// Doublings of the search step before giving up on bracketing a limit.
constexpr int MaxExpansions = 64;
// Iterations of TOMS 748 within the bracket; it needs about eight.
constexpr std::uintmax_t MaxIterations = 100;

// The bracket is narrow enough when its width is below 2^-48 of the larger
// end (2^-48 absolute near zero): far beyond the printed accuracy, a few
// steps short of the noise in the distribution function's last bits.
bool Converged(double a, double b)
{
    return std::fabs(b - a) <= 0x1p-48 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The root of g, an increasing function of the noncentrality, searched
// outward from c with a first step of `step`, doubled until g changes sign,
// then by TOMS 748 inside the bracket. NaN when g is not a number on the way
// or no bracket is found.
template <typename G>
double IncreasingRoot(const G& g, double c, double step)
{
    double a = c;
    double fa = g(a);
    if (std::isnan(fa))
        return NotComputed;
    if (fa == 0)
        return a;
    double b = a;
    double fb = fa;
    // Walk away from c on the side where the root lies, keeping the last
    // point on the near side as the other end of the bracket.
    const bool upward = fa < 0;
    for (int k = 0;; ++k) {
        if (k == MaxExpansions)
            return NotComputed;
        const double next = upward ? b + step : a - step;
        if (!std::isfinite(next))
            return NotComputed;
        const double fNext = g(next);
        if (std::isnan(fNext))
            return NotComputed;
        if (upward) {
            a = b;
            fa = fb;
            b = next;
            fb = fNext;
            if (fb >= 0)
                break;
        } else {
            b = a;
            fb = fa;
            a = next;
            fa = fNext;
            if (fa <= 0)
                break;
        }
        step *= 2;
    }
    if (fa == 0)
        return a;
    if (fb == 0)
        return b;
    std::uintmax_t iterations = MaxIterations;
    const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
        g, a, b, fa, fb, [](double u, double v) { return Converged(u, v); }, iterations, Policy());
    if (!Converged(bracket.first, bracket.second))
        return NotComputed;
    return bracket.first + (bracket.second - bracket.first) / 2;
}

// One limit, or NaN when Boost gives up on it (see Policy).
template <typename G>
double Limit(const G& g, double c, double step) noexcept
{
    try {
        return IncreasingRoot(g, c, step);
    } catch (...) {
        return NotComputed;
    }
}

// The figures that come out of Boost's distributions are rounded to 13
// significant digits, within their accuracy (1e-12 relative). Boost
// evaluates them with the long double maths functions, whose last bits
// differ between glibc and MinGW-w64 (bench/libm_report.sh): unrounded, about
// one figure in a thousand differed between the Linux and the Windows build
// from its 14th digit on, and the batch command writes every bit. Rounded,
// both builds return the same double, so the same text, unless the two
// unrounded values straddle a rounding boundary (one figure in 360,000 of
// 20,000 generated cases). Decimal rounding by to_chars and from_chars,
// both exact on every platform.
constexpr int SignificantDigits = 13;

double RoundToSignificant(double value) noexcept
{
    if (!std::isfinite(value) || value == 0)
        return value;
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                       SignificantDigits - 1);
    double rounded = value;  // kept as it is if the text does not read back (it always does)
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}

} // namespace

NoncentralityInterval EstimateNoncentrality(double c, double df, double level) noexcept
{
    NoncentralityInterval out{NotComputed, NotComputed};
    if (!std::isfinite(c) || !(df > 0) || !(level > 0 && level < 1))
        return out;
    const double halfAlpha = (1 - level) / 2;
    try {
        // A first step of about the distance from c to each limit: the
        // normal quantile times the spread of T for a noncentrality near c.
        // Both limits are then usually bracketed in one or two steps.
        const double quantile = boost::math::quantile(boost::math::complement(Normal(), halfAlpha));
        const double step = std::max(quantile, 0.25) * std::sqrt(1 + c * c / (2 * df));
        if (!std::isfinite(step))
            return out;
        // P(T > c) grows with the noncentrality: it reaches alpha/2 at the
        // lower limit (P(T <= c) = 1 - alpha/2, taken as the complement so
        // that a level near 1 keeps its digits); P(T <= c) falls to alpha/2
        // at the upper one.
        out.lower = Limit(
            [&](double delta) { return NoncentralTCdf(df, delta, c, true) - halfAlpha; }, c, step);
        out.upper = Limit(
            [&](double delta) { return halfAlpha - NoncentralTCdf(df, delta, c, false); }, c, step);
    } catch (...) {
    }
    return out;
}

TaskEstimates EstimateTaskWith(double z, double df, double inverseVariance, double level) noexcept
{
    TaskEstimates out;
    out.zCc = z;
    out.zCcLower = out.zCcUpper = NotComputed;
    out.t = out.pOneTailed = out.pTwoTailed = NotComputed;
    out.percentBelow = out.percentBelowLower = out.percentBelowUpper = NotComputed;
    if (!std::isfinite(z) || !(df >= 1) || !(inverseVariance > 0) || !std::isfinite(inverseVariance))
        return out;
    const double n = inverseVariance;
    try {
        out.t = z / std::sqrt((n + 1) / n);
        const StudentsT central(df);
        out.pOneTailed = RoundToSignificant(boost::math::cdf(central, -std::fabs(out.t)));
        out.pTwoTailed = 2 * out.pOneTailed;
        out.percentBelow = RoundToSignificant(100 * boost::math::cdf(central, out.t));
    } catch (...) {
    }
    const double rootN = std::sqrt(n);
    const NoncentralityInterval delta = EstimateNoncentrality(z * rootN, df, level);
    const double zLower = delta.lower / rootN;
    const double zUpper = delta.upper / rootN;
    out.zCcLower = RoundToSignificant(zLower);
    out.zCcUpper = RoundToSignificant(zUpper);
    try {
        const Normal standard;
        if (!std::isnan(zLower))
            out.percentBelowLower = RoundToSignificant(100 * boost::math::cdf(standard, zLower));
        if (!std::isnan(zUpper))
            out.percentBelowUpper = RoundToSignificant(100 * boost::math::cdf(standard, zUpper));
    } catch (...) {
    }
    return out;
}

TaskEstimates EstimateTask(double z, int sampleSize, double level) noexcept
{
    if (sampleSize < 2)
        return EstimateTaskWith(z, 0, 0, level);
    return EstimateTaskWith(z, sampleSize - 1, sampleSize, level);
}

CaseEstimates EstimateCase(double zX, double zY, double correlation, int sampleSize, double level) noexcept
{
    CaseEstimates out;
    out.x = EstimateTask(zX, sampleSize, level);
    out.y = EstimateTask(zY, sampleSize, level);
    out.zDcc = (zX - zY) / std::sqrt(2 - 2 * correlation);
    return out;
}

} // namespace stats
