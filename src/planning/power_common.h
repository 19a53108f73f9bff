#pragma once
// Pieces the power routines share (private to the planning library): the
// normal distribution function, the critical values of the tests, and the
// side a one-tailed test looks at.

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

// The upper critical value of Student's t with df degrees of freedom, and of
// the standard normal, for the tail probability p.
double StudentQuantileUpper(double df, double p);
double NormalQuantileUpper(double p);

}  // namespace stats::power_detail
