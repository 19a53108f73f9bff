#pragma once
// One globally adaptive Gauss-Kronrod driver (15-point Kronrod rule, its
// 7-point Gauss rule for the error estimate) for every library that
// integrates adaptively in one variable.
//
// The integrand returns a Value: a number, or a small struct of several
// integrals that share each evaluation (say a weighted power and its weight);
// a Value needs a + b, a - b and long double * a. The range is cut at the
// given breakpoints (put one where the integrand has a kink or a dip); then
// the panel with the largest error estimate is halved, the worst first, until
// enough(total, error) holds or the panels reach maxPanels. The error of a
// panel is norm(Kronrod - Gauss) times its half-width, far larger than the
// Kronrod rule's own error on a smooth integrand.
//
// Boost's gauss_kronrod::integrate refines one scalar integral depth first;
// this driver keeps Boost's nodes and weights but refines several integrals
// together, worst panel first, and can halve every final panel once more
// (refineOnce), the finer rule the convergence checks compare against.
// Deterministic: the same input gives the same panels and the same bits.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

namespace numerics {

template <typename Value>
struct KronrodPanel {
    double low = 0, high = 0;
    Value value{};
    double error = 0;
};

template <typename Value>
struct KronrodResult {
    Value value{};
    double error = 0;
    std::size_t panels = 0;
};

struct KronrodLimits {
    std::size_t maxPanels = 64;
    bool refineOnce = false;  // halve every final panel once more
};

// The 15-point Kronrod estimate of one panel and its error estimate.
template <typename Value, typename F, typename Norm>
KronrodPanel<Value> KronrodOnPanel(const F& f, const Norm& norm, double low, double high)
{
    using Kronrod = boost::math::quadrature::gauss_kronrod<double, 15>;
    using Gauss = boost::math::quadrature::gauss<double, 7>;
    const double centre = (low + high) / 2;
    const double half = (high - low) / 2;
    Value kronrod{}, gauss{};
    for (std::size_t i = 0; i < Kronrod::abscissa().size(); ++i) {
        const double x = Kronrod::abscissa()[i];
        Value values = f(centre + half * x);
        if (x != 0)
            values = values + f(centre - half * x);
        kronrod = kronrod + static_cast<long double>(Kronrod::weights()[i]) * values;
        if (i % 2 == 0)
            gauss = gauss + static_cast<long double>(Gauss::weights()[i / 2]) * values;
    }
    const long double h = half;
    return {low, high, h * kronrod, static_cast<double>(h * static_cast<long double>(norm(kronrod - gauss)))};
}

// f: double -> Value; norm: Value -> double (>= 0); enough(total, error) -> bool.
// breaks: the ends of the range and any inner breakpoints, in any order.
template <typename Value, typename F, typename Norm, typename Enough>
KronrodResult<Value> IntegrateAdaptive(const F& f, std::vector<double> breaks, const Norm& norm,
                                       const Enough& enough, KronrodLimits limits = {})
{
    std::sort(breaks.begin(), breaks.end());
    std::vector<KronrodPanel<Value>> panels;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        if (breaks[i + 1] > breaks[i])
            panels.push_back(KronrodOnPanel<Value>(f, norm, breaks[i], breaks[i + 1]));
    auto total = [&] {
        KronrodResult<Value> sum;
        for (const KronrodPanel<Value>& panel : panels) {
            sum.value = sum.value + panel.value;
            sum.error += panel.error;
        }
        sum.panels = panels.size();
        return sum;
    };
    for (KronrodResult<Value> sum = total(); !enough(sum.value, sum.error) && panels.size() < limits.maxPanels;
         sum = total()) {
        const auto worst = std::max_element(panels.begin(), panels.end(),
                                            [](const auto& a, const auto& b) { return a.error < b.error; });
        const double low = worst->low, high = worst->high, middle = (low + high) / 2;
        *worst = KronrodOnPanel<Value>(f, norm, low, middle);
        panels.push_back(KronrodOnPanel<Value>(f, norm, middle, high));
    }
    if (limits.refineOnce) {
        std::vector<KronrodPanel<Value>> halves;
        for (const KronrodPanel<Value>& panel : panels) {
            const double middle = (panel.low + panel.high) / 2;
            halves.push_back(KronrodOnPanel<Value>(f, norm, panel.low, middle));
            halves.push_back(KronrodOnPanel<Value>(f, norm, middle, panel.high));
        }
        panels = std::move(halves);
    }
    return total();
}

}  // namespace numerics
