#pragma once
// The power of the tests a study of one case against n controls will run,
// and the number of controls it takes to reach a wanted power.
//
// The model: the controls are n draws from a normal population (for two
// tasks a bivariate normal with correlation rho); the case's effect on each
// task is given in the population's standard deviations. A random case is
// one draw from the population shifted by the effect (with the controls'
// spread); a fixed case scores exactly the shifted means.
//
// The deficit test is the per-task test of one case against the controls,
// t = (x - mean) / (s sqrt((n + 1) / n)) with n - 1 degrees of freedom; the
// difference test is the discrepancy test of discrepancy.h (the same t and
// the same two-tailed p). One-tailed tests look in the direction of the
// effect (of effectX for the deficit test, of effectX - effectY for the
// difference test), the lower tail when it is zero.
//
// Ordinary double results; nothing here throws or allocates beyond the
// quadrature rules. The one state kept is a per-thread cache of those rules
// (rule_cache.h), which changes no result. The internals are in the
// library's private headers (power_common.h, difference_power.h,
// power_envelope.h, sample_size_search.h, rule_cache.h).

namespace stats {

enum class PowerTest { Deficit, Difference };
enum class CaseModel { Random, Fixed };

struct PowerScenario {
    PowerTest test = PowerTest::Deficit;
    double effectX = 0;  // d1, in population standard deviations
    double effectY = 0;  // d2 (difference test only)
    double rho = 0;      // population correlation, strictly inside (-1, 1) (difference test only)
    double alpha = 0.05; // strictly inside (0, 1)
    int tails = 1;       // 1 or 2
    CaseModel model = CaseModel::Random;
};

// The probability that the test rejects at level alpha with n >= 3 controls.
double Power(const PowerScenario& scenario, int n);

// The deficit test's power: exact, from the noncentral t distribution.
double DeficitPower(const PowerScenario& scenario, int n);

// The difference test's power by deterministic quadrature, to 1e-7
// (difference_power.cpp says how).
double DifferencePower(const PowerScenario& scenario, int n);

// The power as n grows without bound.
double PowerLimit(const PowerScenario& scenario);

// The smallest n from 3 to maxN whose power reaches target (strictly inside
// (0, 1)); found false when none does. A few dozen powers at most
// (sample_size.cpp says how).
struct SampleSizeResult {
    bool found = false;
    int n = 0;
    double power = 0;
    double limit = 0;
};
inline constexpr int MaxSampleSize = 100000;
SampleSizeResult SampleSize(const PowerScenario& scenario, double target, int maxN = MaxSampleSize);

}  // namespace stats
