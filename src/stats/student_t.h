#pragma once

namespace stats {

// Cumulative distribution function of Student's t with df >= 1 degrees of
// freedom at t, by the finite trigonometric series for integer df. For odd df
// the series is multiplied by 0.636619772 (two over pi to nine decimals).
double StudentTCdf(int df, double t);

} // namespace stats
