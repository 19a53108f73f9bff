#include "platform/file_system.h"

#include <cerrno>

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

bool Writable(const std::string& path) { return _waccess(Wide(path).c_str(), 2) == 0; }

// MoveFileExW gives the new file the temporary's attributes; the replaced
// file's read-only flag has already been refused by Writable().
void KeepMode(int, const std::string&) {}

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

int OpenForReading(const std::string& path)
{
    int fd;
    do
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int CreateExclusive(const std::string& path)
{
    int fd;
    do
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); // umask applies
    while (fd < 0 && errno == EINTR);
    return fd;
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

bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

// The new file takes the mode of the file it replaces.
void KeepMode(int fd, const std::string& target)
{
    struct stat st {};
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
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
    return IoCodeFromErrno(err);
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
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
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
    char buffer[16384];
    for (;;) {
        const long long n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            CloseFile(fd);
            throw IoError(IoCodeFromErrno(err));
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    CloseFile(fd); // nothing was written, so a failed close loses nothing
    return bytes;
}

void ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    // The rename below would replace even a file its owner made read-only;
    // refuse it as a direct overwrite would, and a directory in its place too.
    if (DirectoryExists(path))
        throw IoError(5);
    if (FileExists(path) && !Writable(path))
        throw IoError(IoCodeFromErrno(errno));

    std::string tempPath;
    const int fd = CreateTemporaryBeside(path, tempPath);
    if (fd < 0)
        throw IoError(CreateFailureCode(errno, tempPath));

    KeepMode(fd, path); // a mode that cannot be copied leaves the default one
    int err = WriteAll(fd, bytes);
    if (err == 0 && FlushToDisk(fd) != 0)
        err = errno;
    if (CloseFile(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        RemoveFile(tempPath);
        throw IoError(IoCodeFromErrno(err));
    }
    const int moveCode = MoveOver(tempPath, path);
    if (moveCode != 0) {
        RemoveFile(tempPath);
        throw IoError(moveCode);
    }
    FlushDirectory(ParentDirectory(path));
}

} // namespace platform
