#pragma once
// The Bayesian difference test between a case's standardized scores on two
// tasks: how rare the case's difference is among controls (the posterior mean
// of the proportion of controls showing a more extreme difference) with a
// credible interval for it and for the effect size of the difference. The
// posterior is integrated by a deterministic rule (bayes_difference.cpp
// documents the reduction and the accuracy): the same bits on every run.

namespace stats {

// The prior on the controls' covariance matrix.
enum class BayesPrior {
    // Sigma's posterior proportional to an inverse Wishart with scale
    // (n - 2) S / (n - 1) and n - 2 degrees of freedom times sqrt(1 - rho^2):
    // intervals with their nominal coverage; needs n >= 4.
    Calibrated,
    // Sigma | data ~ inverse Wishart(S, n).
    Standard,
};

enum class BayesStatus {
    Computed,
    // The calibrated prior with fewer than four controls: its posterior is
    // improper.
    TooFewControls,
    // Arguments outside the test's domain (n < 3, |r| >= 1, a level not
    // strictly between 0 and 1, a score that is not finite).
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

// zX, zY: the case's scores standardized by the controls' means and SDs;
// correlation: the controls' r (strictly between -1 and 1); sampleSize: the
// number of controls (at least 3, 4 for the calibrated prior); level: the
// credible intervals' probability (strictly between 0 and 1).
BayesDifference ComputeBayesDifference(double zX, double zY, double correlation, long long sampleSize,
                                       double level, BayesPrior prior, BayesGrid grid = {});

} // namespace stats
