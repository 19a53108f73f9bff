#pragma once
// E Phi(a - beta x) for x ~ chi(2 m), beta >= 0, m >= 1: the probability
// P(Z + beta x < a) with Z standard normal, that is a noncentral t
// distribution function with 2 m degrees of freedom, in closed form
// (chi_normal.cpp). Written here rather than taken from Boost's noncentral t:
// the recurrence costs two erfc, two exp and 2 m products, where Boost sums a
// series of incomplete beta functions; the tests check it against Boost's to
// 1e-14.

#include <vector>

namespace numerics {

struct ChiNormalTails {
    double upper = 0;  // at a
    double lower = 0;  // at -a
};

class ChiNormal {
public:
    explicit ChiNormal(int m);
    double Cdf(double a, double beta) const { return Cdfs(a, beta, false).upper; }
    // At a and at -a together (they share the exponentials); with both
    // false only the upper one.
    ChiNormalTails Cdfs(double a, double beta, bool both = true) const;

private:
    struct Step {
        double ratio;     // (i - 1)!! / i!!
        double fraction;  // (i - 1) / i
    };
    int m_;
    std::vector<Step> steps_;
};

}  // namespace numerics
