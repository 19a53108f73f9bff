#include "numerics/gauss_rules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <boost/math/quadrature/gauss.hpp>

namespace numerics {
namespace {

using Real = long double;
using Work = double;  // the discretised Stieltjes sums

// Golub-Welsch: the nodes of the Gauss rule are the eigenvalues of the
// Jacobi matrix (diagonal alpha, off-diagonal sqrt(beta)) of the monic
// orthogonal polynomials, the weights the squared first components of the
// normalised eigenvectors (times the total mass, 1 here). Implicit QL with
// Wilkinson shifts, carrying only the first row of the eigenvector matrix.
GaussRule JacobiToRule(std::vector<Real> diagonal, std::vector<Real> offDiagonal, Real shift)
{
    const int n = static_cast<int>(diagonal.size());
    std::vector<Real>& d = diagonal;
    std::vector<Real> e(offDiagonal);  // e[i] couples i and i + 1
    e.resize(n, 0);
    std::vector<Real> z(n, 0);
    z[0] = 1;
    for (int l = 0; l < n; ++l) {
        for (int iteration = 0; iteration < 60; ++iteration) {
            int m = l;
            for (; m < n - 1; ++m) {
                const Real dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                if (std::fabs(e[m]) <= 1e-19L * dd)
                    break;
            }
            if (m == l)
                break;
            Real g = (d[l + 1] - d[l]) / (2 * e[l]);
            Real r = std::sqrt(g * g + 1);
            g = d[m] - d[l] + e[l] / (g + (g >= 0 ? r : -r));
            Real s = 1, c = 1, p = 0;
            int i = m - 1;
            for (; i >= l; --i) {
                Real f = s * e[i];
                const Real b = c * e[i];
                r = std::sqrt(f * f + g * g);
                e[i + 1] = r;
                if (r == 0) {
                    d[i + 1] -= p;
                    e[m] = 0;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                f = z[i + 1];
                z[i + 1] = s * z[i] + c * f;
                z[i] = c * z[i] - s * f;
            }
            if (r == 0 && i >= l)
                continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0;
        }
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return d[a] < d[b]; });
    GaussRule rule;
    Real total = 0;
    for (int i : order)
        total += z[i] * z[i];
    for (int i : order) {
        rule.nodes.push_back(static_cast<double>(shift + d[i]));
        rule.weights.push_back(static_cast<double>(z[i] * z[i] / total));
    }
    return rule;
}

}  // namespace

GaussRule NormalRule(int size)
{
    // Monic Hermite polynomials of the standard normal: alpha_k = 0, beta_k = k.
    std::vector<Real> diagonal(size, 0);
    std::vector<Real> offDiagonal(size > 0 ? size - 1 : 0);
    for (int k = 1; k < size; ++k)
        offDiagonal[k - 1] = std::sqrt(static_cast<Real>(k));
    return JacobiToRule(diagonal, offDiagonal, 0);
}

GaussRule LegendreRule(int size, double lower, double upper)
{
    // Monic Legendre polynomials: alpha_k = 0, beta_k = k^2 / (4 k^2 - 1).
    std::vector<Real> diagonal(size, 0);
    std::vector<Real> offDiagonal(size > 0 ? size - 1 : 0);
    for (int k = 1; k < size; ++k) {
        const Real kk = static_cast<Real>(k) * k;
        offDiagonal[k - 1] = std::sqrt(kk / (4 * kk - 1));
    }
    GaussRule rule = JacobiToRule(diagonal, offDiagonal, 0);
    const double half = (upper - lower) / 2;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
        rule.nodes[i] = lower + half * (rule.nodes[i] + 1);
        rule.weights[i] *= upper - lower;
    }
    return rule;
}

// The chi distribution has no classical recurrence, so its coefficients come
// from the discretised Stieltjes procedure: the distribution is replaced by a
// composite 20-point Gauss-Legendre discretisation of its density over the
// range that holds all but about 1e-17 of its mass (the log density is
// concave with curvature at least 1 in size, so the tails beyond 9 from the
// mode weigh less than exp(-40)), and the orthonormal polynomials are built
// on those points by the three-term recurrence. The discretisation
// integrates the density times any polynomial of the degrees used here to
// the last digits, so the coefficients are those of the chi distribution.
// Everything is measured from the mode, so that large df keep their digits.
GaussRule ChiRule(int df, int size)
{
    using Legendre = boost::math::quadrature::gauss<Real, 20>;
    const Real k = df;
    const Real mode = std::sqrt(std::max(k - 1, Real(0)));
    const Real lower = std::max(Real(0), mode - 9);
    const Real upper = mode + 9;
    const int panels = 24;
    const Real width = (upper - lower) / panels;

    std::vector<Work> y;  // point minus mode
    std::vector<Work> w;
    const auto& abscissa = Legendre::abscissa();
    const auto& weight = Legendre::weights();
    auto add = [&](Real x, Real legendreWeight) {
        // log of the density relative to its value at the mode
        Real logDensity = -(x * x - mode * mode) / 2;
        if (k > 1)
            logDensity += (k - 1) * std::log(static_cast<Work>(x / mode));
        y.push_back(static_cast<Work>(x - mode));
        w.push_back(static_cast<Work>(legendreWeight * width / 2 * std::exp(static_cast<Work>(logDensity))));
    };
    for (int p = 0; p < panels; ++p) {
        const Real centre = lower + (p + Real(0.5)) * width;
        for (std::size_t i = 0; i < abscissa.size(); ++i) {
            if (abscissa[i] == 0) {
                add(centre, weight[i]);
                continue;
            }
            add(centre - abscissa[i] * width / 2, weight[i]);
            add(centre + abscissa[i] * width / 2, weight[i]);
        }
    }
    Work mass = 0;
    for (Work v : w)
        mass += v;
    for (Work& v : w)
        v /= mass;

    // Stieltjes with orthonormal vectors: q_0 = 1, and
    // sqrt(beta_{j+1}) q_{j+1} = (y - alpha_j) q_j - sqrt(beta_j) q_{j-1}.
    const std::size_t points = y.size();
    std::vector<Work> previous(points, 0), current(points, 1), next(points);
    std::vector<Real> diagonal, offDiagonal;
    Work previousNorm = 0;
    for (int j = 0; j < size; ++j) {
        Work alpha = 0;
        for (std::size_t i = 0; i < points; ++i)
            alpha += w[i] * y[i] * current[i] * current[i];
        diagonal.push_back(alpha);
        if (j + 1 == size)
            break;
        Work norm = 0;
        for (std::size_t i = 0; i < points; ++i) {
            next[i] = (y[i] - alpha) * current[i] - previousNorm * previous[i];
            norm += w[i] * next[i] * next[i];
        }
        norm = std::sqrt(norm);
        offDiagonal.push_back(norm);
        for (std::size_t i = 0; i < points; ++i)
            next[i] /= norm;
        previousNorm = norm;
        std::swap(previous, current);
        std::swap(current, next);
    }
    return JacobiToRule(diagonal, offDiagonal, mode);
}

}  // namespace numerics
