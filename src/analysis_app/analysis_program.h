#pragma once
// NALF_it Analisi's window and its two tabs, created and wired in one place:
// the last inputs read from the state file at the start and written back at
// the end. Nothing else is written.

#include <string>

namespace analysisapp {

// Runs the program until its window is closed: the tabs' last inputs from
// the state file at statePath (empty: none kept), the window shown, the
// event loop, the inputs saved (a failed save is shown in the error box).
// The decimal separator is the user interface's.
int RunAnalysisProgram(const std::string& statePath);

// The state file's path for the running program, beside NALF_it's data
// file; empty when the program's place is unknown.
std::string StateFilePath();

} // namespace analysisapp
