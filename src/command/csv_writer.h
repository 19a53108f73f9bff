#pragma once
// The one CSV writer of the commands: the style (separator and decimal mark,
// the English or the Italian way), numbers in their shortest exact form or
// to a number of significant digits, text fields quoted where a reader
// would split them, a row's fields appended one by one.

#include <cstddef>
#include <string>
#include <string_view>

namespace command {

// How the CSV is written: commas between the fields and the point as the
// decimal mark (R's read.csv, Python, spreadsheets under English settings),
// or, the Italian way, semicolons and the decimal comma (R's read.csv2,
// Calc and Excel under Italian settings: there a point would be read as a
// thousands separator, or the number as text). With id, an identifier column
// follows the line number (the batch command's --id-column).
//
// A field that holds a comma, a semicolon or a tab is quoted in either
// style: Calc's text import splits at all three unless told otherwise, and
// would cut "0,5" into 0 and 5. A quoted figure is still a number to Calc,
// Excel and R.
struct CsvStyle {
    char separator = ',';
    char decimal = '.';
    bool id = false;
};
inline constexpr CsvStyle ItalianCsv = {';', ',', false};

// The shortest decimal text that reads back as the same double
// (std::to_chars without a precision), with decimal as its mark.
void AppendShortest(std::string& out, double value, char decimal = '.');

// value as one CSV field in style: AppendShortest with the style's mark,
// quoted when that mark is a comma and the figure has decimals.
void AppendCsvNumber(std::string& out, double value, const CsvStyle& style);

// text as one CSV field, quoted only when it holds a comma, a semicolon, a
// tab, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view text);

// Appends the fields of one row, each after the style's separator.
class CsvFields final {
public:
    CsvFields(std::string& out, const CsvStyle& style) : out_(out), style_(style) {}
    // The shortest exact form (AppendCsvNumber); empty when not a finite number.
    void Number(double value);
    // To `digits` significant digits; empty when not a finite number.
    void Significant(double value, int digits);
    void Whole(long long value);
    void Text(std::string_view text);
    void Empty(std::size_t count = 1);
    // The fields appended so far.
    std::size_t Count() const { return count_; }

private:
    std::string& out_;
    const CsvStyle& style_;
    std::size_t count_ = 0;
};

} // namespace command
