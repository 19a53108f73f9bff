/*
 * Holds the two window references and links the windows: creation builds each window, runs its
 * creation handler through the error reporter, then wires the worksheet's reportReady to
 * ShowReport and the results window's returnRequested to ReturnToWorksheet. A report hides the
 * worksheet behind the results window; returning shows and raises the worksheet but leaves the
 * results window open.
 */
#include "app/program_windows.h"

#include <QString>

#include "ui/user_interface.h"
#include "results/results_window.h"
#include "rules/program_strings.h"
#include "rules/report.h"
#include "worksheet/worksheet_window.h"

TfrmTemplate* frmTemplate = nullptr;
TfrmTemplateResults* frmTemplateResults = nullptr;

namespace {

// The end of "Calcola": the results window replaces the worksheet, takes its
// caption and receives the report, in this order.
void ShowReport(const rules::ReportContent& report)
{
    frmTemplateResults->show();
    frmTemplate->hide();
    frmTemplateResults->setWindowTitle(QStringLiteral("Visualizzatore dei risultati: ")
                                       + QString::fromStdString(rules::ProgramTitle));
    rules::AppendResultsReport(frmTemplateResults->ResultsTarget(), report);
}

void ReturnToWorksheet()
{
    frmTemplate->show();
    frmTemplate->raise();
}

} // namespace

void CreateProgramWindows(std::function<std::string()> dataFilePath)
{
    frmTemplate = new TfrmTemplate(std::move(dataFilePath));
    ui::RunReportingErrors([] { frmTemplate->FormCreate(); });
    frmTemplateResults = new TfrmTemplateResults;
    ui::RunReportingErrors([] { frmTemplateResults->FormCreate(); });

    // Each receiving window is the connection's context object, so Qt drops the connection once
    // that window is deleted.
    QObject::connect(frmTemplate, &TfrmTemplate::reportReady, frmTemplateResults, &ShowReport);
    QObject::connect(frmTemplateResults, &TfrmTemplateResults::returnRequested, frmTemplate,
                     &ReturnToWorksheet);
}

void DestroyProgramWindows()
{
    delete frmTemplateResults;
    frmTemplateResults = nullptr;
    delete frmTemplate;
    frmTemplate = nullptr;
}
