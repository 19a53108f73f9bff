#pragma once
// The batch command's analyses, one entry each: the option that asks for it,
// its CSV columns, the analyses it needs computed first, how it is computed
// and written, what it costs. The options, the --help text, the CSV header,
// each CSV row and the work a block holds all follow from the table, so an
// analysis added there is added everywhere, and a row cannot have other
// columns than its header.
//
// An analysis's numbers come from the library of their contract (stats/,
// estimates/, bayes/, rules/ for the verdict); its results live in
// CaseResults, beside the other analyses'.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bayes/bayes_difference.h"
#include "command/csv_writer.h"
#include "estimates/estimates.h"
#include "normative/covariate_test.h"
#include "verdict/verdict.h"
#include "stats/discrepancy.h"

namespace batch {

struct CaseOutcome;
struct ControlSetup;

// In table order: an analysis comes after those it needs. Those after the
// verdict are a control sample's with covariates or one task
// (batch/control_analyses.h); the predicted scores come first, as their
// columns do.
enum class AnalysisId {
    PredictedX,
    PredictedY,
    Test,
    Estimates,
    Bayes,
    Verdict,
    CovariateX,
    CovariateY,
    CovariateZdcc,
    CovariateBayes,
    CovariateVerdict,
};
inline constexpr std::size_t AnalysisCount = 11;

// The results of a case's analyses: each member is set when its analysis ran
// on a computed case.
struct CaseResults {
    stats::DiscrepancyResult test;          // the worksheet's discrepancy test
    stats::CaseEstimates estimates;         // each task's estimates, the difference's effect size
    stats::BayesDifference bayes;           // the Bayesian difference test
    std::optional<rules::Verdict> verdict;  // none when a p it needs is not a number
    normative::CovariateCase covariate;     // the predicted scores; the tests with covariates
};

// What the analyses' options set: the intervals' level, the Bayesian prior,
// the verdict's significance level and deficit directions.
struct AnalysisSettings {
    double level = 0.95;
    stats::BayesPrior prior = stats::BayesPrior::Calibrated;
    double alpha = 0.05;
    rules::DeficitDirections directions;  // which tasks score higher when worse
    const ControlSetup* controls = nullptr;  // the control sample of --controls
};

// An option that sets the analyses ("--level L"), written "--name VALUE" or
// "--name=VALUE"; the analyses that take it list its name in their entry.
struct SettingOption {
    std::string_view name;  // with its dashes
    std::string_view help;  // its lines in --help
    // Reads value into settings; the usage error, or empty.
    std::string (*parse)(std::string_view value, AnalysisSettings& settings);
};
std::span<const SettingOption> SettingOptions();

// A set of analyses. No conversion from a bool or a number: name them.
class AnalysisSet {
public:
    AnalysisSet() = default;
    AnalysisSet(std::initializer_list<AnalysisId> ids)
    {
        for (const AnalysisId id : ids)
            Add(id);
    }
    void Add(AnalysisId id) { bits_ |= 1u << static_cast<unsigned>(id); }
    bool Has(AnalysisId id) const { return (bits_ >> static_cast<unsigned>(id)) & 1u; }
    bool operator==(const AnalysisSet&) const = default;

private:
    unsigned bits_ = 0;
};

struct Analysis {
    AnalysisId id;
    // The option that asks for it ("--estimates"); empty for the test, which
    // every run computes and writes.
    std::string_view option;
    // The option's description in --help, its lines indented as the others'.
    std::string_view optionHelp;
    // The options that set it (AnalysisSettings); given without any analysis
    // that takes them, they are a usage error.
    std::span<const std::string_view> settings;
    // Its CSV columns, in order, between the identifier and error.
    std::span<const std::string_view> columns;
    // What --help says of its columns after the options; may be empty.
    std::string_view columnsHelp;
    // The analyses whose results it reads: computed first, whether asked for
    // or not (their columns are written only when asked for).
    std::span<const AnalysisId> needs;
    // Whether the results window's report (--report) shows it.
    bool inReport;
    // Computes it on a case whose analyses in `needs` are done; a case the
    // test refused is left alone. A part that cannot be used with the case's
    // data gives the case a note (which counts as refused).
    void (*compute)(CaseOutcome& outcome, const AnalysisSettings& settings);
    // Writes one field per column of a computed case (empty for a number
    // that could not be computed).
    void (*write)(command::CsvFields& fields, const CaseOutcome& outcome);
    // Its work on an accepted case, in units of about a microsecond.
    std::size_t (*cost)(const stats::DiscrepancyInputs& figures);
    // Blocks in flight per worker thread it wants: more when one case's time
    // varies a lot, so that the others go on past a slow case at the head.
    int window;
};

// The note a case gets when the Bayesian test answers with `status`, one of
// its refusals other than the calibrated prior's too few controls.
std::string BayesNotComputedNote(stats::BayesStatus status);

// The table, in AnalysisId order.
std::span<const Analysis> Analyses();
const Analysis& AnalysisOf(AnalysisId id);

// asked with everything it needs, directly or not.
AnalysisSet WithNeeds(AnalysisSet asked);

// Computes the analyses of a set that holds what they need (WithNeeds), in
// table order, on a case whose entries the rules accepted.
void ComputeAnalyses(CaseOutcome& outcome, AnalysisSet analyses, const AnalysisSettings& settings);

} // namespace batch
