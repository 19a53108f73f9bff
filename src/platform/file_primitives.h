#pragma once
// The operating system's half of the file operations (file_system.cpp holds
// the algorithms): one implementation per system, file_system_posix.cpp and
// file_system_win.cpp. Descriptors are the C library's; a failing call
// leaves its reason in errno, as open, read and write do. Private to the
// platform library.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/io_error.h"

namespace platform::detail {

// Where a save writes, as LocateSaveTarget finds it.
struct SaveTarget {
    std::string path;         // the file itself, past any symbolic links
    bool exists = false;
    bool replaceable = false; // a new file may be renamed over it
    bool regular = false;     // a regular file (not a device or FIFO)
    // What was there, when it exists (POSIX; Windows keeps the file's
    // security descriptor through ReplaceFileW instead).
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;
};

// The characters that end a folder's name in a path.
const char* PathSeparators();
// The directory part of path, "." when it has none (file_system.cpp).
std::string ParentDirectory(const std::string& path);

bool DirectoryExists(const std::string& path);
// Creates one folder whose parent exists; the outcome shows in DirectoryExists.
void MakeOneDirectory(const std::string& path);

int OpenForReading(const std::string& path);
// A new file, failing with EEXIST when the name is taken.
int CreateExclusive(const std::string& path);
long long WriteSome(int fd, const char* data, std::size_t size);
int FlushToDisk(int fd);
int CloseFile(int fd);
void RemoveFile(const std::string& path);
bool IsDirectoryFd(int fd);
bool IsRegularFd(int fd);
// Truncates the file to nothing and goes back to its start.
int EmptyFile(int fd);

// Decides how a save may write path; throws IoError for what may not be
// written at all (a directory, a file that is not writable).
SaveTarget LocateSaveTarget(const std::string& path);
// Gives the new file fd what the target's file must keep across the
// replacement; false when it cannot, and the save then writes in place.
bool TakeOverIdentity(int fd, const SaveTarget& target);
// Opens the target for writing in place; readable tells whether its old
// bytes can be read back through fd.
int OpenInPlace(const SaveTarget& target, bool& readable);
// Puts the file from over the target, atomically; nothing, or what failed.
std::optional<IoFailure> MoveOver(const std::string& from, const SaveTarget& target);
// Makes a rename in directory durable where the system can.
void FlushDirectory(const std::string& directory);

// What a failed open (errno err) tells the user.
IoFailure OpenFailure(int err, IoAccess access);
long CurrentProcessId();

} // namespace platform::detail
