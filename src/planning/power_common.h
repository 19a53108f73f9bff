#pragma once
// Pieces the power routines share: the normal distribution function, the
// critical values of the tests, and the side a one-tailed test looks at.

#include <cmath>
#include <vector>

#include "numerics/normal.h"
#include "planning/power.h"

namespace stats::power_detail {

using numerics::NormalCdf;

// The probability a one-tailed test spends on its tail (alpha), or a
// two-tailed test on each of its two tails (alpha / 2).
inline double TailProbability(const PowerScenario& s) { return s.tails == 2 ? s.alpha / 2 : s.alpha; }

// The effect the one-tailed test looks for: d1 (deficit) or d1 - d2
// (difference); its sign picks the tail, the lower one when it is zero.
inline double SignedEffect(const PowerScenario& s)
{
    return s.test == PowerTest::Deficit ? s.effectX : s.effectX - s.effectY;
}
inline bool UpperSide(const PowerScenario& s) { return SignedEffect(s) > 0; }

// E Phi(a - beta x) for x ~ chi(2 m), beta >= 0, m >= 1, in closed form
// (difference_power.cpp): the probability P(Z + beta x < a) with Z standard
// normal, a noncentral t distribution function with 2 m degrees of freedom.
struct ChiNormalTails {
    double upper = 0;  // at a
    double lower = 0;  // at -a
};
class ChiNormal {
public:
    explicit ChiNormal(int m);
    double Cdf(double a, double beta) const { return Cdfs(a, beta, false).upper; }
    ChiNormalTails Cdfs(double a, double beta, bool both = true) const;

private:
    struct Step {
        double ratio;     // (i - 1)!! / i!!
        double fraction;  // (i - 1) / i
    };
    int m_;
    std::vector<Step> steps_;
};

// The upper critical value of Student's t with df degrees of freedom, and of
// the standard normal, for the tail probability p.
double StudentQuantileUpper(double df, double p);
double NormalQuantileUpper(double p);

}  // namespace stats::power_detail
