#pragma once
// The paragraph of a computed single case that goes into a clinical report:
// each test named in words, its statistics in the usual notation, the
// percentages with their intervals, the Bayesian result with its prior, the
// verdict. Italian, UTF-8, one paragraph without line breaks.

#include <string>
#include <vector>

#include "analysis/batch_case.h"
#include "analysis/single_case_model.h"

namespace analysis {

// covariates: their names, with a control file's covariates (the shown
// result then says so), for the paragraph that compares with controls like
// the patient.
std::string SingleCaseReport(const SingleCaseResult& shown, const CaseValues& values, char separator,
                             const std::vector<std::string>& covariates = {});

} // namespace analysis
