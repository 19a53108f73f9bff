#pragma once
// What else a case's figures tell, besides the discrepancy test: for each
// task alone, how far the case lies from the controls (the effect size, the
// modified t-test of one case against a small sample, the percentage of the
// control population scoring below the case) with interval estimates from
// the noncentral t distribution; and the effect size of the difference
// between the two tasks.
//
// Ordinary double precision (Boost.Math), within about 1e-12 relative of the
// exact values (tests/estimates/tst_estimates.cpp checks them against an
// independent computation): none of the discrepancy test's bit-for-bit rules
// apply here. The figures computed from the distributions (the limits, the p
// values and the percentages) are rounded to 13 significant digits, so that
// the Linux and the Windows builds return the same doubles (estimates.cpp). A figure that cannot be computed is a quiet NaN; no function
// here throws.

namespace stats {

struct TaskEstimates {
    // z = (score - control mean) / control SD, the effect size z_cc, and its
    // interval estimate.
    double zCc = 0;
    double zCcLower = 0;
    double zCcUpper = 0;
    // t = z / sqrt((n + 1) / n) with n - 1 degrees of freedom; the one-tailed
    // p in the direction of the case's deviation, and twice that.
    double t = 0;
    double pOneTailed = 0;
    double pTwoTailed = 0;
    // 100 P(T <= t): the percentage of the control population expected to
    // score below the case, and its interval estimate.
    double percentBelow = 0;
    double percentBelowLower = 0;
    double percentBelowUpper = 0;
};

struct CaseEstimates {
    TaskEstimates x;
    TaskEstimates y;
    // (zX - zY) / sqrt(2 - 2r): the effect size of the difference.
    double zDcc = 0;
};

// The interval estimate of the noncentrality of a noncentral t with df
// degrees of freedom observed at c: lower solves P(T <= c) = 1 - alpha/2,
// upper P(T <= c) = alpha/2, alpha = 1 - level.
struct NoncentralityInterval {
    double lower = 0;
    double upper = 0;
};
NoncentralityInterval EstimateNoncentrality(double c, double df, double level) noexcept;

// One task: z is the case's standardized score, sampleSize the number of
// controls (at least 2), level the confidence level of the intervals
// (strictly between 0 and 1).
TaskEstimates EstimateTask(double z, int sampleSize, double level) noexcept;

// The same test against controls whose spread about the case's expected
// score has df degrees of freedom (n - 1; n - 1 - k after a regression on k
// covariates) and whose expected score is known to 1 / inverseVariance of
// that spread's variance (n; 1 / h after the regression, h = 1/n plus the
// case's leverage): t = z / sqrt(1 + 1 / inverseVariance) with df degrees of
// freedom, the noncentrality observed at z sqrt(inverseVariance). With df =
// n - 1 and inverseVariance = n it is EstimateTask, bit for bit.
TaskEstimates EstimateTaskWith(double z, double df, double inverseVariance, double level) noexcept;

// Both tasks and their difference; correlation strictly between -1 and 1.
CaseEstimates EstimateCase(double zX, double zY, double correlation, int sampleSize,
                           double level) noexcept;

} // namespace stats
