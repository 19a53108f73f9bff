#pragma once
// The batch command's reading and evaluation of a whole input in one call,
// for tests and fuzz targets that compare the streaming program with it.

#include <string_view>
#include <vector>

#include "batch/case_evaluation.h"
#include "batch/case_reader.h"

namespace batch {

// Every case of a complete input.
inline std::vector<InputCase> ReadCases(std::string_view bytes)
{
    std::vector<InputCase> cases;
    CaseReader reader;
    const auto keep = [&cases](const InputCase& c) { cases.push_back(c); };
    reader.Feed(bytes, keep);
    reader.Finish(keep);
    return cases;
}

// A case read and, when its entries pass, computed.
inline CaseOutcome Evaluate(CaseEvaluator& evaluator, const std::vector<std::string>& fields)
{
    CaseOutcome outcome;
    if (evaluator.ReadEntries(fields, outcome))
        ComputeCase(outcome);
    return outcome;
}

} // namespace batch
