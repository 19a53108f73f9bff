#pragma once
// The Gauss rules of recent calls, kept per thread: a sample-size search asks
// for chi(k) at one n and again at the next, and every call for the same
// normal and Legendre rules. A cached rule is the same rule, bit for bit, so
// the cache changes no result; it is the one state the planning library
// keeps (thread_local, at most 64 rules a thread). A rule is held by shared
// ownership, so emptying a full cache never takes a rule from a caller that
// still uses it.

#include <memory>

#include "numerics/gauss_rules.h"

namespace stats::power_detail {

std::shared_ptr<const numerics::GaussRule> CachedChiRule(int df, int size);
std::shared_ptr<const numerics::GaussRule> CachedNormalRule(int size);
// Gauss-Legendre on [0, 1].
std::shared_ptr<const numerics::GaussRule> CachedUnitLegendreRule(int size);

}  // namespace stats::power_detail
