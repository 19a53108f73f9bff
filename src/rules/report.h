#pragma once
// The text report of one computation, appended line by line to the results
// text. Qt-free: the results window adapts its text area to ReportTarget, the
// batch command its output stream, and tests a string
// (tests/support/string_report_target.h).

#include <array>
#include <string>
#include <vector>

#include "stats/discrepancy.h"

namespace rules {

// Where a report goes: a text of CR LF-separated lines.
class ReportTarget {
public:
    virtual ~ReportTarget() = default;
    // True only when the text holds no character at all.
    virtual bool IsEmpty() const = 0;
    // Appends one line and its CR LF. If the text's last line has no line
    // break yet, that line is ended first, so a line never glues onto it.
    virtual void AppendLine(const std::string& line) = 0;
    // A report starts: the lines appended from now on belong to it, up to the
    // next start. AppendBlockStart calls it; the results window puts its
    // caret at a report's first line.
    virtual void StartReport() {}
};

struct ReportEntry {
    std::string caption;  // the label's caption, e.g. "Media del campione di controllo al Test X:"
    std::string text;     // the entry text exactly as typed
    bool visible = true;  // the edit field's own visibility
};

// " " + caption trimmed (codes 0-32) up to its last colon + "= " + text.
std::string FormatInputLine(const std::string& caption, const std::string& entryText);

// Everything one report is made of, as the worksheet hands it over.
struct ReportContent {
    std::string title;
    std::string noteCaption;
    std::vector<std::string> noteLines;  // the note field's lines as it displays them
    std::array<ReportEntry, 8> entries;
    stats::DiscrepancyResult result;
    char decimalSeparator = '.';
};

// Starts a block of the results text (StartReport): the separator line when
// the text already holds something, then an empty line.
void AppendBlockStart(ReportTarget& target);

// Appends one report. Numbers use the content's decimal separator; the note's
// lines are the note field's lines as it displays them.
void AppendResultsReport(ReportTarget& target, const ReportContent& report);

} // namespace rules
