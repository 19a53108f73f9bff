#pragma once
// Where the program keeps its data file, and the folder made for it. An
// installed program keeps it in the user's data folder whoever runs it; a
// program run from a folder of its own (a build folder, the portable archive,
// a copy on a USB stick) keeps it beside itself while the user may write
// there.

#include <string>
#include <string_view>

namespace platform {

// The directory of an executable path by the Windows rule: the text before
// the last backslash that precedes the first ".exe" (any case); empty when no
// ".exe" is found.
std::string ExeDirectoryOfWindowsPath(std::string_view exePath);

// The running executable's directory without a trailing separator (the rule
// above on Windows; the text before the last '/' of /proc/self/exe
// elsewhere); empty when the platform does not tell the path, or the path
// has no folder.
std::string ExeDirectory();

// The file a Windows installer puts beside NALF_it.exe (the setup and the MSI
// do, the portable zip has none): one build of the program serves them all.
inline constexpr const char* kInstallerMarkName = "NALF_it.installed";

// True when a file (not a folder) named kInstallerMarkName lies in
// exeDirectory; false for an empty exeDirectory.
bool HasInstallerMark(const std::string& exeDirectory);

// True when the program in exeDirectory is an installed copy: on Windows,
// when the installer's mark lies beside it; on POSIX systems, when
// exeDirectory is the install prefix's bin folder the build was configured
// for (/usr/bin for the Debian package), by whatever path it is reached.
bool IsInstalledCopy(const std::string& exeDirectory);

// The data file fileName's path, its folder created when that is the user's:
//   - installed: userDataDirectory + "NALF_it" + fileName;
//   - otherwise beside the executable, when the user may write it there (the
//     file exists and is writable, or it does not and the folder is); else,
//     as installed, in the user's data folder, or beside the executable all
//     the same when userDataDirectory is empty (the save then fails).
// A folder that cannot be created shows when the file is written.
// Throws PlatformError when exeDirectory is empty (the program's own place
// unknown: the file must not land at the root), and when an installed
// program has no userDataDirectory (it must not land beside the program).
std::string DataFilePathCreatingFolder(const std::string& exeDirectory, const std::string& userDataDirectory,
                                       bool installed, const std::string& fileName);

// DataFilePathCreatingFolder for the running program and the user's data
// folder (file_system.h).
std::string RunningProgramDataFilePath(const std::string& fileName);

} // namespace platform
