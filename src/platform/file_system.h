#pragma once
// The file operations of the data file and the results file, in plain C++.
// Paths are UTF-8. Every failure is thrown as platform::IoError (see
// io_error.h).

#include <string>

namespace platform {

// The running executable's full path ("/proc/self/exe" on Linux, the module
// file name on Windows); empty when the platform does not tell.
std::string ExecutablePath();

// '/' on POSIX systems, '\\' on Windows.
char PathSeparator();

// True when a regular file exists at path; a directory does not count.
bool FileExists(const std::string& path);

// True when the process may write to path (a file or a folder); false also
// when nothing is there.
bool MayWrite(const std::string& path);

// The folder where programs keep the user's data: $XDG_DATA_HOME (when an
// absolute path), else ~/.local/share; %LOCALAPPDATA% on Windows. Empty when
// the environment names none.
std::string UserDataDirectory();

// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

// Deletes the file when one exists; the outcome is ignored.
void DeleteFileIfExists(const std::string& path) noexcept;

// The whole file as bytes. Throws IoError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Saves bytes as the file's whole contents. A symbolic link is followed: the
// file it leads to is saved (created when missing) and the link stays. An
// existing regular file with a single name, in a folder the user may write,
// is replaced atomically: the bytes go to a temporary file beside it, are
// flushed to the disk, and the temporary is renamed over it with its mode,
// owner and group; a failure leaves the old file byte for byte and removes
// the temporary. A missing file is created the same way. Anything else is
// written in place and keeps what it is: a file with several names, one in
// a folder the user may not write, one whose owner cannot be kept, a device
// or a FIFO. A regular file written in place gets its old bytes back when
// the write fails. An existing file that is not writable, and a directory,
// are refused as access denied. Throws IoError.
void SaveFileContents(const std::string& path, const std::string& bytes);

} // namespace platform
