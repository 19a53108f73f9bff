// The power of the tests: one deficit power, one difference power at several
// n (the quadrature's size grows as n falls), and sample-size searches.

#include <benchmark/benchmark.h>

#include "planning/power.h"

namespace {

stats::PowerScenario Difference(stats::CaseModel model)
{
    stats::PowerScenario s;
    s.test = stats::PowerTest::Difference;
    s.effectX = -2;
    s.effectY = -0.5;
    s.rho = 0.5;
    s.tails = 2;
    s.model = model;
    return s;
}

// Args: n.
void BM_DeficitPower(benchmark::State& state)
{
    stats::PowerScenario s;
    s.effectX = -2;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::DeficitPower(s, n));
}
BENCHMARK(BM_DeficitPower)->Arg(10)->Arg(1000)->Arg(100000);

// Args: n, fixed case (0 or 1).
void BM_DifferencePower(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const stats::PowerScenario s = Difference(state.range(1) ? stats::CaseModel::Fixed : stats::CaseModel::Random);
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::DifferencePower(s, n));
}
BENCHMARK(BM_DifferencePower)
    ->ArgsProduct({{3, 4, 6, 10, 12, 13, 30, 45, 46, 1000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The 0.6 example (n = 24 found), a difference test reaching 0.3 (n = 37),
// and an unreachable deficit target (the envelope stops the scan).
void BM_SampleSizeDeficit(benchmark::State& state)
{
    stats::PowerScenario s;
    s.effectX = -2;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::SampleSize(s, 0.6));
}
BENCHMARK(BM_SampleSizeDeficit)->Unit(benchmark::kMillisecond);

void BM_SampleSizeDifference(benchmark::State& state)
{
    const stats::PowerScenario s = Difference(stats::CaseModel::Random);
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::SampleSize(s, 0.3));
}
BENCHMARK(BM_SampleSizeDifference)->Unit(benchmark::kMillisecond);

void BM_SampleSizeUnreachable(benchmark::State& state)
{
    stats::PowerScenario s;
    s.effectX = -2;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::SampleSize(s, 0.8));
}
BENCHMARK(BM_SampleSizeUnreachable)->Unit(benchmark::kMillisecond);

} // namespace
