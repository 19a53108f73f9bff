#pragma once
// One scenario of nalf_it-power: the row's fields by column name, read into
// the question it asks (the power at n, or the n for a target power), or the
// Italian reason it cannot be asked, naming the field; and its answer.

#include <map>
#include <string>
#include <vector>

#include "command/decimal_mark.h"
#include "planning/power.h"

namespace power {

// The input's columns, as the header names them (lower case).
inline constexpr const char* Columns[] = {"test",          "effect_x", "effect_y", "r",    "n",
                                          "target_power", "alpha",    "tails",    "case"};

// The columns an input's header names: each field folded to lower case,
// blanks dropped (empty for an empty field); and the refusal of the first
// that is unknown or named twice, which refuses every row.
struct ColumnMap {
    std::vector<std::string> names;
    std::string error;
};
ColumnMap MapColumns(const std::vector<std::string>& header);

// A row's cells by the header's names (cells past the header, or under an
// empty name, are left out), into fields.
void RowFields(const ColumnMap& columns, const std::vector<std::string>& cells,
               std::map<std::string, std::string>& fields);

struct Question {
    stats::PowerScenario scenario;
    int n = 0;              // the power at n, when positive
    double target = 0;      // otherwise the smallest n reaching this power
};

// Reads fields (column name -> text, absent or empty: the column's default)
// with the decimal mark of the input, or, without one (the command line's
// values), each figure with the point or the comma. Returns an empty string
// and fills question, or the reason the row is refused.
std::string ReadQuestion(const std::map<std::string, std::string>& fields, const command::DecimalMark* mark,
                         Question& question);

struct Answer {
    int n = 0;             // 0: none found
    double power = 0;
    double limit = 0;
    std::string note;      // why a target cannot be reached; empty otherwise
};

// The answer, its figures in a note written with decimal as the mark. A
// target the random-case model cannot reach also gives, in the note, the n
// the fixed-case model needs for it, when one does.
Answer Solve(const Question& question, char decimal);

}  // namespace power
