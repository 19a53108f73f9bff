#include "stats/student_t.h"

#include "stats/extended_precision.h"

#include <cmath>
#include <limits>

namespace stats {

using stats::Extended;

// Abramowitz and Stegun 26.7.3 (odd df) and 26.7.4 (even df): a finite series
// in c = cos(theta), theta = atan(t / sqrt(df)). Every step is evaluated in
// long double and stored to double, in the order written; the published
// probabilities depend on that to the last bit. The odd series is scaled by
// two over pi to nine decimals, not the exact quotient, so odd-df results
// sit about 3e-10 off the exact distribution (and never reach 1).
double StudentTCdf(int df, double t)
{
    if (df < 1)
        return std::numeric_limits<double>::quiet_NaN();  // outside the domain

    constexpr Extended twoOverPiNineDecimals = 0.636619772L;

    const Extended root = std::sqrt(static_cast<Extended>(df));
    const double theta = static_cast<double>(std::atan(static_cast<Extended>(t) / root));
    const double s = static_cast<double>(std::sin(static_cast<Extended>(theta)));
    const double c = static_cast<double>(std::cos(static_cast<Extended>(theta)));

    const bool odd = df % 2 != 0;
    double sum = 0;
    if (df >= 2) {
        int i = odd ? 3 : 2;
        double term = odd ? c : 1;
        sum = term;
        // One term per two degrees of freedom; keep this loop free of anything
        // else, it runs half a million times for a six-digit sample.
        for (; i < df; i += 2) {
            term = static_cast<double>(static_cast<Extended>(term) * c * c * (i - 1) / i);
            sum = static_cast<double>(static_cast<Extended>(sum) + term);
        }
        sum = static_cast<double>(static_cast<Extended>(s) * sum);
    }
    if (odd)
        sum = static_cast<double>((static_cast<Extended>(sum) + theta) * twoOverPiNineDecimals);
    return static_cast<double>((1 + static_cast<Extended>(sum)) * 0.5L);
}

} // namespace stats
