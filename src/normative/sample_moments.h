#pragma once
// Means, standard deviations (n - 1) and correlations of raw control scores,
// correct to about the last bit of a double.
//
// Two passes in x87 extended precision (64-bit significand) with Neumaier's
// compensated sums: the mean first, then the deviations from it, their
// squares and cross-products. Each deviation and product is then exact to
// about 2^-64 of itself and the sums lose nothing to their length, so a
// standard deviation or a mean is the double nearest the exact value but in
// the rare case that lies within about 2^-11 ulp of a tie, and a correlation
// is within about 2^-64 |Sxx Syy|^(1/2) / |Sxy| of its own ulp. The deviations' own sum (which
// the rounded mean leaves slightly off zero) is subtracted as its square over
// n (the corrected two-pass rule). Do not merge the passes into one over
// sums of squares: a large mean with a small spread (ages, 1e6 + scores)
// would then cancel every digit.

#include <vector>

namespace normative {

struct SampleMoments {
    long long n = 0;
    std::vector<double> means;
    std::vector<double> sds;           // 0 when a variable is constant
    std::vector<double> correlations;  // p x p by rows; NaN beside a constant variable, 1 on the diagonal
};

// columns[j][i]: variable j of control i; every column has the same length
// (at least 2).
SampleMoments ComputeMoments(const std::vector<std::vector<double>>& columns);

} // namespace normative
