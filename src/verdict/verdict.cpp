/*
 * Classifies a case from three probabilities. DeficitP turns a task's one-tailed p into the p of a
 * deficit in the worse direction. DecideVerdict compares the two deficit p values and the
 * two-tailed difference p with alpha to choose a Verdict, which VerdictText words. A NaN passes
 * through DeficitP and makes DecideVerdict give no verdict.
 */
#include "verdict/verdict.h"

#include <cmath>

namespace rules {

double DeficitP(const stats::TaskEstimates& task, bool higherIsWorse)
{
    if (std::isnan(task.t) || std::isnan(task.pOneTailed))
        return task.pOneTailed;
    // pOneTailed is taken in the direction the case deviates; a case on the
    // other side of the controls' mean (or on it) has p = 1 - that.
    const bool towardsDeficit = higherIsWorse ? task.t > 0 : task.t < 0;
    // With pOneTailed 0.03, t 2.1 and a lower score being worse, the case lies away from the
    // deficit, giving 0.97; t of exactly 0 also takes 1 - p.
    return towardsDeficit ? task.pOneTailed : 1 - task.pOneTailed;
}

std::optional<Verdict> DecideVerdict(double deficitPX, double deficitPY, double differencePTwoTailed, double zX,
                                     double zY, const DeficitDirections& directions, double alpha)
{
    if (std::isnan(deficitPX) || std::isnan(deficitPY) || std::isnan(differencePTwoTailed))
        return std::nullopt;
    // A p equal to alpha counts as significant.
    const bool deficitX = deficitPX <= alpha;
    const bool deficitY = deficitPY <= alpha;
    const bool different = differencePTwoTailed <= alpha;
    if (deficitX && deficitY) {
        if (!different)
            return Verdict::BothNoDifference;
        // How far each score lies on the deficit side: the larger is worse.
        const double badX = directions.xHigherIsWorse ? zX : -zX;
        const double badY = directions.yHigherIsWorse ? zY : -zY;
        // With zX -3, zY -2.5 and lower scores worse, badX is 3 and badY 2.5, giving StrongXWorse;
        // a tie also goes to X.
        return badX >= badY ? Verdict::StrongXWorse : Verdict::StrongYWorse;
    }
    if (deficitX)
        return different ? Verdict::ClassicalX : Verdict::DeficitXOnly;
    if (deficitY)
        return different ? Verdict::ClassicalY : Verdict::DeficitYOnly;
    return different ? Verdict::DifferenceOnly : Verdict::None;
}

std::string_view VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::ClassicalX:
        return "dissociazione classica: deficit a X, Y nella norma";
    case Verdict::ClassicalY:
        return "dissociazione classica: deficit a Y, X nella norma";
    case Verdict::StrongXWorse:
        return "dissociazione forte: deficit a X e Y, X peggiore";
    case Verdict::StrongYWorse:
        return "dissociazione forte: deficit a X e Y, Y peggiore";
    case Verdict::BothNoDifference:
        return "deficit a X e Y, differenza non significativa";
    case Verdict::DeficitXOnly:
        return "deficit a X (differenza non significativa)";
    case Verdict::DeficitYOnly:
        return "deficit a Y (differenza non significativa)";
    case Verdict::DifferenceOnly:
        return "nessun deficit (differenza significativa)";
    case Verdict::None:
        return "nessun deficit";
    }
    // A value outside the named enumerators falls through the switch and gets an empty text.
    return {};
}

} // namespace rules
