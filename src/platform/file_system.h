#pragma once
// The file operations of the data file and the results file, in plain C++.
// Paths are UTF-8. Every failure is thrown as platform::IoError with the
// program's codes (see io_error.h).

#include <string>

namespace platform {

// The running executable's full path ("/proc/self/exe" on Linux, the module
// file name on Windows); empty when the platform does not tell.
std::string ExecutablePath();

// '/' on POSIX systems, '\\' on Windows.
char PathSeparator();

// True when a regular file exists at path; a directory does not count.
bool FileExists(const std::string& path);

// Deletes the file when one exists; the outcome is ignored.
void DeleteFileIfExists(const std::string& path) noexcept;

// The whole file as bytes. Throws IoError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Replaces the file's contents with bytes, atomically: the bytes go to a
// temporary file in the same directory, are flushed and closed, and only then
// renamed over path. On any failure the previous file is left byte for byte
// and the temporary removed. An existing file that is not writable is refused
// with code 5, as a direct overwrite would be. Throws IoError.
void ReplaceFileContents(const std::string& path, const std::string& bytes);

} // namespace platform
