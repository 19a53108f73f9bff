/*
 * Holds the two program-wide strings, which stay empty until SetProgramStrings assigns them.
 */
#include "rules/program_strings.h"

namespace rules {

std::string ProgramTitle;
std::string DataFileName;

void SetProgramStrings()
{
    ProgramTitle = "NALF_it.EXE: Vorpel";
    DataFileName = "nalf_it.txt";
}

} // namespace rules
