#include "app/windows.h"

#include "results/results_window.h"
#include "worksheet/worksheet_window.h"

TfrmTemplate* frmTemplate = nullptr;
TfrmTemplateResults* frmTemplateResults = nullptr;

void CreateProgramWindows()
{
    // Each constructor sets its reference before its creation handler runs.
    new TfrmTemplate;
    new TfrmTemplateResults;
}

void DestroyProgramWindows()
{
    delete frmTemplateResults;
    frmTemplateResults = nullptr;
    delete frmTemplate;
    frmTemplate = nullptr;
}
