#pragma once
// One batch case through the compute command's rules: entries 1 to 8 read as
// ParseEntry reads them (ReadEntryWithoutDialog) under their captions, the range checks of entries 2, 4, 5 and 6,
// and the first bad entry refuses the case with the warning the worksheet
// would show. No six-character limit applies, so figures can be far larger or
// smaller than the worksheet can hold; a case whose results are then not all
// finite numbers is refused too, with a warning of its own.

#include <string>
#include <vector>

#include "stats/discrepancy.h"
#include "stats/estimates.h"

namespace batch {

struct CaseOutcome {
    bool computed = false;
    WorksheetInputs inputs;
    DiscrepancyResult result;  // when computed
    CaseEstimates estimates;   // when computed and ComputeEstimates ran
    std::string warning;       // when refused; line breaks are single CRs
};

// Evaluates cases with the warnings' numbers in decimalSeparator. It holds
// no state beyond the separator and uses only the rules, which show nothing
// (the batch command does not link the dialogs), so any thread may use it.
class CaseEvaluator final {
public:
    explicit CaseEvaluator(char decimalSeparator) : separator_(decimalSeparator) {}

    // fields are the entry texts in entry order. Fewer than eight leave the
    // rest empty (refused as empty entries); more are refused unless the extra
    // ones are empty, as a spreadsheet pads its rows.
    CaseOutcome Evaluate(const std::vector<std::string>& fields) const;

    // The entry rules alone: true when every entry was accepted
    // (outcome.inputs is set, and ComputeCase finishes the case); false when
    // the case is refused (outcome.warning is set).
    bool ReadEntries(const std::vector<std::string>& fields, CaseOutcome& outcome) const;

private:
    char separator_;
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

// text with each line break (CR, LF or CR LF) turned into one space.
std::string OneLine(const std::string& text);

} // namespace batch
