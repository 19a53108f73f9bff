#pragma once
// The program's two windows and how they work together. Each reference is
// set as soon as its window object exists, before its creation handler runs,
// and stays valid until the program ends.

#include <functional>
#include <string>

class TfrmTemplate;
class TfrmTemplateResults;

extern TfrmTemplate* frmTemplate;
extern TfrmTemplateResults* frmTemplateResults;

// Creates the worksheet, which becomes the main window and reads the data
// file at dataFilePath, then the results window, hidden; runs each creation
// handler (a failure there is shown in the error box, and the window exists
// all the same) and connects the two. ProgramTitle and DataFileName must be
// set before.
void CreateProgramWindows(std::function<std::string()> dataFilePath);

// Destroys both windows; nothing is asked and nothing is saved.
void DestroyProgramWindows();
