#pragma once
// The scenarios the planning tests build: a deficit test, a difference test.

#include "planning/power.h"

namespace power_test {

inline stats::PowerScenario Deficit(double d, double alpha, int tails, stats::CaseModel model)
{
    stats::PowerScenario s;
    s.test = stats::PowerTest::Deficit;
    s.effectX = d;
    s.alpha = alpha;
    s.tails = tails;
    s.model = model;
    return s;
}

inline stats::PowerScenario Difference(double d1, double d2, double rho, double alpha, int tails,
                                       stats::CaseModel model)
{
    stats::PowerScenario s = Deficit(d1, alpha, tails, model);
    s.test = stats::PowerTest::Difference;
    s.effectY = d2;
    s.rho = rho;
    return s;
}

}  // namespace power_test
