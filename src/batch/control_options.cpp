/*
 * Checks the options that go with --controls and replaces options.analyses with the set of
 * analyses the run computes. Three shapes are handled: one task, two tasks without covariates (the
 * user's analyses plus both predictions), and two tasks with covariates (the covariate analyses).
 */
#include "batch/control_options.h"

#include "batch/analyses.h"

namespace batch {

bool ConditionalRun(const Options& options)
{
    // True for a run with a control sample and either a single task or at least one covariate.
    return !options.controls.empty() && (options.tasks.size() == 1 || !options.covariates.empty());
}

// The checks run in order, and the first failure's message is returned. Without --controls, --task
// and --covariate are refused; otherwise the --id-column error text is returned.
std::string ResolveControls(Options& options)
{
    if (options.controls.empty()) {
        if (!options.tasks.empty() || !options.covariates.empty())
            return "le opzioni '--task' e '--covariate' richiedono '--controls' (vedi --help)";
        return options.idColumnError;
    }
    if (options.tasks.empty() || options.tasks.size() > 2)
        return "'--controls' richiede una o due opzioni '--task': la prima nomina il test X, la seconda il "
               "test Y (vedi --help)";
    if (options.report && ConditionalRun(options))
        return "l'opzione '--report' va con due test e nessuna covariata: il suo rapporto \xC3\xA8 quello del "
               "foglio di lavoro, il cui test non ha una forma con covariate (vedi --help)";
    const bool bayes = options.analyses.Has(AnalysisId::Bayes);
    const bool verdict = options.analyses.Has(AnalysisId::Verdict);
    if (options.tasks.size() == 1 && (bayes || verdict))
        return "le opzioni '--bayes' e '--verdict' confrontano due test: indicare un secondo '--task' (vedi --help)";

    // PredictedX is in every set. Each branch adds to it or, for two tasks without covariates,
    // starts from the user's analyses.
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
        // --verdict also brings in CovariateBayes, because the verdict's difference p comes from
        // the Bayesian test.
        if (bayes || verdict)
            analyses.Add(AnalysisId::CovariateBayes);
        if (verdict)
            analyses.Add(AnalysisId::CovariateVerdict);
    }
    options.analyses = analyses;
    return {};
}

} // namespace batch
