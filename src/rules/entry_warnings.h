#pragma once
// The worksheet's warnings for bad entries, as texts; src/dialogs/ shows
// them.

#include <string>

#include "stats/entry_parser.h"

namespace rules {

// The warning for a problem of the entry captioned `caption` (UTF-8). `shown`
// is the refused text (NotNumeric) or the value as CheckedValueText gives it
// (the range checks); Empty shows neither. Line breaks are single CRs.
std::string EntryWarning(stats::EntryProblem problem, const std::string& caption, const std::string& shown);

// The layout of every warning that shows the refused text or value: "Errore
// di input", a CR, "(  caption  shown  )", a CR, then reason.
std::string RefusedEntryWarning(const std::string& caption, const std::string& shown, const std::string& reason);

// A checked value as the warnings show it ("%3.3f").
std::string CheckedValueText(double value, char decimalSeparator);

} // namespace rules
