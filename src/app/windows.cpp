#include "app/windows.h"

#include "results/results_window.h"
#include "worksheet/worksheet_window.h"

TfrmTemplate* frmTemplate = nullptr;
TfrmTemplateResults* frmTemplateResults = nullptr;

void CreateProgramWindows()
{
    new TfrmTemplate;  // its constructor sets frmTemplate before FormCreate runs
    frmTemplateResults = new TfrmTemplateResults;
}

void DestroyProgramWindows()
{
    delete frmTemplateResults;
    frmTemplateResults = nullptr;
    delete frmTemplate;
    frmTemplate = nullptr;
}
