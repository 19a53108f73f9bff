#pragma once
// The worksheet's entry routines that show their own warning: they read or
// check an entry and, when it is bad, show the warning (a modal message
// dialog) before telling the caller. Only the desktop program's windows call
// them; the batch command reads entries through the quiet rules of
// rules/entry_rules.h.

#include <string>

#include "stats/discrepancy.h"

namespace dialogs {

// Set by ParseEntry when its text was empty or refused, cleared otherwise.
// Read and written by the worksheet's handlers on the user-interface thread.
extern bool EntryErrorFlag;

// ParseEntryText; an empty or refused text shows its warning, sets
// EntryErrorFlag and gives 0.
double ParseEntry(const std::string& text, const std::string& caption);

// True when acceptable; otherwise the warning is shown and false returned.
bool CheckCorrelation(const std::string& caption, double value);
bool CheckStdDev(const std::string& caption, double value);
bool CheckSampleSize(const std::string& caption, double value);

// Entry k (1 to 8) read as the compute command reads it (rules/entry_rules.h,
// ReadEntry) through ParseEntry and the entry's check above, which show their
// own warning: false when the entry is refused; otherwise the value is stored
// in its field of inputs.
bool ReadEntryWithDialog(int k, const std::string& text, const std::string& caption,
                         stats::DiscrepancyInputs& inputs);

} // namespace dialogs
