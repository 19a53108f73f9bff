#pragma once
// How the compute command reads entry k (1 to 8): the parser, then the
// entry's range check, as values; nothing is shown. The worksheet's
// "Calcola" shows the warnings through src/dialogs/ (ReadEntryWithDialog);
// the batch command writes them into its output. Both therefore refuse
// exactly the same texts with the same warnings.

#include <string>

#include "stats/discrepancy.h"
#include "stats/entry_parser.h"

// Whether entry k is read when visibleCount entries are shown: the sample
// size always, entry 8 only when all eight are shown, the others when shown.
bool EntryIsProcessed(int k, int visibleCount);

// Entry k's range check on a parsed value (standard deviation for 2 and 4,
// correlation for 5, sample size for 6); None for the entries any number
// will do.
EntryProblem EntryRangeProblem(int k, double value);

// Stores value in entry k's field of inputs.
void StoreEntryValue(int k, double value, WorksheetInputs& inputs);

// Entry k's text parsed and range-checked; nothing is shown. On success the
// value is stored in its field of inputs.
struct EntryReading {
    EntryProblem problem = EntryProblem::None;
    double value = 0;  // what the parser read (shown by a range check's warning)
};
EntryReading ReadEntryWithoutDialog(int k, const std::string& text, WorksheetInputs& inputs);

// The warning a refused reading of entry k shows (see EntryWarning).
std::string EntryReadingWarning(const EntryReading& reading, const std::string& text,
                                const std::string& caption, char decimalSeparator);
