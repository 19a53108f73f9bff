// "Calcola": the one command that turns the worksheet into a report.

#include <QLabel>
#include <QLineEdit>

#include "app/program.h"
#include "app/windows.h"
#include "platform/user_interface.h"
#include "results/report.h"
#include "results/results_window.h"
#include "stats/discrepancy.h"
#include "stats/entry_parser.h"
#include "worksheet/worksheet_settings.h"
#include "worksheet/worksheet_window.h"

namespace {

using EntryCheck = bool (*)(const std::string& caption, double value);

struct EntryRule {
    double WorksheetInputs::*field;
    EntryCheck check;  // nullptr: any number will do
};

// Entry k at index k - 1.
const std::array<EntryRule, 8> EntryRules = {{
    {&WorksheetInputs::controlMeanX, nullptr},
    {&WorksheetInputs::controlSdX, &CheckStdDev},
    {&WorksheetInputs::controlMeanY, nullptr},
    {&WorksheetInputs::controlSdY, &CheckStdDev},
    {&WorksheetInputs::correlation, &CheckCorrelation},
    {&WorksheetInputs::sampleSize, &CheckSampleSize},
    {&WorksheetInputs::patientScoreX, nullptr},
    {&WorksheetInputs::patientScoreY, nullptr},
}};

// Whether entry k is read with visibleCount entries shown. The sample size
// is always needed; entry 8 only when all eight are shown.
bool EntryIsProcessed(int k, int visibleCount)
{
    if (k == 6)
        return true;
    if (k == 8)
        return visibleCount == 8;
    return visibleCount >= k;
}

} // namespace

void TfrmTemplate::cmdComputeClick()
{
    const auto entries = Entries();
    const auto labels = Labels();

    // Each bad entry is reported by the routine that finds it; the first one
    // gets the focus and ends the run before anything is written.
    WorksheetInputs inputs;
    for (int k = 1; k <= 8; ++k) {
        if (!EntryIsProcessed(k, WorksheetSettings.VisibleEntryCount))
            continue;
        const auto i = static_cast<std::size_t>(k - 1);
        const double value = ParseEntry(entries[i]->text().toStdString(),
                                        labels[i]->text().toStdString());
        bool failed = EntryErrorFlag;
        if (!failed && EntryRules[i].check)
            failed = !EntryRules[i].check(labels[i]->text().toStdString(), value);
        if (failed) {
            FocusEntry(entries[i]);
            return;
        }
        inputs.*EntryRules[i].field = value;
    }

    SaveCurrentData();  // a failure here ends the run in the error box
    FocusEntry(txtInput1);
    const DiscrepancyResult result = ComputeDiscrepancy(inputs);

    frmTemplateResults->show();
    frmTemplate->hide();
    frmTemplateResults->setWindowTitle(QStringLiteral("Visualizzatore dei risultati: ")
                                       + QString::fromStdString(ProgramTitle));

    std::array<ReportEntry, 8> reportEntries;
    for (std::size_t i = 0; i < reportEntries.size(); ++i)
        reportEntries[i] = {labels[i]->text().toStdString(), entries[i]->text().toStdString(),
                            !entries[i]->isHidden()};
    AppendResultsReport(frmTemplateResults->ResultsTarget(), ProgramTitle,
                        lblComments->text().toStdString(), NoteLines(), reportEntries, result,
                        platform::DecimalSeparator());
}
