/*
 * Writes one computation's report line by line to a ReportTarget. AppendBlockStart first separates
 * it from earlier text. Then come the title, the optional note, the visible inputs and the
 * formatted results. FormatInputLine turns each label caption into a short name, and numbers go
 * through FormatFixed with the report's decimal separator.
 */
#include "rules/report.h"

#include "rules/result_captions.h"
#include "text/characters.h"
#include "text/number_format.h"

namespace rules {

std::string FormatInputLine(const std::string& caption, const std::string& entryText)
{
    std::size_t begin = 0;
    std::size_t end = caption.size();
    // Trims from both ends; an all-blank caption gives an empty name.
    while (begin < end && text::IsBlankOrControl(caption[begin]))
        ++begin;
    while (end > begin && text::IsBlankOrControl(caption[end - 1]))
        --end;
    const std::string trimmed = caption.substr(begin, end - begin);

    // Everything from the last colon on is dropped; a caption without a colon
    // is kept whole.
    const std::size_t colon = trimmed.rfind(':');
    const std::string name = colon == std::string::npos ? trimmed : trimmed.substr(0, colon);
    // For example, caption "  Correlazione:  " with text "0.5" gives " Correlazione= 0.5".
    return " " + name + "= " + entryText;
}

void AppendBlockStart(ReportTarget& target)
{
    target.StartReport();
    // Checked after StartReport, so the first report in an empty text gets no separator line.
    if (!target.IsEmpty())
        target.AppendLine(std::string(36, '-'));
    target.AppendLine("");
}

void AppendResultsReport(ReportTarget& target, const ReportContent& report)
{
    const auto fixed = [&report](double value, int decimals) {
        return text::FormatFixed(value, decimals, report.decimalSeparator);
    };
    const stats::DiscrepancyResult& result = report.result;

    AppendBlockStart(target);
    target.AppendLine(report.title);
    target.AppendLine("");

    if (!report.noteLines.empty()) {
        // The first note line follows the caption; later lines are indented by 15 spaces.
        target.AppendLine(" " + report.noteCaption + " " + report.noteLines.front());
        for (std::size_t i = 1; i < report.noteLines.size(); ++i)
            target.AppendLine(std::string(15, ' ') + report.noteLines[i]);
        target.AppendLine(" ");
    }

    target.AppendLine(" INPUTS:");
    for (const ReportEntry& entry : report.entries) {
        // Hidden entries are skipped, so the inputs listed match those the worksheet showed.
        if (entry.visible)
            target.AppendLine(FormatInputLine(entry.caption, entry.text));
    }
    target.AppendLine("");
    target.AppendLine("");

    target.AppendLine(" OUTPUTS:");
    // z scores and t use three decimals, the probabilities five and the percentage six.
    target.AppendLine(std::string(" ") + ResultCaptions::ZX + " = " + fixed(result.zX, 3));
    target.AppendLine(std::string(" ") + ResultCaptions::ZY + " = " + fixed(result.zY, 3));
    target.AppendLine("");
    target.AppendLine(" Risultati dall'applicazione del Vorpel (NALF):");
    target.AppendLine(std::string(" ") + ResultCaptions::T + " = " + fixed(result.t, 3) + ", df = "
                      + text::FormatInteger(result.df));
    target.AppendLine(std::string(" ") + ResultCaptions::TwoTailed + "  = " + fixed(result.pTwoTailed, 5));
    target.AppendLine(std::string(" ") + ResultCaptions::OneTailed + " = " + fixed(result.pOneTailed, 5));
    target.AppendLine("");
    target.AppendLine(" Stima della percentuale della popolazione del campione normativo con discrepanza maggiore ");
    target.AppendLine(" del soggetto = " + fixed(result.percentLarger, 6) + "%  ");
}

} // namespace rules
