// "Calcola": the one command that turns the worksheet into a report.

#include <QLabel>
#include <QLineEdit>

#include "app/program.h"
#include "app/windows.h"
#include "platform/user_interface.h"
#include "results/report.h"
#include "results/results_window.h"
#include "stats/discrepancy.h"
#include "worksheet/entry_rules.h"
#include "worksheet/worksheet_settings.h"
#include "worksheet/worksheet_window.h"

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
        if (!ReadEntry(k, entries[i]->text().toStdString(), labels[i]->text().toStdString(),
                       inputs)) {
            FocusEntry(entries[i]);
            return;
        }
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
