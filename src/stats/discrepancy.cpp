#include "stats/discrepancy.h"

#include "stats/extended_precision.h"
#include "stats/student_t.h"

#include <cmath>

namespace stats {

using stats::Extended;

// t² is the non-negative root of A·y² + B·y + C = 0. Each named quantity is
// evaluated in long double and stored to double; the root formula then runs
// in long double throughout from the stored A, B and C. For a correlation
// near -1 or a very large sample, sqrt(B² - 4AC) - B cancels, and evaluating
// it in double, or in another order, changes t in the fourth digit.
DiscrepancyResult ComputeDiscrepancy(const DiscrepancyInputs& in)
{
    const int n = static_cast<int>(in.sampleSize);  // whole and below 2^31 by the checks
    const int m = n - 1;
    // The products of n and m are formed in floating point: no overflow for
    // any 32-bit n, exact for every six-digit one.
    const Extended nF = n;
    const Extended mF = m;
    const Extended mSquared = mF * mF;
    const Extended r = in.correlation;

    DiscrepancyResult out;
    out.zX = static_cast<double>((static_cast<Extended>(in.patientScoreX) - in.controlMeanX) / in.controlSdX);
    out.zY = static_cast<double>((static_cast<Extended>(in.patientScoreY) - in.controlMeanY) / in.controlSdY);

    const double a = static_cast<double>((1 - r * r) * (1 + r));
    const double b = static_cast<double>((1 - r) * ((1 + r) * 4 * mF + 4 * mSquared + (1 + r) * (5 + r)));
    const Extended zDiff = static_cast<Extended>(out.zX) - out.zY;
    const double c = static_cast<double>(zDiff * zDiff * -2 * (nF * mSquared / (nF + 1)));

    const Extended aE = a;
    const Extended bE = b;
    out.t = static_cast<double>(std::sqrt((std::sqrt(bE * bE - 4 * aE * c) - bE) / (2 * aE)));
    out.df = m;

    const Extended cdf = StudentTCdf(out.df, std::fabs(out.t));
    out.pTwoTailed = static_cast<double>((1 - cdf) * 2);
    out.pOneTailed = static_cast<double>(1 - cdf);
    out.percentLarger = static_cast<double>(static_cast<Extended>(out.pOneTailed) * 100);
    return out;
}

} // namespace stats
