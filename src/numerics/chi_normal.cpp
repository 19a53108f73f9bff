#include "numerics/chi_normal.h"

#include <cmath>
#include <cstddef>

#include "numerics/normal.h"

namespace numerics {

// With f the chi(2m) density, x^(2m - 1) exp(-x^2 / 2) / (2^(m - 1) (m - 1)!),
// integration by parts of J_j = int_0^inf x^j exp(-x^2 / 2) Phi(a - beta x) dx
// gives J_1 = Phi(a) - beta K_0 and J_j = (j - 1) J_(j-2) - beta K_(j-1), with
//   K_i = int_0^inf x^i exp(-x^2 / 2) phi(a - beta x) dx,
// so that E Phi(a - beta x) = J_(2m-1) / (2m - 2)!! is
//   Phi(a) - beta sum_(i < m) K_(2i) / (2i)!!,
// a sum of positive terms. Completing the square, exp(-x^2 / 2) phi(a - beta x)
// = phi(a s) exp(-(x - mu)^2 / (2 s^2)) with s^2 = 1 / (1 + beta^2) and
// mu = a beta s^2, so the K_i are moments of a normal truncated at 0:
//   K_0 = s phi(a s) sqrt(2 pi) Phi(mu / s),  K_1 = mu K_0 + s^2 phi(a),
//   K_i = mu K_(i-1) + (i - 1) s^2 K_(i-2).
// The recurrence carries h_i = K_i / i!! (ratio = (i - 1)!! / i!!), which
// stays of order one. For mu < 0 it runs against its minimal solution, but
// the digits it loses are relative to phi(a s) e^(mu^2 / 2) / (2i)!!, far
// below the result's last place; checked against Boost's noncentral t.
// Cost: two erfc, two exp and 2m steps, in place of a Gauss rule in x;
// a and -a together share the exps.
ChiNormal::ChiNormal(int m) : m_(m)
{
    double ratio = 1;
    for (int i = 2; i <= 2 * m - 2; ++i) {
        ratio = 1 / (i * ratio);
        steps_.push_back({ratio, (i - 1.0) / i});
    }
}

ChiNormalTails ChiNormal::Cdfs(double a, double beta, bool both) const
{
    const double s2 = 1 / (1 + beta * beta);
    const double s = std::sqrt(s2);
    const double phiA = NormalDensity(a);
    const double start = s * std::exp(-a * a * s2 / 2);
    // The recurrences at a and at -a run side by side: two independent
    // chains keep the processor busy where one would wait on the last product.
    const double muUp = a * beta * s2;
    const double muDown = -muUp;
    double previousUp = start * NormalCdf(muUp / s);  // h_0
    double currentUp = muUp * previousUp + s2 * phiA;  // h_1
    double sumUp = previousUp;
    double previousDown = both ? start * NormalCdf(muDown / s) : 0;
    double currentDown = muDown * previousDown + s2 * phiA;
    double sumDown = previousDown;
    for (std::size_t j = 0; j < steps_.size(); ++j) {  // i = j + 2
        const double ratio = steps_[j].ratio;
        const double fraction = steps_[j].fraction * s2;
        const double nextUp = muUp * ratio * currentUp + fraction * previousUp;
        const double nextDown = muDown * ratio * currentDown + fraction * previousDown;
        previousUp = currentUp;
        currentUp = nextUp;
        previousDown = currentDown;
        currentDown = nextDown;
        if (j % 2 == 0) {
            sumUp += nextUp;
            sumDown += nextDown;
        }
    }
    ChiNormalTails result;
    result.upper = NormalCdf(a) - beta * sumUp;
    if (both)
        result.lower = NormalCdf(-a) - beta * sumDown;
    return result;
}

}  // namespace numerics
