#include "planning/power.h"
#include "planning/power_envelope.h"

namespace stats {

// The smallest n reaching the target, without assuming that the power grows
// with n (it need not: a difference test's power can pass its limit on the
// way, a test without effect has more than its size at small n, a fixed case
// below the critical value gains power and then loses it).
//
// The search is an exhaustive scan upwards from n = 3: the first n whose
// power reaches the target is the answer, so no smaller n can be missed. It
// stops early, with no n found, at the first n where PowerUpperEnvelope (an
// upper bound on the power at that n and at every larger one, proven in
// power_limits.cpp) falls below the target: from there on no n can reach it.
// Each step costs one power evaluation and one bound; the scan is short when
// the target lies below the power at moderate n or clearly above the limit,
// and long (up to maxN evaluations) only for targets within a few hundredths
// of the limit, where the bound is not yet tight.
SampleSizeResult SampleSize(const PowerScenario& scenario, double target, int maxN)
{
    SampleSizeResult result;
    result.limit = PowerLimit(scenario);
    for (int n = 3; n <= maxN; ++n) {
        if (power_detail::PowerUpperEnvelope(scenario, n) < target)
            return result;
        const double power = Power(scenario, n);
        if (power >= target) {
            result.found = true;
            result.n = n;
            result.power = power;
            return result;
        }
    }
    return result;
}

}  // namespace stats
