#pragma once
// The pieces of the sample-size search (private to the planning library;
// sample_size.cpp puts them together).
//
// Why the power is unimodal in n beyond ScanLimit. The power at n is the
// expectation, over the controls' sample covariance S (a Wishart matrix with
// m = n - 1 degrees of freedom, divided by m), of the test's power given S,
// and n enters in three ways, each smooth and monotone in n: the critical
// value of t falls towards the normal one like (z^3 + z) / (4 m); the case's
// variance is 1 + 1/n (random) or 1/n (fixed); and S gathers about Sigma,
// its spread shrinking like 1 / sqrt(m). For a random case the power given S
// is smooth in S, and the three expand in powers of 1/n: the power is
// L + a / n + O(1 / n^2), and approaches its limit L from one side once the
// first term dominates. For a fixed case the power given S is a normal tail
// whose argument grows like sqrt(n) times the case's distance beyond the
// critical value, e - z (LimitingEffect in power_limits.cpp), less a term
// shrinking like 1 / sqrt(n) from the t critical value and the spread of S:
// it behaves like Phi(c sqrt(n) (e - z) - kappa / sqrt(n)), which rises for
// e > z, and for e < z rises to a peak near n = kappa / (c (z - e)) and then
// falls. That is an argument from the expansions, not a proof for every n.
// It was checked on 70 scenarios (both tests and case models, one and two
// tails, effects up to 8, |rho| up to 0.95) at every n to 3,000: beyond
// n = 7 each was unimodal but for wobbles of its last bits, and of 5e-8 (the
// quadrature's accuracy) where a fixed case's power reaches 1; the tests
// check the search against an exhaustive scan (tst_sample_size.cpp).

#include <map>

#include "planning/power.h"

namespace stats::power_detail {

// Every n up to here is evaluated in turn: the expansions above do not yet
// hold at the smallest n (the checked scenarios were unimodal from n = 7 at
// the latest; 20 leaves a margin, for some 18 powers).
inline constexpr int ScanLimit = 20;

// The power at n, each n evaluated once.
class PowerAtN {
public:
    explicit PowerAtN(const PowerScenario& scenario);
    double operator()(int n);
    int Evaluations() const { return evaluations_; }

private:
    PowerScenario scenario_;
    std::map<int, double> known_;
    int evaluations_ = 0;
};

// The first n in [low, high] whose power reaches target, where the n of
// [low, high] that reach it are a run ending at high (power(high) >= target).
int FirstReaching(PowerAtN& power, int low, int high, double target);

// The n of the highest power in [low, high], the power being unimodal there.
int HighestPower(PowerAtN& power, int low, int high);

}  // namespace stats::power_detail
