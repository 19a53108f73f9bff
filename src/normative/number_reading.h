#pragma once
// Figures of a control or patient file read as numbers, without the locale:
// blanks around them are ignored; a sign, digits with at most one decimal
// mark (the file's: a point or a comma), and an exponent (e or E, a sign,
// digits) as spreadsheets write very small or large values. Anything else,
// an infinite value included, is not a number.

#include <optional>
#include <string_view>

namespace normative {

enum class NumberProblem {
    None,
    Empty,       // nothing but blanks
    NotANumber,  // text
    OtherMark,   // the other decimal mark than the file's, or both
    OutOfRange,  // beyond the range of a double, or below its smallest value
};

struct NumberReading {
    double value = 0;
    NumberProblem problem = NumberProblem::None;
};

// text read with `mark` ('.' or ',') as its decimal mark.
NumberReading ReadNumber(std::string_view text, char mark);

// The mark a figure shows when it reads as a number with one: '.' or ',';
// '\0' when it shows none or does not read as a number either way.
char MarkShown(std::string_view text);

} // namespace normative
