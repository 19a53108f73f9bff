#pragma once
// The standard normal distribution's density and distribution function, in
// double precision, and the constants they are written with. One definition
// for every library that averages over a normal.

#include <cmath>
#include <numbers>

namespace numerics {

// 1 / sqrt(2 pi) and 1 / sqrt(2), each the double nearest the real value
// (the quotient is taken in long double, so it is rounded once).
inline constexpr double InvSqrtTwoPi =
    static_cast<double>(std::numbers::inv_sqrtpi_v<long double> / std::numbers::sqrt2_v<long double>);
inline constexpr double InvSqrtTwo = std::numbers::sqrt2 / 2;

inline double NormalDensity(double x) { return InvSqrtTwoPi * std::exp(-0.5 * x * x); }

// Phi(x) through erfc, accurate in the lower tail too (1 - Phi would lose it).
inline double NormalCdf(double x) { return 0.5 * std::erfc(-x * InvSqrtTwo); }

}  // namespace numerics
