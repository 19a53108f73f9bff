#pragma once
// Bounds on the power at every sample size from n up (private to the
// planning library; power_limits.cpp proves them).

#include "planning/power.h"

namespace stats::power_detail {

// An upper bound on the power at every n' >= n; it tends to the limit as n
// grows, slowly (like 1 / sqrt(n)).
double PowerUpperEnvelope(const PowerScenario& scenario, int n);

}  // namespace stats::power_detail
