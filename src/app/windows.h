#pragma once
// The program's two windows. Each reference is set as soon as its window
// object exists, before its creation handler runs, and stays valid until the
// program ends.

class TfrmTemplate;
class TfrmTemplateResults;

extern TfrmTemplate* frmTemplate;
extern TfrmTemplateResults* frmTemplateResults;

// Creates the worksheet, then the results window, which stays hidden. The
// worksheet's creation reads the data file; ProgramTitle and DataFileName
// must be set before.
void CreateProgramWindows();

// Destroys both windows; nothing is asked and nothing is saved.
void DestroyProgramWindows();
