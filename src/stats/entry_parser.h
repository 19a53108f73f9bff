#pragma once
// Reading an entry text as a number, digit by digit, and the range checks of
// the restricted entries. Each routine reports a bad entry itself with an
// Italian warning naming the entry by its caption (UTF-8).

#include <string>

// Set by ParseEntry when its text was empty or refused, cleared otherwise.
extern bool EntryErrorFlag;

// base raised to exponent by repeated multiplication; exponent <= 0 gives 1.
int PowerOfTen(int base, int exponent);

// Digits, at most one '.', a '-' only as the first character, spaces skipped
// anywhere. Returns 0 (and sets EntryErrorFlag, after the warning) for an
// empty or refused text.
double ParseEntry(const std::string& text, const std::string& caption);

// True when acceptable; otherwise the warning is shown and false returned.
bool CheckCorrelation(const std::string& caption, double value);  // -1 < value < 1
bool CheckStdDev(const std::string& caption, double value);       // value > 0
bool CheckSampleSize(const std::string& caption, double value);   // whole number > 2
