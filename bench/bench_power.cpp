// The power of the tests: one deficit power, one difference power at several
// n (the quadrature's size grows as n falls), a fixed case's powers over a
// sweep of effects of one sign, and sample-size searches, short and long.

#include <benchmark/benchmark.h>

#include <vector>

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

// A fixed case whose effects share a sign, over a sweep: d from a dozen
// pairs, rho -0.95 to 0.95, one and two tails, n 46 to 100,000 (1,200
// powers an iteration; the counter is the mean time of one power).
void BM_DifferencePowerFixedOneSign(benchmark::State& state)
{
    const double pairs[][2] = {{-8, -7}, {-3, -2.5}, {-2, -0.5}, {-3, -1}, {-1, -0.5}, {-8, -1},
                               {-0.5, -0.3}, {3, 2.5}, {2, 1}, {-4, -4}, {-1, -1.2}, {-5, -2}};
    std::vector<std::pair<stats::PowerScenario, int>> sweep;
    for (const int n : {46, 60, 100, 200, 500, 1000, 2000, 5000, 20000, 100000})
        for (const auto& d : pairs)
            for (const double rho : {-0.95, -0.5, 0.0, 0.5, 0.95})
                for (const int tails : {1, 2}) {
                    stats::PowerScenario s = Difference(stats::CaseModel::Fixed);
                    s.effectX = d[0];
                    s.effectY = d[1];
                    s.rho = rho;
                    s.tails = tails;
                    sweep.emplace_back(s, n);
                }
    for (auto _ : state)
        for (const auto& [s, n] : sweep)
            benchmark::DoNotOptimize(stats::DifferencePower(s, n));
    state.counters["per_power"] =
        benchmark::Counter(static_cast<double>(sweep.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DifferencePowerFixedOneSign)->Unit(benchmark::kMillisecond)->Iterations(2);

// Searches that once scanned far: a target just above the limit (difference
// d = (-2, 0), rho 0.6, limit 0.6088, target 0.61; deficit d = -2, limit
// 0.6388, target 0.64), and a fixed case close to the critical value
// (d = (-3, -1), rho 0.5, two-tailed: 0.8 at n = 2,790, 0.99 at n = 20,128).
void BM_SampleSizeNearLimit(benchmark::State& state)
{
    stats::PowerScenario s = Difference(stats::CaseModel::Random);
    s.effectY = 0;
    s.rho = 0.6;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::SampleSize(s, 0.61));
}
BENCHMARK(BM_SampleSizeNearLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SampleSizeDeficitNearLimit(benchmark::State& state)
{
    stats::PowerScenario s;
    s.effectX = -2;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::SampleSize(s, 0.64));
}
BENCHMARK(BM_SampleSizeDeficitNearLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

// Args: the target in hundredths.
void BM_SampleSizeFixed(benchmark::State& state)
{
    stats::PowerScenario s = Difference(stats::CaseModel::Fixed);
    s.effectX = -3;
    s.effectY = -1;
    const double target = static_cast<double>(state.range(0)) / 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::SampleSize(s, target));
}
BENCHMARK(BM_SampleSizeFixed)->Arg(80)->Arg(99)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
