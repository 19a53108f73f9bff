#pragma once
// One batch case through the compute command's rules: the identifier column
// set aside, the figures' decimal mark checked against the file's
// (batch/decimal_mark.h), entries 1 to 8 read as ParseEntry reads them
// (ReadEntryWithoutDialog) under their captions, the range checks of entries
// 2, 4, 5 and 6,
// and the first bad entry refuses the case with the warning the worksheet
// would show. No six-character limit applies, so figures can be far larger or
// smaller than the worksheet can hold; a case whose results are then not all
// finite numbers is refused too, with a warning of its own.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "batch/decimal_mark.h"
#include "rules/verdict.h"
#include "bayes/bayes_difference.h"
#include "stats/discrepancy.h"
#include "estimates/estimates.h"

namespace batch {

struct CaseOutcome {
    std::array<std::string, 8> figures;  // the entry texts as written
    std::string id;                      // the identifier column's text
    bool computed = false;
    stats::DiscrepancyInputs inputs;
    stats::DiscrepancyResult result;  // when computed
    stats::CaseEstimates estimates;   // when computed and ComputeEstimates ran
    stats::BayesDifference bayes;         // when computed and ComputeBayes ran
    std::optional<rules::Verdict> verdict;  // when computed and ComputeVerdict ran
    std::string warning;       // when refused; line breaks are single CRs
    // When computed but a part asked for was refused (the Bayesian test's
    // calibrated prior with three controls): why, on one line. The case then
    // counts as refused for the exit status.
    std::string note;
};

// Reads the cases of one input, in input order, with the warnings' numbers in
// decimalSeparator. It uses only the rules, which show nothing (the batch
// command links no dialog code); it keeps the input's decimal mark, so one
// thread reads a whole input with it.
class CaseEvaluator final {
public:
    // decimalMark: '.' or ',' fixes the input's mark, '\0' leaves it to the
    // first figure with one. idColumn: the identifier's column, from 1 (0:
    // none); the figures are the other columns, in order.
    explicit CaseEvaluator(char decimalSeparator, char decimalMark = '\0', int idColumn = 0)
        : separator_(decimalSeparator), mark_(decimalMark), idColumn_(idColumn) {}

    // The entry rules alone on a line's fields: true when every entry was
    // accepted (outcome.inputs is set, and ComputeCase finishes the case);
    // false when the case is refused (outcome.warning is set). Fewer than
    // eight figures leave the rest empty (refused as empty entries); more
    // columns are refused unless the extra ones are empty, as a spreadsheet
    // pads its rows.
    bool ReadEntries(const std::vector<std::string>& fields, CaseOutcome& outcome);

    // The input's decimal mark so far ('\0': undecided).
    char DecimalMarkSeen() const { return mark_.Mark(); }

private:
    char separator_;
    DecimalMark mark_;
    int idColumn_;
    std::vector<const std::string*> figures_;  // reused from case to case
    std::string pointText_;
    std::string refusal_;
};

// Runs the test on entries the rules accepted (outcome.inputs set, no
// warning). Sets the result and `computed`, or, when a result is infinite or
// not a number, refuses the case with a warning naming that result.
void ComputeCase(CaseOutcome& outcome);

// The estimates beside the test (stats/estimates.h) of a computed case, from
// the z scores the test computed, with intervals at the confidence level
// given. An estimate that cannot be computed is NaN, written as an empty
// field (an interval limit whose noncentrality, near |z| sqrt(n), passes
// about 65,000, where Boost's series index overflows an int): the case
// itself stays computed, as the test accepted it.
void ComputeEstimates(CaseOutcome& outcome, double level);

// The Bayesian difference test of a computed case, from the z scores the
// test computed, with credible intervals at `level`. When the prior cannot
// be used with this sample (the calibrated prior with three controls) the
// case keeps its other results and gets a note saying why.
void ComputeBayes(CaseOutcome& outcome, stats::BayesPrior prior, double level);

// The verdict of a computed case whose estimates were computed: the deficit
// tests from the estimates, the difference test's two-tailed p, at alpha.
// None when a p it needs could not be computed.
void ComputeVerdict(CaseOutcome& outcome, const rules::DeficitDirections& directions, double alpha);

// text with each line break (CR, LF or CR LF) turned into one space.
std::string OneLine(const std::string& text);

} // namespace batch
