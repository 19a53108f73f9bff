#include "platform/file_system.h"

#include <cerrno>
#include <cstdlib>

#include "platform/io_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// The directory part of path, "." when it has none.
std::string ParentDirectory(const std::string& path)
{
#ifdef _WIN32
    const std::size_t cut = path.find_last_of("\\/");
#else
    const std::size_t cut = path.rfind('/');
#endif
    if (cut == std::string::npos)
        return ".";
    if (cut == 0)
        return path.substr(0, 1);
    return path.substr(0, cut);
}

// Where a save writes, as LocateSaveTarget finds it.
struct SaveTarget {
    std::string path;         // the file itself, past any symbolic links
    bool exists = false;
    bool replaceable = false; // a new file may be renamed over it
#ifndef _WIN32
    struct stat st {};        // what was there, when it exists
#endif
};

#ifdef _WIN32

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                        nullptr);
    return utf8;
}

// The Windows error codes of files are the program's I/O codes already,
// apart from the two kinds of a full disk.
int IoCodeFromLastError(DWORD error)
{
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
        return 101;
    return static_cast<int>(error);
}

bool DirectoryExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int OpenForReading(const std::string& path)
{
    int fd = -1;
    // Others may read the file meanwhile, not write it.
    _wsopen_s(&fd, Wide(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, 0);
    return fd;
}

int CreateExclusive(const std::string& path)
{
    int fd = -1;
    _wsopen_s(&fd, Wide(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYWR,
              _S_IREAD | _S_IWRITE);
    return fd;
}

long long WriteSome(int fd, const char* data, std::size_t size)
{
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
}

long long ReadSome(int fd, char* data, std::size_t size)
{
    return _read(fd, data, static_cast<unsigned>(size));
}

int FlushToDisk(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }
bool IsDirectoryFd(int) { return false; } // opening a directory fails with EACCES already

bool IsRegularFd(int fd)
{
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

// Truncates the file to nothing and goes back to its start.
int EmptyFile(int fd)
{
    const errno_t rc = _chsize_s(fd, 0);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return _lseeki64(fd, 0, SEEK_SET) < 0 ? -1 : 0;
}

bool Writable(const std::string& path) { return _waccess(Wide(path).c_str(), 2) == 0; }

// A plain file is replaced; a link (a reparse point) is written through in
// place, so that it stays a link. Hard links are rare enough here to be
// replaced like any file.
SaveTarget LocateSaveTarget(const std::string& path)
{
    SaveTarget target;
    target.path = path;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        target.replaceable = true; // created new; a missing folder shows when it is
        return target;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw IoError(5);
    if (!Writable(path))
        throw IoError(IoCodeFromErrno(errno));
    target.exists = true;
    target.replaceable = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return target;
}

// MoveFileExW gives the new file the temporary's attributes; the replaced
// file's read-only flag has already been refused by LocateSaveTarget.
bool TakeOverIdentity(int, const SaveTarget&) { return true; }

int OpenInPlace(const SaveTarget& target, bool& readable)
{
    int fd = -1;
    readable = true;
    _wsopen_s(&fd, Wide(target.path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
              _S_IREAD | _S_IWRITE);
    return fd;
}

int MoveOver(const std::string& from, const std::string& to)
{
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return IoCodeFromLastError(GetLastError());
}

void FlushDirectory(const std::string&) {}

// The C library reports a file another program holds open as EACCES; the
// system's own code (32, a sharing violation) tells the user more.
int OpenFailureCode(int err)
{
    if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)
        return static_cast<int>(_doserrno);
    return IoCodeFromErrno(err);
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

#else

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenForReading(const std::string& path) { return OpenRetrying(path, O_RDONLY | O_CLOEXEC); }

int CreateExclusive(const std::string& path)
{
    return OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); // umask applies
}

long long WriteSome(int fd, const char* data, std::size_t size)
{
    return write(fd, data, size);
}

long long ReadSome(int fd, char* data, std::size_t size)
{
    return read(fd, data, size);
}

int FlushToDisk(int fd)
{
    int rc;
    do
        rc = fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// A failed close is not retried: the descriptor is gone either way.
int CloseFile(int fd) { return close(fd); }
void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool IsDirectoryFd(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFd(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Truncates the file to nothing and goes back to its start.
int EmptyFile(int fd)
{
    int rc;
    do
        rc = ftruncate(fd, 0);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return rc;
    return lseek(fd, 0, SEEK_SET) < 0 ? -1 : 0;
}

// What the symbolic link at path holds; empty when path is none.
std::string ReadLinkText(const std::string& path)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows the symbolic links that path ends in, by their text, to the name
// they finally lead to, which need not exist (a dangling link). Links among
// the folders on the way need no following: the temporary file and the
// rename reach the same folder through them.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) { // the kernel's own limit
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        const std::string text = ReadLinkText(current);
        if (text.empty())
            return current;
        if (text.front() == '/') {
            current = text;
        } else {
            const std::string folder = ParentDirectory(current);
            current = folder + (folder.back() == '/' ? "" : "/") + text;
        }
    }
    throw IoError(IoCodeFromErrno(ELOOP));
}

// Decides how a save may write path. A missing file, or an existing regular
// file with a single name, may be replaced by a new file (when its folder
// takes one, which ReplaceWithNewFile finds out); replacing a file with
// several names would break its hard links. Devices and FIFOs are written in
// place, never replaced or deleted.
SaveTarget LocateSaveTarget(const std::string& path)
{
    SaveTarget target;
    target.path = FollowLinks(path);
    if (stat(path.c_str(), &target.st) != 0) {
        if (errno != ENOENT)
            throw IoError(IoCodeFromErrno(errno));
        target.replaceable = true; // created new; a missing folder shows when it is
        return target;
    }
    target.exists = true;
    if (S_ISDIR(target.st.st_mode))
        throw IoError(5);
    // A link whose text names no file, such as /proc's links to pipes and
    // sockets, is written through in place.
    struct stat reached {};
    const bool followed = lstat(target.path.c_str(), &reached) == 0 && reached.st_dev == target.st.st_dev
                          && reached.st_ino == target.st.st_ino;
    if (!followed)
        target.path = path;
    if (!S_ISREG(target.st.st_mode))
        return target;
    // The rename would replace even a file its owner made read-only; refuse
    // it as a direct write would.
    if (access(target.path.c_str(), W_OK) != 0)
        throw IoError(IoCodeFromErrno(errno));
    target.replaceable = followed && target.st.st_nlink == 1;
    return target;
}

// Gives the new file the owner, group and mode of the file it replaces. False
// when the owner or group cannot be given (only root may give a file away):
// renaming the new file over would then hand the file to whoever saves it,
// and its owner could lose access to his own file or its group its rights.
// The save writes in place instead, which keeps all of them.
bool TakeOverIdentity(int fd, const SaveTarget& target)
{
    if (!target.exists)
        return true;
    struct stat mine {};
    if (fstat(fd, &mine) != 0)
        return false;
    if ((mine.st_uid != target.st.st_uid || mine.st_gid != target.st.st_gid)
        && fchown(fd, target.st.st_uid, target.st.st_gid) != 0)
        return false;
    fchmod(fd, target.st.st_mode & 07777); // a mode that cannot be copied leaves the default one
    return true;
}

// Opens the target for writing in place: a regular file for reading too, so
// that its bytes can be kept (a file that may be written but not read is
// opened for writing only). A FIFO without a reader fails with ENXIO rather
// than hang the program; the writes then block as usual.
int OpenInPlace(const SaveTarget& target, bool& readable)
{
    const int flags = O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    readable = S_ISREG(target.st.st_mode);
    int fd = readable ? OpenRetrying(target.path, O_RDWR | flags, 0666) : -1;
    if (fd < 0 && (!readable || errno == EACCES)) {
        readable = false;
        fd = OpenRetrying(target.path, O_WRONLY | flags, 0666);
    }
    if (fd >= 0)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int MoveOver(const std::string& from, const std::string& to)
{
    if (rename(from.c_str(), to.c_str()) == 0)
        return 0;
    return IoCodeFromErrno(errno);
}

// Makes the rename itself durable. Not every file system can sync a
// directory, and the data is safe either way, so failures are ignored.
void FlushDirectory(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

int OpenFailureCode(int err) { return IoCodeFromErrno(err); }

#endif

// The errno of a failed create: a missing directory is an invalid file name.
int CreateFailureCode(int err, const std::string& path)
{
    if (err == ENOENT && !DirectoryExists(ParentDirectory(path)))
        return 3;
    return OpenFailureCode(err);
}

// Creates a fresh temporary file beside path; its name is returned in tempPath.
int CreateTemporaryBeside(const std::string& path, std::string& tempPath)
{
    static unsigned serial = 0;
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
        const long long n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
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
        throw IoError(CreateFailureCode(errno, tempPath));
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
        throw IoError(IoCodeFromErrno(err));
    }
    const int moveCode = MoveOver(tempPath, target.path);
    if (moveCode != 0) {
        RemoveFile(tempPath);
        throw IoError(moveCode);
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
        throw IoError(CreateFailureCode(errno, target.path));
    const bool regular = IsRegularFd(fd);
    const bool keep = regular && readable;
    std::string previous;
    int err = keep ? ReadAll(fd, previous) : 0;
    if (err != 0) {
        CloseFile(fd); // nothing is written yet
        throw IoError(IoCodeFromErrno(err));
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
        throw IoError(IoCodeFromErrno(err));
}

} // namespace

std::string ExecutablePath()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return Utf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__linux__)
    return ReadLinkText("/proc/self/exe");
#else
    return {};
#endif
}

char PathSeparator()
{
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

bool MayWrite(const std::string& path)
{
#ifdef _WIN32
    return _waccess(Wide(path).c_str(), 2) == 0;
#else
    return access(path.c_str(), W_OK) == 0;
#endif
}

std::string UserDataDirectory()
{
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    return local && *local ? Utf8(local) : std::string();
#else
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::string(home) + "/.local/share";
#endif
}

bool MakeDirectories(const std::string& path)
{
    if (path.empty() || DirectoryExists(path))
        return !path.empty();
    const std::string parent = ParentDirectory(path);
    if (parent != path && !MakeDirectories(parent))
        return false;
#ifdef _WIN32
    CreateDirectoryW(Wide(path).c_str(), nullptr);
#else
    mkdir(path.c_str(), 0777);  // the umask applies
#endif
    return DirectoryExists(path);
}

bool FileExists(const std::string& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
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
        throw IoError(OpenFailureCode(errno));
    if (IsDirectoryFd(fd)) {
        CloseFile(fd);
        throw IoError(5);
    }
    std::string bytes;
    const int err = ReadAll(fd, bytes);
    CloseFile(fd); // nothing was written, so a failed close loses nothing
    if (err != 0)
        throw IoError(IoCodeFromErrno(err));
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
