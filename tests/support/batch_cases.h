#pragma once
// A batch case read and, when its entries pass, computed, for tests and fuzz
// targets that compare the streaming program with it.

#include <string>
#include <vector>

#include "batch/case_evaluation.h"

namespace batch {

inline CaseOutcome Evaluate(CaseEvaluator& evaluator, const std::vector<std::string>& fields)
{
    CaseOutcome outcome;
    if (evaluator.ReadEntries(fields, outcome))
        ComputeCase(outcome);
    return outcome;
}

} // namespace batch
