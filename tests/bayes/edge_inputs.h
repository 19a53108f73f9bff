#pragma once
// The edge of the range the Bayesian difference test is sized for: few to very
// many controls, r up to +-0.95, scores up to 8 SDs out, both priors. 10
// sample sizes x 5 correlations x 8 pairs of scores x 2 priors = 800 inputs.
// Shared by tst_bayes_edges and the benchmark.

#include <array>
#include <utility>
#include <vector>

#include "bayes/bayes_difference.h"

namespace bayes_edges {

struct EdgeInput {
    stats::BayesPrior prior;
    long long n;
    double r;
    double zX;
    double zY;
};

inline constexpr std::array<long long, 10> SampleSizes{4, 5, 6, 7, 8, 10, 20, 100, 1000, 999999};
inline constexpr std::array<double, 5> Correlations{-0.95, -0.5, 0.0, 0.5, 0.95};
inline constexpr std::array<std::pair<double, double>, 8> Scores{{{-8, 8},
                                                                  {8, 0},
                                                                  {0, -8},
                                                                  {-8, -8},
                                                                  {-6, -5},
                                                                  {5, 5.5},
                                                                  {-3, 1},
                                                                  {-1.7548574, -0.7836956}}};

inline std::vector<EdgeInput> EdgeInputs()
{
    std::vector<EdgeInput> inputs;
    for (stats::BayesPrior prior : {stats::BayesPrior::Calibrated, stats::BayesPrior::Standard})
        for (long long n : SampleSizes)
            for (double r : Correlations)
                for (const auto& [zX, zY] : Scores)
                    inputs.push_back({prior, n, r, zX, zY});
    return inputs;
}

} // namespace bayes_edges
