#include "rules/report.h"

#include "text/characters.h"
#include "text/number_format.h"

std::string FormatInputLine(const std::string& caption, const std::string& entryText)
{
    std::size_t begin = 0;
    std::size_t end = caption.size();
    while (begin < end && text::IsBlankOrControl(caption[begin]))
        ++begin;
    while (end > begin && text::IsBlankOrControl(caption[end - 1]))
        --end;
    const std::string trimmed = caption.substr(begin, end - begin);

    // Everything from the last colon on is dropped; a caption without a colon
    // is kept whole.
    const std::size_t colon = trimmed.rfind(':');
    const std::string name = colon == std::string::npos ? trimmed : trimmed.substr(0, colon);
    return " " + name + "= " + entryText;
}

void AppendResultsReport(ReportTarget& target, const std::string& title,
                         const std::string& noteCaption,
                         const std::vector<std::string>& noteLines,
                         const std::array<ReportEntry, 8>& entries,
                         const DiscrepancyResult& result, char decimalSeparator)
{
    const auto fixed = [decimalSeparator](double value, int decimals) {
        return text::FormatFixed(value, decimals, decimalSeparator);
    };

    if (!target.IsEmpty())
        target.AppendLine(std::string(36, '-'));
    target.AppendLine("");
    target.AppendLine(title);
    target.AppendLine("");

    if (!noteLines.empty()) {
        target.AppendLine(" " + noteCaption + " " + noteLines.front());
        for (std::size_t i = 1; i < noteLines.size(); ++i)
            target.AppendLine(std::string(15, ' ') + noteLines[i]);
        target.AppendLine(" ");
    }

    target.AppendLine(" INPUTS:");
    for (const ReportEntry& entry : entries) {
        if (entry.visible)
            target.AppendLine(FormatInputLine(entry.caption, entry.text));
    }
    target.AppendLine("");
    target.AppendLine("");

    target.AppendLine(" OUTPUTS:");
    target.AppendLine(" Punteggio del soggetto al test X espresso in punti z = " + fixed(result.zX, 3));
    target.AppendLine(" Punteggio del soggetto al test Y espresso in punti z = " + fixed(result.zY, 3));
    target.AppendLine("");
    target.AppendLine(" Risultati dall'applicazione del Vorpel (NALF):");
    target.AppendLine(" t = " + fixed(result.t, 3) + ", df = " + text::FormatInteger(result.df));
    target.AppendLine(" Probabilità a due code  = " + fixed(result.pTwoTailed, 5));
    target.AppendLine(" Probabilità ad una coda = " + fixed(result.pOneTailed, 5));
    target.AppendLine("");
    target.AppendLine(" Stima della percentuale della popolazione del campione normativo con discrepanza maggiore ");
    target.AppendLine(" del soggetto = " + fixed(result.percentLarger, 6) + "%  ");
}

void AppendResultsReport(ReportTarget& target, const ReportContent& report)
{
    AppendResultsReport(target, report.title, report.noteCaption, report.noteLines, report.entries,
                        report.result, report.decimalSeparator);
}
