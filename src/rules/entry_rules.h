#pragma once
// How the compute command reads entry k (1 to 8): the parser, then the
// entry's range check, then the value into its field. The order lives here
// once; how a refusal is told is the caller's. The worksheet's "Calcola"
// goes through the routines of src/dialogs/, which show their own warning
// (ReadEntryWithDialog); the batch command reads quietly and writes the
// warning into its output (ReadEntryWithoutDialog). Both therefore refuse
// exactly the same texts with the same warnings.

#include <optional>
#include <string>

#include "stats/discrepancy.h"
#include "stats/entry_parser.h"

namespace rules {

// Whether entry k is read when visibleCount entries are shown: the sample
// size always, entry 8 only when all eight are shown, the others when shown.
bool EntryIsProcessed(int k, int visibleCount);

// The range check entry k takes after the parser: the standard deviation for
// entries 2 and 4, the correlation for 5, the sample size for 6.
enum class EntryCheck { None, StdDev, Correlation, SampleSize };
EntryCheck CheckOfEntry(int k);

// The problem `check` finds in a parsed value; None for EntryCheck::None.
stats::EntryProblem CheckProblem(EntryCheck check, double value);

// The two steps of a reading, each telling whether the entry passed; a step
// that refuses has told the user (or kept the warning) itself.
class EntrySteps {
public:
    virtual ~EntrySteps() = default;
    // The text's value, or nothing when the parser refuses it.
    virtual std::optional<double> Parse(const std::string& text) = 0;
    // Whether value passes check (never EntryCheck::None).
    virtual bool Check(EntryCheck check, double value) = 0;
};

// Entry k's text through steps: parsed, then checked when the entry has a
// check. True when it passed, and the value is then stored in its field of
// inputs; false at the first refusal.
bool ReadEntry(int k, const std::string& text, EntrySteps& steps, stats::DiscrepancyInputs& inputs);

// Entry k's text parsed and range-checked; nothing is shown. On success the
// value is stored in its field of inputs.
struct EntryReading {
    stats::EntryProblem problem = stats::EntryProblem::None;
    double value = 0;  // what the parser read (shown by a range check's warning)
};
EntryReading ReadEntryWithoutDialog(int k, const std::string& text, stats::DiscrepancyInputs& inputs);

// The warning a refused reading of entry k shows (see EntryWarning).
std::string EntryReadingWarning(const EntryReading& reading, const std::string& text,
                                const std::string& caption, char decimalSeparator);

} // namespace rules
