#pragma once
// The one place the analyses' window calls the batch command's library: a
// figure read as the batch command reads it, and one case through the batch
// command's own per-case steps (entries, test, estimates, Bayesian test,
// verdict) and CSV writer, so the window shows and exports exactly what
// `nalf_it-batch --estimates --bayes --verdict` gives for the same figures.

#include <array>
#include <optional>
#include <string>

#include "bayes/bayes_difference.h"
#include "estimates/estimates.h"
#include "verdict/verdict.h"
#include "stats/discrepancy.h"

namespace analysis {

// Figure `index` (0 to 7) as typed: a point or a comma as its decimal mark,
// not both. Empty `warning` when the batch command's entry rules accept it,
// else their warning (lines broken by CR) naming the worksheet's caption;
// pointText is the figure with the point as its mark.
struct FigureReading {
    std::string pointText;
    std::string warning;
};
FigureReading ReadFigure(int index, const std::string& text, char separator);

struct CaseOptions {
    double level = 0.95;
    stats::BayesPrior prior = stats::BayesPrior::Calibrated;
    double alpha = 0.05;
    rules::DeficitDirections directions;
};

struct CaseValues {
    bool computed = false;
    std::string refusal;  // the batch command's error column when not computed
    std::string note;     // the Bayesian test's refusal, on one line
    stats::DiscrepancyInputs inputs;
    stats::DiscrepancyResult result;
    stats::CaseEstimates estimates;
    stats::BayesDifference bayes;
    std::optional<rules::Verdict> verdict;
    // The header and the one row of the batch command's CSV (line 1), with
    // the estimates, the Bayesian test and the verdict, in the style the
    // separator calls for (',' → semicolons and decimal commas).
    std::string csv;
};

// The eight figures through the batch command's steps, as one line of a
// file whose decimal mark its first figure with one decides.
CaseValues EvaluateCase(const std::array<std::string, 8>& figures, char separator, const CaseOptions& options);

} // namespace analysis
