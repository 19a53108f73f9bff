// The save and read algorithms, the same on every system; the system calls
// they stand on are in file_system_posix.cpp and file_system_win.cpp.

#include "platform/file_system.h"

#include <atomic>
#include <cerrno>

#include "platform/console.h"
#include "platform/file_primitives.h"
#include "platform/io_error.h"

namespace platform {

using namespace detail;

std::string detail::ParentDirectory(const std::string& path)
{
    const std::size_t cut = path.find_last_of(PathSeparators());
    if (cut == std::string::npos)
        return ".";
    if (cut == 0)
        return path.substr(0, 1);
    return path.substr(0, cut);
}

namespace {

// A failed create (errno err): a missing directory is an invalid file name.
IoError CreateFailure(int err, const std::string& path)
{
    if (err == ENOENT && !DirectoryExists(ParentDirectory(path)))
        return IoError(IoCode::InvalidFilename);
    return IoError(OpenFailure(err, IoAccess::Write));
}

IoError WriteFailure(int err) { return IoError(IoFailureFromErrno(err, IoAccess::Write)); }
IoError ReadFailure(int err) { return IoError(IoFailureFromErrno(err, IoAccess::Read)); }

// Creates a fresh temporary file beside path; its name is returned in
// tempPath. The serial number is shared by every thread that saves, so no
// two of them try the same name.
int CreateTemporaryBeside(const std::string& path, std::string& tempPath)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(CurrentProcessId()) + "-" + std::to_string(serial++);
        const int fd = CreateExclusive(tempPath);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes every byte or returns the errno of the failure.
int WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long long n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC; // a write that makes no progress: the device is full
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Appends what fd holds up to its end to bytes, or returns the errno of the failure.
int ReadAll(int fd, std::string& bytes)
{
    char buffer[16384];
    for (;;) {
        const long n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Writes bytes to a new file beside the target, flushed to the disk, and
// renames it over the target, so that the target holds either its old bytes
// or all of the new ones, whatever happens meanwhile. A missing file is
// created this way too, so that the program never finds a half-written data
// file under its name. Returns false, with nothing changed, when the new
// file cannot take the existing one's owner, or the folder refuses a new
// file beside one the user may write (an administrator's read-only program
// folder with a writable data file): the caller then writes in place.
bool ReplaceWithNewFile(const SaveTarget& target, const std::string& bytes)
{
    std::string tempPath;
    const int fd = CreateTemporaryBeside(target.path, tempPath);
    if (fd < 0) {
        if (target.exists && (errno == EACCES || errno == EPERM))
            return false;
        throw CreateFailure(errno, tempPath);
    }
    if (!TakeOverIdentity(fd, target)) {
        CloseFile(fd);
        RemoveFile(tempPath);
        return false;
    }
    int err = WriteAll(fd, bytes);
    if (err == 0 && FlushToDisk(fd) != 0)
        err = errno;
    if (CloseFile(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        RemoveFile(tempPath);
        throw WriteFailure(err);
    }
    if (const std::optional<IoFailure> moveFailure = MoveOver(tempPath, target)) {
        RemoveFile(tempPath);
        throw IoError(*moveFailure);
    }
    FlushDirectory(ParentDirectory(target.path));
    return true;
}

// Writes bytes into the target itself, which so stays what it was: its
// links, owner, group and mode, or a device or FIFO. A regular file's bytes
// are kept first and put back when the write fails, so that a full disk
// loses nothing; the error reported is the write's even when putting them
// back fails too. A file that may not be read has no such copy.
void WriteInPlace(const SaveTarget& target, const std::string& bytes)
{
    bool readable = false;
    const int fd = OpenInPlace(target, readable);
    if (fd < 0)
        throw CreateFailure(errno, target.path);
    const bool regular = IsRegularFd(fd);
    const bool keep = regular && readable;
    std::string previous;
    int err = keep ? ReadAll(fd, previous) : 0;
    if (err != 0) {
        CloseFile(fd); // nothing is written yet
        throw ReadFailure(err);
    }
    if (regular && EmptyFile(fd) != 0)
        err = errno;
    if (err == 0)
        err = WriteAll(fd, bytes);
    if (err == 0 && regular && FlushToDisk(fd) != 0) // devices and FIFOs cannot be synced
        err = errno;
    if (err != 0 && keep && EmptyFile(fd) == 0 && WriteAll(fd, previous) == 0)
        FlushToDisk(fd);
    if (CloseFile(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        throw WriteFailure(err);
}

} // namespace

bool MakeDirectories(const std::string& path)
{
    if (path.empty() || DirectoryExists(path))
        return !path.empty();
    const std::string parent = ParentDirectory(path);
    if (parent != path && !MakeDirectories(parent))
        return false;
    MakeOneDirectory(path);
    return DirectoryExists(path);
}

void DeleteFileIfExists(const std::string& path) noexcept
{
    if (FileExists(path))
        RemoveFile(path);
}

std::string ReadFileBytes(const std::string& path)
{
    const int fd = OpenForReading(path);
    if (fd < 0)
        throw IoError(OpenFailure(errno, IoAccess::Read));
    if (IsDirectoryFd(fd)) {
        CloseFile(fd);
        throw IoError(IoCode::AccessDenied);
    }
    std::string bytes;
    const int err = ReadAll(fd, bytes);
    CloseFile(fd); // nothing was written, so a failed close loses nothing
    if (err != 0)
        throw ReadFailure(err);
    return bytes;
}

void SaveFileContents(const std::string& path, const std::string& bytes)
{
    const SaveTarget target = LocateSaveTarget(path);
    if (target.replaceable && ReplaceWithNewFile(target, bytes))
        return;
    WriteInPlace(target, bytes);
}

} // namespace platform
