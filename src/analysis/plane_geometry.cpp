/*
 * Computes the numbers behind two pictures: the plane of two standardized scores and one task's
 * normal curve. ComputePlane and DeficitCutOff turn a sample size n into df = n - 1 and h = 1/n,
 * then hand off to their At forms, which do the work. The plane gets three closed ellipses for the
 * 50, 95 and 99 % control contours, the two deficit cut-offs, the patient's point, and one axis
 * range shared by both axes that is widened to hold every finite value. ComputeDistribution
 * samples the density over a range that holds the marked scores, and AxisTicks picks round steps
 * for any axis.
 */
#include "analysis/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <boost/math/distributions/students_t.hpp>

namespace analysis {

double DeficitCutOffAt(long long df, double h, double alpha, bool higherIsWorse)
{
    const boost::math::students_t t(static_cast<double>(df));
    // The complement gives the upper-tail critical value, the t with P(T > t) = alpha; for df 19
    // and alpha 0.05 it is about 1.729.
    const double critical = boost::math::quantile(boost::math::complement(t, alpha));
    // Scales the critical t back to a standardized score; with h = 1/20 it is 1.729 * sqrt(1.05),
    // about 1.772.
    const double z = critical * std::sqrt(1 + h);
    // When lower is worse the cut-off is -1.772, and a score below it counts as a deficit.
    return higherIsWorse ? z : -z;
}

double DeficitCutOff(long long sampleSize, double alpha, bool higherIsWorse)
{
    return DeficitCutOffAt(sampleSize - 1, 1 / static_cast<double>(sampleSize), alpha, higherIsWorse);
}

PlaneGeometry ComputePlane(double zX, double zY, double correlation, long long sampleSize, double alpha,
                           bool xHigherIsWorse, bool yHigherIsWorse, int segments)
{
    return ComputePlaneAt(zX, zY, correlation, sampleSize - 1, 1 / static_cast<double>(sampleSize), alpha,
                          xHigherIsWorse, yHigherIsWorse, segments);
}

PlaneGeometry ComputePlaneAt(double zX, double zY, double correlation, long long df, double h, double alpha,
                             bool xHigherIsWorse, bool yHigherIsWorse, int segments)
{
    PlaneGeometry plane;
    // The ellipse is built in rotated coordinates: u runs along (1, 1) with half-length c * major,
    // and v runs along (1, -1) with half-length c * minor.
    const double major = std::sqrt(1 + correlation);
    const double minor = std::sqrt(1 - correlation);
    const double half = std::numbers::sqrt2 / 2;
    for (const double fraction : {0.50, 0.95, 0.99}) {
        PlaneContour contour;
        contour.fraction = fraction;
        // This is the chi-squared quantile with 2 df; q = 0.95 gives c = sqrt(-2 ln 0.05), about
        // 2.448.
        const double c = std::sqrt(-2 * std::log(1 - fraction));
        for (int k = 0; k <= segments; ++k) {
            // k % segments makes the last angle exactly 0, so the closing point is identical to
            // the first one.
            const double angle = 2 * std::numbers::pi * (k % segments) / segments;
            const double u = c * major * std::cos(angle);
            const double v = c * minor * std::sin(angle);
            // Rotates back by 45 degrees: x = (u + v)/sqrt 2 and y = (u - v)/sqrt 2. At angle 0
            // the point lies on the diagonal at distance c * major.
            contour.points.push_back({half * (u + v), half * (u - v)});
        }
        plane.contours.push_back(std::move(contour));
    }
    plane.cutX = DeficitCutOffAt(df, h, alpha, xHigherIsWorse);
    plane.cutY = DeficitCutOffAt(df, h, alpha, yHigherIsWorse);
    plane.patient = {zX, zY};

    // The 99 % ellipse reaches c99 on each axis (unit variances).
    const double reach = std::sqrt(-2 * std::log(0.01));
    double low = -reach, high = reach;
    for (const double v : {zX, zY, plane.cutX, plane.cutY}) {
        // Non-finite scores or cut-offs are skipped, so the range stays finite.
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // Pads by half a unit and rounds outward to whole numbers; with only the ellipse (reach about
    // 3.035) this gives -4 to 4.
    plane.low = std::floor(low - 0.5);
    plane.high = std::ceil(high + 0.5);
    return plane;
}

DistributionGeometry ComputeDistribution(double mean, double sd, double score, double zCcLower, double zCcUpper,
                                         int segments)
{
    DistributionGeometry d;
    d.score = score;
    d.intervalLow = mean + sd * zCcLower;
    d.intervalHigh = mean + sd * zCcUpper;
    // Starts at mean ± 3.5 SD and widens so that each finite marked value sits at least a quarter
    // SD inside the range.
    double low = mean - 3.5 * sd, high = mean + 3.5 * sd;
    for (const double v : {score, d.intervalLow, d.intervalHigh}) {
        if (std::isfinite(v)) {
            low = std::min(low, v - 0.25 * sd);
            high = std::max(high, v + 0.25 * sd);
        }
    }
    d.low = low;
    d.high = high;
    // This is the normal density at its mode, the height that each curve point is scaled from.
    d.peak = 1 / (sd * std::sqrt(2 * std::numbers::pi));
    // Produces segments + 1 evenly spaced points, the first at low and the last at high.
    for (int k = 0; k <= segments; ++k) {
        const double x = low + (high - low) * k / segments;
        const double z = (x - mean) / sd;
        d.curve.push_back({x, d.peak * std::exp(-z * z / 2)});
    }
    return d;
}

std::vector<double> AxisTicks(double low, double high, int wanted)
{
    std::vector<double> ticks;
    // The negated comparison also returns no ticks when a bound is NaN.
    if (!(high > low) || wanted < 1)
        return ticks;
    const double raw = (high - low) / wanted;
    // With low 0, high 7 and wanted 5: raw is 1.4 and power is 1, so the first m with m * power >=
    // raw gives step 2, and the ticks are 0, 2, 4, 6.
    const double power = std::pow(10, std::floor(std::log10(raw)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // The 1e-9 step tolerance keeps a tick that lands on high despite rounding error.
    for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; k += 1)
        ticks.push_back(k * step == 0 ? 0 : k * step);
    return ticks;
}

} // namespace analysis
