// The Bayesian difference test (what --bayes adds to a case) on the 800
// inputs at the edge of its range (tests/bayes/edge_inputs.h), without and
// with covariates; BM_BayesDifference (bench_stats.cpp) times the published
// worked example's scores at several n.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "bayes/bayes_difference.h"
#include "bayes/edge_inputs.h"

namespace {

// Arg 0: the prior (0 calibrated, 1 standard).
stats::BayesPrior PriorOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? stats::BayesPrior::Calibrated : stats::BayesPrior::Standard;
}

// One iteration runs every sample in turn; "case" is the CPU time per case,
// "slowest" the slowest case's CPU time in the last iteration, in ms.
template <typename Run>
void TimeCases(benchmark::State& state, std::size_t count, Run run)
{
    double slowest = 0;
    for (auto _ : state) {
        slowest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::clock_t start = std::clock();
            benchmark::DoNotOptimize(run(i));
            slowest = std::max(slowest, 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
    }
    state.counters["case"] = benchmark::Counter(static_cast<double>(count),
                                                benchmark::Counter::kIsIterationInvariantRate
                                                    | benchmark::Counter::kInvert);
    state.counters["slowest"] = slowest;
}

std::vector<bayes_edges::EdgeInput> EdgesOf(stats::BayesPrior prior)
{
    std::vector<bayes_edges::EdgeInput> inputs = bayes_edges::EdgeInputs();
    std::erase_if(inputs, [&](const bayes_edges::EdgeInput& e) { return e.prior != prior; });
    return inputs;
}

// Args: prior. The 400 edge inputs of that prior.
void BM_BayesEdges(benchmark::State& state)
{
    const stats::BayesPrior prior = PriorOf(state);
    const std::vector<bayes_edges::EdgeInput> inputs = EdgesOf(prior);
    TimeCases(state, inputs.size(), [&](std::size_t i) {
        const bayes_edges::EdgeInput& e = inputs[i];
        return stats::ComputeBayesDifference(e.zX, e.zY, e.r, e.n, 0.95, prior);
    });
    state.SetLabel(prior == stats::BayesPrior::Calibrated ? "calibrated" : "standard");
}
BENCHMARK(BM_BayesEdges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Args: prior. The same inputs as the residuals of a regression on two
// covariates (N = n - 2, skipped where the prior needs more) for a case half
// a unit of A_CC^-1 from the controls' covariates (h = 1/n + 0.5).
void BM_BayesEdgesCovariates(benchmark::State& state)
{
    const stats::BayesPrior prior = PriorOf(state);
    std::vector<stats::BayesSample> samples;
    for (const bayes_edges::EdgeInput& e : EdgesOf(prior))
        if (e.n - 2 >= (prior == stats::BayesPrior::Calibrated ? 4 : 3))
            samples.push_back({e.zX, e.zY, e.r, e.n - 2, 1.0 / static_cast<double>(e.n) + 0.5});
    TimeCases(state, samples.size(),
              [&](std::size_t i) { return stats::ComputeBayesDifference(samples[i], 0.95, prior); });
    state.SetLabel(prior == stats::BayesPrior::Calibrated ? "calibrated" : "standard");
}
BENCHMARK(BM_BayesEdgesCovariates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
