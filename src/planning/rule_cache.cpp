/*
 * Builds Gauss rules on demand behind one map per thread, keyed by kind, df and size, and hands
 * out shared pointers to them. The three public functions differ only in the kind they pass, and
 * in passing 0 as df where the rule has none.
 */
#include "planning/rule_cache.h"

#include <map>
#include <tuple>
#include <utility>

namespace stats::power_detail {
namespace {

enum class RuleKind { Chi, Normal, UnitLegendre };

constexpr std::size_t MaxCachedRules = 64;

std::shared_ptr<const numerics::GaussRule> Cached(RuleKind kind, int df, int size)
{
    thread_local std::map<std::tuple<RuleKind, int, int>, std::shared_ptr<const numerics::GaussRule>> cache;
    const auto key = std::make_tuple(kind, df, size);
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    // Clearing the whole map, rather than removing one entry, keeps it at MaxCachedRules entries
    // or fewer: the 65th distinct key starts a fresh map that holds only itself.
    if (cache.size() >= MaxCachedRules)
        cache.clear();
    numerics::GaussRule rule;
    switch (kind) {
    case RuleKind::Chi:
        rule = numerics::ChiRule(df, size);
        break;
    case RuleKind::Normal:
        rule = numerics::NormalRule(size);
        break;
    case RuleKind::UnitLegendre:
        rule = numerics::LegendreRule(size, 0, 1);
        break;
    }
    return cache.emplace(key, std::make_shared<const numerics::GaussRule>(std::move(rule))).first->second;
}

}  // namespace

std::shared_ptr<const numerics::GaussRule> CachedChiRule(int df, int size) { return Cached(RuleKind::Chi, df, size); }
// df is fixed at 0, so every normal rule of one size shares a single key.
std::shared_ptr<const numerics::GaussRule> CachedNormalRule(int size) { return Cached(RuleKind::Normal, 0, size); }
std::shared_ptr<const numerics::GaussRule> CachedUnitLegendreRule(int size) { return Cached(RuleKind::UnitLegendre, 0, size); }

}  // namespace stats::power_detail
