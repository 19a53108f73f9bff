// The statistics: the t distribution's series, the whole test, the parser.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "bayes/bayes_difference.h"
#include "stats/discrepancy.h"
#include "estimates/estimates.h"
#include "dialogs/entry_dialogs.h"
#include "stats/extended_precision.h"
#include "stats/student_t.h"

using namespace dialogs;

namespace {

using stats::Extended;

// Args: df. t is the first worked example's statistic. Each call runs
// (df - 3) / 2 or (df - 2) / 2 series steps; the "step" rate is their number
// per second, to compare with ChainFloor below.
void BM_StudentTCdf(benchmark::State& state)
{
    const int df = static_cast<int>(state.range(0));
    double t = 2.5979718727653514;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(stats::StudentTCdf(df, t));
    }
    const int steps = df % 2 != 0 ? (df - 3) / 2 : (df - 2) / 2;
    state.counters["step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                benchmark::Counter::kIsRate
                                                    | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StudentTCdf)->Arg(19)->Arg(4999)->Arg(999998);

// The loop-carried chain of one series step and nothing else: three
// extended multiplications, one extended division and the store to double.
// Its time per step is the floor the StudentTCdf loop can reach.
void BM_ChainFloor(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    double c = 0.7;
    Extended a = 999996;
    Extended b = 999997;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        double term = c;
        for (int i = 0; i < steps; ++i)
            term = static_cast<double>(static_cast<Extended>(term) * c * c * a / b);
        benchmark::DoNotOptimize(term);
    }
    state.counters["step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                benchmark::Counter::kIsRate
                                                    | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainFloor)->Arg(499998);

// Args: sample size n (df = n - 1). First worked example otherwise.
void BM_ComputeDiscrepancy(benchmark::State& state)
{
    stats::DiscrepancyInputs inputs{100, 15, 50, 10, 0.6, static_cast<double>(state.range(0)), 70, 55};
    for (auto _ : state) {
        benchmark::DoNotOptimize(inputs);
        benchmark::DoNotOptimize(stats::ComputeDiscrepancy(inputs));
    }
}
BENCHMARK(BM_ComputeDiscrepancy)->Arg(20)->Arg(999999);

// Args: sample size n. The estimates beside the test for the first worked
// example's z scores (-2 and 0.5), at the 95 % level: both tasks' limits and
// everything else --estimates writes.
void BM_EstimateCase(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double zX = -2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zX);
        benchmark::DoNotOptimize(stats::EstimateCase(zX, 0.5, 0.6, n, 0.95));
    }
}
BENCHMARK(BM_EstimateCase)->Arg(20)->Arg(999999)->Unit(benchmark::kMicrosecond);

// Args: prior (0 calibrated, 1 standard), sample size n. The Bayesian
// difference test with its intervals, as --bayes computes it: the published
// worked example's z scores and r at n = 28, the same scores at n 4 and 5
// (the fewest controls the calibrated prior takes, the slowest), 10 and
// 999999.
void BM_BayesDifference(benchmark::State& state)
{
    const auto prior = state.range(0) == 0 ? stats::BayesPrior::Calibrated : stats::BayesPrior::Standard;
    const long long n = state.range(1);
    double zX = -1.7548574;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zX);
        benchmark::DoNotOptimize(stats::ComputeBayesDifference(zX, -0.7836956, 0.584064, n, 0.95, prior));
    }
    state.SetLabel(prior == stats::BayesPrior::Calibrated ? "calibrated" : "standard");
}
BENCHMARK(BM_BayesDifference)
    ->ArgsProduct({{0, 1}, {4, 5, 10, 28, 999999}})
    ->Unit(benchmark::kMillisecond);

// Args: prior, sample size n. One iteration is the Bayesian test on each of
// 30 cases at the edge of the range it is sized for: r -0.95, -0.5, 0, 0.5
// and 0.95, scores (-8, 8), (8, 0), (0, -8), (-8, -8), (-3, 1) and the
// worked example's. The counter "case" is the CPU time per case in seconds,
// "slowest" the CPU time of the slowest case in the last iteration, in
// milliseconds.
void BM_BayesDifferenceEdges(benchmark::State& state)
{
    const auto prior = state.range(0) == 0 ? stats::BayesPrior::Calibrated : stats::BayesPrior::Standard;
    const long long n = state.range(1);
    static const double scores[][2] = {{-8, 8}, {8, 0}, {0, -8}, {-8, -8}, {-3, 1}, {-1.7548574, -0.7836956}};
    double slowest = 0;
    for (auto _ : state) {
        slowest = 0;
        for (const double r : {-0.95, -0.5, 0.0, 0.5, 0.95}) {
            for (const auto& z : scores) {
                const std::clock_t start = std::clock();
                benchmark::DoNotOptimize(stats::ComputeBayesDifference(z[0], z[1], r, n, 0.95, prior));
                slowest = std::max(slowest, 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
            }
        }
    }
    state.counters["case"] = benchmark::Counter(30, benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
    state.counters["slowest"] = slowest;
    state.SetLabel(prior == stats::BayesPrior::Calibrated ? "calibrated" : "standard");
}
BENCHMARK(BM_BayesDifferenceEdges)
    ->ArgsProduct({{0, 1}, {4, 5, 10, 28, 999999}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Args: index into the texts below: the worksheet's typical entries, then a
// long one of the kind only the batch command passes.
void BM_ParseEntry(benchmark::State& state)
{
    static const std::vector<std::string> texts = {"100", "0.6", "-12.34", "999999",
                                                   "3.14159265358979323846264338327950288"};
    const std::string& text = texts.at(static_cast<std::size_t>(state.range(0)));
    const std::string caption = "Media del campione di controllo al Test X:";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseEntry(text, caption));
        benchmark::DoNotOptimize(EntryErrorFlag);
    }
    state.SetLabel(text);
}
BENCHMARK(BM_ParseEntry)->DenseRange(0, 4);

} // namespace
