#pragma once
// The control sample read from a table of text fields: the rows of a control
// file already split into fields (the batch command's reader does the
// separators, quotes and encodings), the first row its header. Two shapes,
// told apart by the header:
// - summary: "variable,n,mean,sd,NAME1,...,NAMEp" (or the Italian
//   "variabile,n,media,ds,..."; any case, either language field by field),
//   then one row per variable: its name (the header's, in its order), n (the
//   same on every row, whole, at least 3), mean, SD (> 0) and its row of the
//   correlation matrix (1 on the diagonal, symmetric, positive definite);
// - raw: any other header, naming the variables, then one row per control
//   (at least 3); the summary figures computed as sample_moments.h says.
// Names are compared without regard to case or surrounding blanks. Empty
// fields after the last a row needs are ignored (a spreadsheet pads its
// rows). A file is refused with the first problem met, naming its line and
// field.

#include <string>
#include <variant>
#include <vector>

#include "normative/number_reading.h"

namespace normative {

struct TextRow {
    long long line = 0;  // 1-based line number in the file
    std::vector<std::string> fields;
};

enum class SampleShape { Raw, Summary };

struct ControlSample {
    SampleShape shape = SampleShape::Raw;
    std::vector<std::string> names;  // as the header writes them, trimmed
    long long n = 0;
    std::vector<double> means;
    std::vector<double> sds;           // a raw file's constant variable has 0
    std::vector<double> correlations;  // p x p by rows (NaN beside a constant variable)

    std::size_t Variables() const { return names.size(); }
    double Correlation(std::size_t a, std::size_t b) const { return correlations[a * names.size() + b]; }
    // The variable called name (any case), or Variables() when none is.
    std::size_t Find(const std::string& name) const;
};

enum class ControlProblem {
    NoHeader,             // the file holds no line
    NoVariables,          // a header naming nothing (or a summary header without names)
    EmptyName,            // a header field without a name
    DuplicateName,        // a name twice in the header
    NoControls,           // a raw file: no row after the header
    FewerThanThree,       // fewer than 3 controls (raw rows or the summary's n)
    EmptyCell,            // a field with nothing in it
    NotANumber,           // text where a figure belongs
    OtherMark,            // a figure with the other decimal mark than the file's
    OutOfRange,           // a figure a double cannot hold
    ExtraField,           // a non-empty field after the row's last
    SampleSizeNotWhole,   // a summary's n not a whole number
    SampleSizeTooLarge,   // a summary's n past 2^31 - 1
    SampleSizeDiffers,    // a summary's n not the first row's
    SdNotPositive,        // a summary's SD not greater than 0
    NameMismatch,         // a summary row's name not the header's
    MissingRow,           // a summary with fewer rows than variables
    ExtraRow,             // a summary with more rows than variables
    DiagonalNotOne,       // a correlation of a variable with itself other than 1
    CorrelationOutOfRange,// a correlation outside [-1, 1]
    NotSymmetric,         // r(i, j) differs from r(j, i)
    NotPositiveDefinite,  // no correlation matrix of real scores is like this
};

struct ControlError {
    ControlProblem problem = ControlProblem::NoHeader;
    long long line = 0;  // 1-based line in the file
    int field = 0;       // 1-based field in that line; 0: the line as a whole
    std::string detail;  // the name or text concerned, when there is one
};

// The error as the command shows it (Italian, one line).
std::string ErrorText(const ControlError& error);

// The table's shape, from its header.
SampleShape ShapeOf(const std::vector<std::string>& header);

// rows[0] is the header. decimalMark: '.' or ','; '\0' lets the first figure
// that shows one decide, and a later figure with the other is refused.
std::variant<ControlSample, ControlError> ReadControlSample(const std::vector<TextRow>& rows, char decimalMark);

// The sample's figures as a summary table (header first, line numbers from
// 1), each number in the shortest form that reads back as the same double
// with `mark`: read back, it gives the same sample (but for its shape).
std::vector<TextRow> SummaryTable(const ControlSample& sample, char mark = '.');

} // namespace normative
