#pragma once
// The program-wide strings, shared by both windows.

#include <string>

namespace rules {

// "NALF_it.EXE: Vorpel" once start-up has set it.
extern std::string ProgramTitle;
// "nalf_it.txt": the data file's bare name.
extern std::string DataFileName;

// Sets ProgramTitle and DataFileName, in this order.
void SetProgramStrings();

} // namespace rules
