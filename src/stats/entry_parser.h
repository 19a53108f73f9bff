#pragma once
// Reading an entry text as a number, digit by digit, and the range checks of
// the restricted entries. Pure: each routine returns the number or what is
// wrong with it; rules/entry_warnings.h words the warnings and src/dialogs/
// shows them.

#include <string>

namespace stats {

enum class EntryProblem { None, Empty, NotNumeric, Correlation, StdDev, SampleSize };

struct ParsedEntry {
    double value = 0;  // 0 when refused
    EntryProblem problem = EntryProblem::None;  // None, Empty or NotNumeric
};

// base raised to exponent by repeated multiplication; exponent <= 0 gives 1.
int PowerOfTen(int base, int exponent);

// Digits, at most one '.', a '-' only as the first character, spaces skipped
// anywhere. An empty text is Empty, any other refused text NotNumeric.
ParsedEntry ParseEntryText(const std::string& text);

// None when acceptable, otherwise the check's problem.
EntryProblem CorrelationProblem(double value);  // -1 < value < 1
EntryProblem StdDevProblem(double value);       // value > 0
EntryProblem SampleSizeProblem(double value);   // whole number > 2

} // namespace stats
