#pragma once
// The pictures' geometry as numbers, so it is tested without a window.
//
// The plane of the two standardized scores: the controls' population is the
// bivariate normal with unit variances and correlation r (the sample's), so
// its contour holding a fraction q is the ellipse z' R^-1 z = c^2 with
// c^2 = -2 ln(1 - q) (the chi-squared quantile with 2 degrees of freedom),
// its axes along (1, 1) and (1, -1) with half-lengths c sqrt(1 + r) and
// c sqrt(1 - r). The deficit test's cut-off on a task is the standardized
// score whose modified t, z / sqrt((n + 1) / n), is Student's one-tailed
// critical value at alpha with n - 1 degrees of freedom. Against controls
// with the patient's covariate values the scores are the effect sizes z_cc,
// the t is z_cc / sqrt(1 + h) with n - 1 - k degrees of freedom, and the
// ellipses are at the tasks' partial correlation.
//
// The distributions: each task's controls as the normal with the sample's
// mean and SD, the case's score, and the interval estimate of its z_cc in
// the task's own units.

#include <vector>

namespace analysis {

struct PlanePoint {
    double x = 0;
    double y = 0;
};

struct PlaneContour {
    double fraction = 0;  // 0.50, 0.95, 0.99
    std::vector<PlanePoint> points;  // closed: the last equals the first
};

struct PlaneGeometry {
    std::vector<PlaneContour> contours;  // smallest first
    double cutX = 0;  // the deficit cut-off on z_X (below it when lower is worse)
    double cutY = 0;
    PlanePoint patient;
    double low = -4;  // the same range on both axes, whole numbers
    double high = 4;
};

// `segments` points per ellipse (plus the closing one).
PlaneGeometry ComputePlane(double zX, double zY, double correlation, long long sampleSize, double alpha,
                           bool xHigherIsWorse, bool yHigherIsWorse, int segments = 144);

// The same with the deficit tests' degrees of freedom and the variance
// factor h of their mean (n - 1 and 1/n without covariates).
PlaneGeometry ComputePlaneAt(double zX, double zY, double correlation, long long df, double h, double alpha,
                             bool xHigherIsWorse, bool yHigherIsWorse, int segments = 144);

// The standardized cut-off of the modified t test, positive when higher is
// worse, negative otherwise; At: with df and h, the critical t times
// sqrt(1 + h).
double DeficitCutOff(long long sampleSize, double alpha, bool higherIsWorse);
double DeficitCutOffAt(long long df, double h, double alpha, bool higherIsWorse);

struct DistributionGeometry {
    double low = 0, high = 0;     // the score axis's range
    double peak = 0;              // the density's maximum
    std::vector<PlanePoint> curve;  // (score, density)
    double score = 0;             // the case's
    double intervalLow = 0, intervalHigh = 0;  // the z_cc interval in scores
};

DistributionGeometry ComputeDistribution(double mean, double sd, double score, double zCcLower, double zCcUpper,
                                         int segments = 200);

// Round ticks from low to high, about `wanted` of them (1, 2 or 5 times a
// power of ten apart).
std::vector<double> AxisTicks(double low, double high, int wanted);

} // namespace analysis
