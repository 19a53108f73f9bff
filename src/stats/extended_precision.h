#pragma once
// The statistics evaluate every arithmetic step in the x87 80-bit format
// (64-bit mantissa) and store the result as a double; their published values
// depend on it. A platform whose long double is narrower would silently drift
// in the last bits, so it must not build.

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the statistics need the x87 80-bit long double (64-bit mantissa)");
static_assert(std::numeric_limits<double>::digits == 53, "double must be IEEE binary64");

namespace stats {
using Extended = long double;
}
