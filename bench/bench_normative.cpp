// The normative sample: the covariate deficit test per case (both tasks,
// their intervals and z_dcc), the model built once per run, and a raw
// control file's summary figures.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "normative/control_sample.h"
#include "normative/covariate_test.h"

namespace {

normative::ControlSample Sample(int variables, long long n)
{
    normative::ControlSample s;
    s.shape = normative::SampleShape::Summary;
    s.n = n;
    for (int j = 0; j < variables; ++j) {
        s.names.push_back("v" + std::to_string(j));
        s.means.push_back(50 + j);
        s.sds.push_back(10 + j);
    }
    for (int i = 0; i < variables; ++i)
        for (int j = 0; j < variables; ++j)
            s.correlations.push_back(i == j ? 1.0 : 0.3 + 0.02 * (i + j));
    return s;
}

normative::CovariateModel Model(int covariates, long long n)
{
    const normative::ControlSample s = Sample(covariates + 2, n);
    normative::VariableChoice choice{{s.names[covariates], s.names[covariates + 1]}, {}};
    for (int j = 0; j < covariates; ++j)
        choice.covariates.push_back(s.names[j]);
    return std::get<normative::CovariateModel>(normative::CovariateModel::Make(s, choice));
}

// Args: covariates, n, intervals. One case: both tasks' tests (predicted
// score, z_cc, t, p, percentage below), z_dcc and the conditional figures,
// with (1) or without (0) the interval limits of z_cc and of the
// percentages; the scores 2 to 3 SDs below the prediction, the covariates
// 1.5 SDs from their means. Without limits the level is 0, which the
// noncentrality's search refuses at its first check: the rest is the same
// code.
void BM_CovariateCase(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const normative::CovariateModel model = Model(k, state.range(1));
    const double level = state.range(2) != 0 ? 0.95 : 0;
    std::vector<double> covariates;
    for (int j = 0; j < k; ++j)
        covariates.push_back(50 + j + 1.5 * (10 + j));
    double x = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(model.Test(covariates, x, 40, level));
    }
}
BENCHMARK(BM_CovariateCase)
    ->ArgsProduct({{0, 2, 4}, {8, 20, 200}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Args: covariates. The model a run builds once: choice, factor, regressions.
void BM_CovariateModel(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const normative::ControlSample s = Sample(k + 2, 30);
    normative::VariableChoice choice{{s.names[k], s.names[k + 1]}, {}};
    for (int j = 0; j < k; ++j)
        choice.covariates.push_back(s.names[j]);
    for (auto _ : state)
        benchmark::DoNotOptimize(normative::CovariateModel::Make(s, choice));
}
BENCHMARK(BM_CovariateModel)->Arg(2)->Arg(8);

// Args: controls. A raw file of 4 variables read from its fields.
void BM_RawControls(benchmark::State& state)
{
    std::mt19937_64 random(1);
    std::normal_distribution<double> normal(50, 10);
    std::vector<normative::TextRow> rows{{1, {"age", "school", "x", "y"}}};
    for (long long i = 0; i < state.range(0); ++i) {
        normative::TextRow row{i + 2, {}};
        for (int j = 0; j < 4; ++j)
            row.fields.push_back(std::to_string(normal(random)));
        rows.push_back(row);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(normative::ReadControlSample(rows, '.'));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawControls)->Arg(30)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
