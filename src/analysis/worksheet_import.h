#pragma once
// "Importa dal foglio di lavoro": the six control figures (means, SDs, r, n)
// from the worksheet's data file, wherever NALF_it keeps it for this user
// (platform/data_folder.h: installed or portable, the same rules), shown
// with the user's decimal separator. And the Italian words for a file that
// could not be read or saved.

#include <array>
#include <string>

#include "platform/io_error.h"

namespace analysis {

// The worksheet's data file for the running program.
std::string WorksheetDataFilePath();

struct WorksheetImport {
    std::array<std::string, 6> texts;  // when error is empty
    std::string path;
    std::string error;  // Italian, for the status line
};

WorksheetImport ImportWorksheetControls(const std::string& path, char separator);

// A file failure in Italian ("accesso negato", "disco pieno", …).
std::string FileFailureText(const platform::IoFailure& failure);

} // namespace analysis
