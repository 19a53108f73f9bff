#pragma once
// Inside the difference test's power (private to the planning library): the
// test given the controls' sample covariance, the two quadratures of it and
// how one is chosen. difference_power.cpp derives the reduction.

#include <cmath>

#include "numerics/chi_normal.h"
#include "numerics/normal.h"
#include "planning/power.h"

namespace stats::power_detail {

// Up to this n every scenario takes the small-sample rule; its cost grows
// with n (the closed form in the scale takes 2 n steps).
constexpr int SmallLimit = 45;

// The worksheet's test given the controls' sample covariance S: its
// threshold on D (the difference of the case's z scores), and the rejection
// probability.
struct GivenCovariance {
    double d1, d2;
    double k;               // the variance of the case's distance, in units of Sigma
    double twoOneMinusRho;  // 2 (1 - rho)
    double tc2, tc4;        // the critical value's square and fourth power
    double scale;           // (n + 1) / (2 n m^2)
    double fourM, fourM2;   // 4 m, 4 m^2
    double rootM;
    bool twoTailed, upper;

    static GivenCovariance For(const PowerScenario& scenario, int n);

    // Inline: the quadratures call these at every node.
    double Threshold(double oneMinusR, double onePlusR) const
    {
        return std::sqrt(oneMinusR * (onePlusR * onePlusR * tc4 + (fourM * onePlusR + fourM2 + onePlusR * (4 + onePlusR)) * tc2)
                         * scale);
    }

    // D is N(mean, sd^2), rejected beyond the threshold.
    double Reject(double mean, double sd, double threshold) const
    {
        using numerics::NormalCdf;
        if (twoTailed)
            return NormalCdf((mean - threshold) / sd) + NormalCdf((-mean - threshold) / sd);
        return upper ? NormalCdf((mean - threshold) / sd) : NormalCdf((-mean - threshold) / sd);
    }

    // The same averaged over the scale of S: D / sd = N(delta, 1) and
    // threshold / sd = beta x, x ~ chi(2m).
    double Tails(const numerics::ChiNormal& chi, double delta, double beta) const
    {
        if (!twoTailed)
            return chi.Cdf(upper ? delta : -delta, beta);
        const numerics::ChiNormalTails both = chi.Cdfs(delta, beta);
        return both.upper + both.lower;
    }
};

enum class DifferenceRule {
    SmallSample,  // the covariance's own coordinates, adaptive in lambda (small_sample_power.cpp)
    Product,      // Bartlett's variables, a product Gauss rule (difference_power.cpp)
};

// The rule DifferencePower takes, and the size of its Gauss rules (the
// number of nodes of each product rule, or of phi's rule in the small-sample
// rule).
DifferenceRule ChooseDifferenceRule(const PowerScenario& scenario, int n);

// A fixed case's walls' distance from the centre of the sample covariance,
// in its spreads, and the distance below which the small-sample rule takes
// over (difference_power.cpp).
double FixedWallDistance(const PowerScenario& scenario, int n, const GivenCovariance& given);
inline constexpr double WallClearance = 6;
int DifferenceRuleSize(const PowerScenario& scenario, int n, DifferenceRule rule);

// The power by the given rule; size 0 takes DifferenceRuleSize. finer asks
// for the rule the convergence checks compare against: with size doubled,
// and in the small-sample rule every panel of lambda halved and the scale's
// Gauss rule doubled.
double DifferencePowerBy(const PowerScenario& scenario, int n, DifferenceRule rule, int size = 0, bool finer = false);

double SmallSamplePower(int n, double rho, int size, bool finer, const GivenCovariance& given);
double ProductRulePower(int n, double rho, int size, const GivenCovariance& given);

}  // namespace stats::power_detail
