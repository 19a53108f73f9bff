#pragma once
// The paragraph of a computed single case that goes into a clinical report:
// each test named in words, its statistics in the usual notation, the
// percentages with their intervals, the Bayesian result with its prior, the
// verdict. Italian, UTF-8, one paragraph without line breaks.

#include <string>

#include "analysis/batch_case.h"
#include "analysis/single_case_model.h"

namespace analysis {

std::string SingleCaseReport(const SingleCaseResult& shown, const CaseValues& values, char separator);

} // namespace analysis
