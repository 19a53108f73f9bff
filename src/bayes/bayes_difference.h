#pragma once
// The Bayesian difference test between a case's scores on two tasks: how rare
// the case's difference is among controls (the posterior mean of the
// proportion of controls showing a more extreme difference) with a credible
// interval for it and for the effect size of the difference, optionally
// conditioned on covariates. The posterior is integrated by a deterministic
// rule (bayes_difference.cpp documents the reduction): the same bits on every
// run.
//
// Accuracy, at every input the routine answers (any number of controls and
// covariates, any |r| < 1, scores up to a few hundred SDs out; BeyondRange
// below): the p to within 1e-6, the
// bounds of the effect size's interval to within 1e-4 in z and those of the
// percentage to within 1e-4 percentage points, the error of the rule itself
// (shown by a grid twice as fine, a seeded simulation and a published example:
// tests/bayes).

namespace stats {

// The prior on the controls' covariance matrix (of the tasks given the
// covariates, when there are covariates).
enum class BayesPrior {
    // Sigma's posterior proportional to an inverse Wishart with scale
    // (N - 2) S / (N - 1) and N - 2 degrees of freedom times sqrt(1 - rho^2),
    // N = n - k: intervals with their nominal coverage; needs N >= 4.
    Calibrated,
    // Sigma | data ~ inverse Wishart(S, N).
    Standard,
};

enum class BayesStatus {
    Computed,
    // The calibrated prior with fewer than four controls (n - k < 4): its
    // posterior is improper.
    TooFewControls,
    // A case so far from the controls that the rule would need more than a
    // fixed number of nodes (1.5 million) for its accuracy: the range of z*'s
    // mean given Sigma, in units of its SD given Sigma, sqrt(h), beyond about
    // 10^4 (scores a few hundred SDs out, fewer with r near +-1 and few
    // controls). Refused, not answered less accurately.
    BeyondRange,
    // Arguments outside the test's domain (n - k < 3, |r| >= 1, a level not
    // strictly between 0 and 1, a score or h that is not finite, h <= 0).
    Invalid,
};

struct BayesDifference {
    BayesStatus status = BayesStatus::Invalid;
    // In the direction of the sample's standardized difference zX - zY.
    double pOneTailed = 0;
    double pTwoTailed = 0;  // min(1, 2 pOneTailed)
    double percent = 0;     // 100 pOneTailed
    double percentLower = 0;
    double percentUpper = 0;
    double zDccLower = 0;
    double zDccUpper = 0;
};

// How fine the integration grid is: 1 is the grid the program uses; 2 halves
// every step (tests compare the two).
struct BayesGrid {
    int refinement = 1;
};

// What the test conditions on: the controls' regression of the two tasks on
// k covariates (k = 0: no covariates), and the case. With A the sums of
// squares and cross-products of the controls over (covariates C, tasks T),
// A_TT.C = A_TT - A_TC A_CC^-1 A_CT the tasks' residual SSCP, c* the case's
// covariates and yhat = mean_T + A_TC A_CC^-1 (c* - mean_C) its predicted
// scores:
struct BayesSample {
    // The case's standardized residuals (x* - yhat_X) / s_X.C and
    // (y* - yhat_Y) / s_Y.C, s.C = sqrt(a_TT.C / (n - 1 - k)): the deficit
    // test's x_z_cc and y_z_cc (k = 0: the z scores).
    double zX = 0;
    double zY = 0;
    // The tasks' partial correlation given the covariates,
    // a_XY.C / sqrt(a_XX.C a_YY.C) (k = 0: the controls' r).
    double correlation = 0;
    // N = n - k: the base of the posterior's degrees of freedom.
    long long dfBase = 0;
    // h = 1/n + (c* - mean_C)' A_CC^-1 (c* - mean_C): mu_T | c* has variance
    // h Sigma_T.C (k = 0: 1/n).
    double meanVariance = 0;
};

// The sample from the case's scores, the predicted scores, the residual SSCP
// (a_XX.C, a_XY.C, a_YY.C), n controls, k covariates and h. With
// n - 1 - k < 1 the residuals are not finite and the test refuses the sample
// (Invalid).
BayesSample BayesSampleFromResiduals(double caseX, double caseY, double predictedX, double predictedY,
                                     double sscpXX, double sscpXY, double sscpYY, long long controls,
                                     int covariates, double meanVariance);

// For the covariate summary, with the deficit tests' x_z_cc and y_z_cc, the
// partial r, n, k and h at hand:
//     const stats::BayesSample sample{xZcc, yZcc, partialR, n - k, h};
//     const stats::BayesDifference b = stats::ComputeBayesDifference(sample, level, prior);
// or, from the raw figures, BayesSampleFromResiduals(x*, y*, yhat_X, yhat_Y,
// a_XX.C, a_XY.C, a_YY.C, n, k, h). b.status says Computed, TooFewControls
// (calibrated prior, n - k < 4), BeyondRange or Invalid (n - k < 3 among
// others); the seven columns come from b as without covariates.
//
// The test on the conditional sample: Sigma_T.C's posterior is the prior's
// inverse Wishart with A_TT.C and N, mu_T | c* ~ N(yhat, h Sigma_T.C), and
// z* = ((x* - mu_X) / sigma_X.C - (y* - mu_Y) / sigma_Y.C) / sqrt(2 - 2 rho);
// level: the credible intervals' probability (strictly between 0 and 1).
BayesDifference ComputeBayesDifference(const BayesSample& sample, double level, BayesPrior prior,
                                       BayesGrid grid = {});

// Without covariates: zX, zY the case's scores standardized by the controls'
// means and SDs; correlation the controls' r (strictly between -1 and 1);
// sampleSize the number of controls (at least 3, 4 for the calibrated prior).
// The same as the call above with N = n and h = 1/n.
BayesDifference ComputeBayesDifference(double zX, double zY, double correlation, long long sampleSize,
                                       double level, BayesPrior prior, BayesGrid grid = {});

} // namespace stats
