/*
 * Computes the means, n - 1 standard deviations and correlations of raw control columns. All
 * deviations are kept in long double, so the products in the correlation pass reuse them instead
 * of recomputing from the doubles.
 */
#include "normative/sample_moments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace normative {
namespace {

using Extended = long double;

// Neumaier's variant of Kahan summation: the rounding error of each addition
// is kept apart, whichever of the two addends is larger.
class CompensatedSum {
public:
    // t is the rounded sum. The low-order part that the larger addend's rounding drops goes into
    // compensation_, which is added back only in Value.
    void Add(Extended value)
    {
        const Extended t = sum_ + value;
        if (std::fabs(sum_) >= std::fabs(value))
            compensation_ += (sum_ - t) + value;
        else
            compensation_ += (value - t) + sum_;
        sum_ = t;
    }
    Extended Value() const { return sum_ + compensation_; }

private:
    Extended sum_ = 0;
    Extended compensation_ = 0;
};

} // namespace

SampleMoments ComputeMoments(const std::vector<std::vector<double>>& columns)
{
    SampleMoments out;
    const std::size_t p = columns.size();
    // n is taken from the first column, and every column is indexed up to it.
    const std::size_t n = p == 0 ? 0 : columns.front().size();
    out.n = static_cast<long long>(n);
    out.means.assign(p, 0);
    out.sds.assign(p, 0);
    // Correlations start as NaN, so the row and column of a constant variable stay NaN, as the
    // header promises.
    out.correlations.assign(p * p, std::numeric_limits<double>::quiet_NaN());
    // With fewer than two controls, means and SDs stay 0 and every correlation stays NaN, since n
    // - 1 would be zero.
    if (n < 2)
        return out;
    const Extended count = static_cast<Extended>(n);

    // Pass 1: the means, in extended precision (the deviations are taken
    // from these, not from the doubles shown).
    std::vector<Extended> mean(p);
    for (std::size_t j = 0; j < p; ++j) {
        CompensatedSum sum;
        for (const double x : columns[j])
            sum.Add(x);
        mean[j] = sum.Value() / count;
        out.means[j] = static_cast<double>(mean[j]);
    }

    // Pass 2: deviations, then the corrected sums of squares and products.
    std::vector<std::vector<Extended>> deviation(p, std::vector<Extended>(n));
    std::vector<Extended> deviationSum(p);
    for (std::size_t j = 0; j < p; ++j) {
        CompensatedSum sum;
        for (std::size_t i = 0; i < n; ++i) {
            deviation[j][i] = columns[j][i] - mean[j];
            sum.Add(deviation[j][i]);
        }
        deviationSum[j] = sum.Value();
    }
    std::vector<Extended> squares(p);
    for (std::size_t j = 0; j < p; ++j) {
        CompensatedSum sum;
        for (const Extended d : deviation[j])
            sum.Add(d * d);
        // The max with 0 stops rounding from making a constant column's sum slightly negative. Its
        // SD is then exactly 0, and the correlation loop skips it.
        squares[j] = std::max<Extended>(0, sum.Value() - deviationSum[j] * deviationSum[j] / count);
        out.sds[j] = static_cast<double>(std::sqrt(squares[j] / (count - 1)));
    }
    for (std::size_t a = 0; a < p; ++a) {
        if (squares[a] > 0)
            out.correlations[a * p + a] = 1;
        for (std::size_t b = a + 1; b < p; ++b) {
            if (!(squares[a] > 0 && squares[b] > 0))
                continue;
            CompensatedSum sum;
            for (std::size_t i = 0; i < n; ++i)
                sum.Add(deviation[a][i] * deviation[b][i]);
            const Extended products = sum.Value() - deviationSum[a] * deviationSum[b] / count;
            // The clamp keeps rounding from pushing |r| past 1, for example for two identical
            // columns.
            const Extended r = std::clamp<Extended>(products / std::sqrt(squares[a] * squares[b]), -1, 1);
            out.correlations[a * p + b] = out.correlations[b * p + a] = static_cast<double>(r);
        }
    }
    return out;
}

} // namespace normative
