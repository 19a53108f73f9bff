#pragma once
// The last inputs of NALF_it Analisi's tabs, kept between runs in a file of
// its own beside NALF_it's data file (platform/data_folder.h says where).
//
// The format: UTF-8 lines ending in LF, a "[tab]" line opening each tab's
// section and "key=value" lines in it; in values a backslash, a line feed
// and a carriage return are written \\, \n and \r. Lines starting with '#'
// are comments. Reading is tolerant: a line that is not understood, a key or
// value that is not UTF-8 or too long, a file too large or unreadable, are
// skipped, never a reason to stop the start.

#include <map>
#include <string>
#include <string_view>

namespace analysis {

// The state file's name, beside nalf_it.txt.
inline constexpr const char* StateFileName = "nalf_it-analisi.txt";

// tab -> key -> value.
using AnalysisState = std::map<std::string, std::map<std::string, std::string>>;

std::string FormatAnalysisState(const AnalysisState& state);
AnalysisState ParseAnalysisState(std::string_view bytes);

// The file at path read; an empty state when there is none or it cannot be read.
AnalysisState LoadAnalysisState(const std::string& path);

// Saves the state at path with the platform's safe save (the old file stays
// whole when the write fails). Throws platform::IoError.
void SaveAnalysisState(const std::string& path, const AnalysisState& state);

} // namespace analysis
