#pragma once
// The worksheet's warnings for bad entries, and the routines that read and
// check an entry and, when it is bad, show the warning themselves (through
// the platform's message dialog) before telling the caller.

#include <string>

#include "stats/entry_parser.h"

// The warning for a problem of the entry captioned `caption` (UTF-8). `shown`
// is the refused text (NotNumeric) or the value as CheckedValueText gives it
// (the range checks); Empty shows neither. Line breaks are single CRs.
std::string EntryWarning(EntryProblem problem, const std::string& caption, const std::string& shown);

// A checked value as the warnings show it ("%3.3f").
std::string CheckedValueText(double value, char decimalSeparator);

// Set by ParseEntry when its text was empty or refused, cleared otherwise.
extern bool EntryErrorFlag;

// ParseEntryText; an empty or refused text shows its warning, sets
// EntryErrorFlag and gives 0.
double ParseEntry(const std::string& text, const std::string& caption);

// True when acceptable; otherwise the warning is shown and false returned.
bool CheckCorrelation(const std::string& caption, double value);
bool CheckStdDev(const std::string& caption, double value);
bool CheckSampleSize(const std::string& caption, double value);
