#pragma once
// Reads a command's CSV input (the batch command's cases, the power
// command's scenarios): delimited text, one row per line.
// Qt-free and independent of the statistics, so it can be fed any bytes.
//
// - Lines end with LF, CR LF or a lone CR (older spreadsheet exports end
//   their lines with CR alone); a CR LF split between two chunks is still one
//   line end. A UTF-8 byte-order mark at the start is dropped; empty lines,
//   and lines of nothing but separators and blanks (a sheet's empty rows),
//   are skipped but counted.
// - An input that starts with a UTF-16 byte-order mark (what Windows calls
//   "Unicode" text) is read as UTF-16, little- or big-endian as the mark
//   says. One that starts as a spreadsheet's own file does (a ZIP archive:
//   .xlsx, .ods; an OLE compound file: .xls) is not read at all.
// - Each line is read as UTF-8 when it is valid UTF-8, and as Windows-1252
//   (what an Italian spreadsheet saves by default) otherwise; fields are
//   always delivered as UTF-8. The choice is made line by line, not for the
//   whole file: the input is streamed, so a file cannot be checked whole
//   before its first cases are answered, and a Windows-1252 line with
//   accented letters is practically never valid UTF-8 by accident.
// - The separator is the first comma, semicolon or tab in the first non-empty
//   line (outside a quoted first field), for the whole input; a comma when
//   that line has none.
// - The first line that is not skipped is a header, and skipped, only when it
//   reads as one: none of its fields reads as an entry number (with a point
//   or a comma as its decimal mark) and at least one holds an ASCII letter. A first row of figures with a typo in one of them
//   ("10O", "1e3") is a case, refused like any other, never dropped.
// - A field that starts with a double quote is quoted: separators inside it
//   are text, "" stands for one quote, and after the closing quote the rest of
//   the field is taken as it stands. A quote never spans lines: an unclosed
//   one ends with its line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf16.h"

namespace command {

struct InputRow {
    long long line = 0;               // 1-based line number in the input
    std::vector<std::string> fields;  // the field texts, unquoted
    std::uint64_t end = 0;            // input bytes read up to the end of this line
};

class CsvReader {
public:
    // Called once per row, in input order; the row is only valid during the call.
    using Sink = std::function<void(const InputRow&)>;

    // Takes the next bytes of the input, in any chunking, and delivers the
    // rows of every line they complete.
    void Feed(std::string_view bytes, const Sink& sink);
    // Ends the input, delivering a last line that had no line break.
    void Finish(const Sink& sink);

    // True once the input's first bytes showed a spreadsheet's own file:
    // then no line of it is read.
    bool IsSpreadsheetFile() const { return kind_ == Kind::Spreadsheet; }
    // The input's separator; '\0' before its first non-empty line.
    char Separator() const { return separator_; }
    // The header's fields (UTF-8); empty when the input has none (yet).
    const std::vector<std::string>& Header() const { return header_; }
    // The header's line number (from 1); 0 when there is none.
    long long HeaderLine() const { return headerLine_; }

private:
    enum class Kind { Undecided, Bytes, Utf16, Spreadsheet };

    void Start(const Sink& sink, bool ended);
    void FeedText(std::string_view bytes, const Sink& sink);
    void TakeLine(std::string_view line, const Sink& sink);

    Kind kind_ = Kind::Undecided;
    std::string head_;  // the first bytes, while they may still start a file of another kind
    std::unique_ptr<text::Utf16Decoder> utf16_;
    std::string utf16Text_;  // the UTF-8 of a UTF-16 chunk
    std::uint64_t fed_ = 0;  // input bytes fed so far
    std::uint64_t textFed_ = 0;  // bytes of text split into lines so far (UTF-16: after decoding)
    std::string pending_;  // the start of a line not yet complete
    bool afterCr_ = false; // the last chunk ended with a CR: an LF next belongs to it
    long long lineNumber_ = 0;
    char separator_ = '\0';
    bool headerChecked_ = false;
    std::vector<std::string> header_;
    long long headerLine_ = 0;
    InputRow case_;  // reused from line to line
    std::string decoded_;  // a Windows-1252 line as UTF-8
};

// The separator that a first non-empty line decides (see above).
char DetectSeparator(std::string_view line);

// Whether text is written as the entry parser reads a number once its decimal
// mark is a point: digits, at most one '.' or one ',', a '-' only as the first
// character, spaces anywhere, not empty.
// (The parser also refuses texts of hundreds of digits that overflow a
// double; those still read as numbers here, so such a row is a case.)
bool ReadsAsEntryNumber(std::string_view text);

// Whether a first line split into fields is a header (see above).
bool IsHeader(const std::vector<std::string>& fields);

// Splits one line (without its line break) into fields, reusing `fields`.
void SplitFields(std::string_view line, char separator, std::vector<std::string>& fields);


} // namespace command
