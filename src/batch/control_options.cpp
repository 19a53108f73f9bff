#include "batch/control_options.h"

#include "batch/analyses.h"

namespace batch {

bool ConditionalRun(const Options& options)
{
    return !options.controls.empty() && (options.tasks.size() == 1 || !options.covariates.empty());
}

std::string ResolveControls(Options& options)
{
    if (options.controls.empty()) {
        if (!options.tasks.empty() || !options.covariates.empty())
            return "options '--task' and '--covariate' need '--controls' (see --help)";
        return options.idColumnError;
    }
    if (options.tasks.empty() || options.tasks.size() > 2)
        return "'--controls' needs one or two '--task' options: the first names task X, the second task Y "
               "(see --help)";
    if (options.report && ConditionalRun(options))
        return "option '--report' goes with two tasks and no covariates: its report is the worksheet's, whose "
               "test has no covariate form (see --help)";
    const bool bayes = options.analyses.Has(AnalysisId::Bayes);
    const bool verdict = options.analyses.Has(AnalysisId::Verdict);
    if (options.tasks.size() == 1 && (bayes || verdict))
        return "options '--bayes' and '--verdict' compare two tasks: give a second '--task' (see --help)";

    AnalysisSet analyses = {AnalysisId::PredictedX};
    if (options.tasks.size() == 1) {
        analyses.Add(AnalysisId::CovariateX);
    } else if (options.covariates.empty()) {
        analyses = options.analyses;
        analyses.Add(AnalysisId::PredictedX);
        analyses.Add(AnalysisId::PredictedY);
    } else {
        for (const AnalysisId id :
             {AnalysisId::PredictedY, AnalysisId::CovariateX, AnalysisId::CovariateY, AnalysisId::CovariateZdcc})
            analyses.Add(id);
        if (bayes || verdict)
            analyses.Add(AnalysisId::CovariateBayes);
        if (verdict)
            analyses.Add(AnalysisId::CovariateVerdict);
    }
    options.analyses = analyses;
    return {};
}

} // namespace batch
