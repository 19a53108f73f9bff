#pragma once
// Gauss rules for the probability distributions the power integrals average
// over: the standard normal and the chi distribution with k degrees of
// freedom. A rule of size G integrates every polynomial of degree up to
// 2G - 1 exactly against its distribution, so an integrand that is smooth on
// the scale of the distribution's spread converges geometrically in G.
// Weights sum to 1. Deterministic: the same size gives the same bits.

#include <vector>

namespace numerics {

struct GaussRule {
    std::vector<double> nodes;
    std::vector<double> weights;
};

// The standard normal (Hermite recurrence, Golub-Welsch).
GaussRule NormalRule(int size);

// The chi distribution with df >= 1 degrees of freedom (density proportional
// to x^(df-1) exp(-x^2/2) on x > 0).
GaussRule ChiRule(int df, int size);

// Gauss-Legendre on [lower, upper], weights summing to upper - lower.
GaussRule LegendreRule(int size, double lower, double upper);

}  // namespace numerics
