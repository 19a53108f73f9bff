#pragma once
// The statistics evaluate every arithmetic step in the x87 80-bit format
// (64-bit mantissa) and store the result as a double; their published values
// depend on it. A platform whose long double is narrower would silently drift
// in the last bits, so it must not build. Only GCC and Clang on x86-64 give
// both: on Windows that is MinGW-w64 x86-64 (Qt's MinGW kit); MSVC and
// clang-cl make long double a double, ARM has no x87.

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the statistics need the x87 80-bit long double (64-bit mantissa): build with GCC "
              "or Clang for x86-64 (on Windows MinGW-w64 x86-64, not MSVC, clang-cl or ARM)");
static_assert(std::numeric_limits<double>::digits == 53, "double must be IEEE binary64");

// Each double of the statistics must be rounded to double where the code
// stores it, and each long double step evaluated as written. A 32-bit x87
// build evaluates double arithmetic in 80 bits too (FLT_EVAL_METHOD 2), so
// its doubles would carry extra bits from step to step.
#if !defined(FLT_EVAL_METHOD)
#error "the statistics need FLT_EVAL_METHOD == 0 (from <cfloat>): build for x86-64"
#endif
static_assert(FLT_EVAL_METHOD == 0,
              "the statistics need FLT_EVAL_METHOD == 0 (each type evaluated in its own precision): "
              "build for x86-64 with SSE doubles, not for 32-bit x86 or with -mfpmath=387");

namespace stats {
using Extended = long double;
}
