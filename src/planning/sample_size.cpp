#include <cmath>
#include <map>

#include "planning/power.h"
#include "planning/power_envelope.h"
#include "planning/sample_size_search.h"

namespace stats {
namespace power_detail {

PowerAtN::PowerAtN(const PowerScenario& scenario) : scenario_(scenario) {}

double PowerAtN::operator()(int n)
{
    const auto found = known_.find(n);
    if (found != known_.end())
        return found->second;
    ++evaluations_;
    return known_.emplace(n, Power(scenario_, n)).first->second;
}

namespace {

// The integer a fraction of the way from low to high on a logarithmic
// scale, strictly between them when high - low >= 2: the powers change on
// the scale of n itself, so the search halves log(n), not n.
int LogBetween(int low, int high, double fraction)
{
    const double position = low * std::pow(static_cast<double>(high) / low, fraction);
    const int n = static_cast<int>(std::lround(position));
    return n <= low ? low + 1 : (n >= high ? high - 1 : n);
}

}  // namespace

int FirstReaching(PowerAtN& power, int low, int high, double target)
{
    // power(high) >= target; every n in [low, high) below the answer falls short
    while (low < high) {
        const int middle = high - low == 1 ? low : LogBetween(low, high, 0.5);
        if (power(middle) >= target)
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

int HighestPower(PowerAtN& power, int low, int high)
{
    // Golden-section search on a logarithmic scale: of two inner points the
    // outer side of the lower one holds no value above the higher one
    // (unimodality), so [low, high] keeps the peak; each step keeps one inner
    // point and shrinks log(high / low) by the golden ratio.
    constexpr double Inner = 0.3819660112501051;  // 1 - 1 / golden ratio
    int inner1 = LogBetween(low, high, Inner);
    int inner2 = LogBetween(low, high, 1 - Inner);
    while (high - low > 4) {
        if (inner1 >= inner2) {
            inner1 = LogBetween(low, high, Inner);
            inner2 = inner1 + 1;
        }
        if (power(inner1) < power(inner2)) {
            low = inner1;
            inner1 = inner2;
            inner2 = LogBetween(low, high, 1 - Inner);
        } else {
            high = inner2;
            inner2 = inner1;
            inner1 = LogBetween(low, high, Inner);
        }
    }
    int best = low;
    for (int n = low + 1; n <= high; ++n)
        if (power(n) > power(best))
            best = n;
    return best;
}

}  // namespace power_detail

using namespace power_detail;

// The smallest n reaching the target, without assuming that the power grows
// with n (it need not: a difference test's power can pass its limit on the
// way, a test without effect has more than its size at small n, a fixed case
// below the critical value gains power and then loses it).
//
// Up to ScanLimit every n is tried in turn. Beyond it the search rests on the
// power being unimodal in n there: it rises to a peak and then falls, either
// part possibly empty (sample_size_search.h gives the argument). Then the n
// beyond ScanLimit whose power reaches the target form one run of
// consecutive n around the peak, and:
//   - if the power at maxN reaches the target, the run ends at maxN and its
//     first n is found by bisection;
//   - otherwise the peak is found by golden-section search; if it reaches
//     the target, bisection below it finds the run's first n; if not, no n
//     reaches it.
// Both halve log(n) (the powers change on the scale of n itself): some
// 10 to 25 powers each for maxN = 100,000, fewer the smaller the answer. The
// proven envelope (power_limits.cpp) ends the search at once where it falls
// below the target. The answer is the first n whose power reaches the
// target, as an exhaustive scan would find it, wherever the powers computed
// are unimodal beyond ScanLimit (to the last bit where consecutive powers
// differ by less than the quadrature's 1e-7 the computed values may wobble;
// there the smallest n is only defined to that accuracy).
SampleSizeResult SampleSize(const PowerScenario& scenario, double target, int maxN)
{
    SampleSizeResult result;
    result.limit = PowerLimit(scenario);
    PowerAtN power(scenario);
    auto found = [&](int n) {
        result.found = true;
        result.n = n;
        result.power = power(n);
        return result;
    };
    const int scanEnd = maxN < ScanLimit ? maxN : ScanLimit;
    for (int n = 3; n <= scanEnd; ++n) {
        if (PowerUpperEnvelope(scenario, n) < target)
            return result;
        if (power(n) >= target)
            return found(n);
    }
    const int low = scanEnd + 1;
    if (low > maxN || PowerUpperEnvelope(scenario, low) < target)
        return result;
    if (power(maxN) >= target)
        return found(FirstReaching(power, low, maxN, target));
    const int peak = HighestPower(power, low, maxN);
    if (power(peak) < target)
        return result;
    return found(FirstReaching(power, low, peak, target));
}

}  // namespace stats
