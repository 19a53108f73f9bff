#pragma once
// What the three tests of a case together support: the deficit test on each
// task (one-tailed, in the direction of a deficit) and the difference test
// (two-tailed), each at the significance level alpha. The verdict is a
// value; VerdictText gives its Italian wording.

#include <optional>
#include <string_view>

#include "estimates/estimates.h"

namespace rules {

enum class Verdict {
    ClassicalX,             // deficit on X, Y normal, difference significant
    ClassicalY,             // the mirror
    StrongXWorse,           // deficits on both, difference significant, X worse
    StrongYWorse,           // the mirror
    BothNoDifference,       // deficits on both, difference not significant
    DeficitXOnly,           // deficit on X, Y normal, difference not significant
    DeficitYOnly,           // the mirror
    DifferenceOnly,         // no deficit, difference significant
    None,                   // no deficit, difference not significant
};

// Which direction is a deficit on a task: lower scores (the default) or
// higher ones (tasks scored as errors or times).
struct DeficitDirections {
    bool xHigherIsWorse = false;
    bool yHigherIsWorse = false;
};

// The deficit test's one-tailed p in the direction of a deficit, from the
// task's estimates (the modified t-test): the estimates' one-tailed p when
// the case deviates that way, its complement otherwise. NaN when the
// estimates have none.
double DeficitP(const stats::TaskEstimates& task, bool higherIsWorse);

// The verdict from the two deficit p's, the difference test's two-tailed p
// and the case's z scores (which task is worse, in the deficit directions),
// at alpha: a p at or below alpha is significant. None when a p is not a
// number (an estimate that could not be computed).
std::optional<Verdict> DecideVerdict(double deficitPX, double deficitPY, double differencePTwoTailed, double zX, double zY,
                      const DeficitDirections& directions, double alpha);

std::string_view VerdictText(Verdict verdict);

} // namespace rules
