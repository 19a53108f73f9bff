// The file operations' Win32 half: wide-character paths, the C library's
// descriptors, and ReplaceFileW, which keeps what the replaced file had.

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/file_primitives.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace platform {

namespace {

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

bool Writable(const std::string& path) { return _waccess(Wide(path).c_str(), 2) == 0; }

// Whether the user may create a file in folder, found out by creating one:
// the folder's access rules decide, which _waccess does not read. The file
// goes when its handle closes.
bool MayCreateIn(const std::string& folder)
{
    static std::atomic<unsigned> serial{0};
    const std::string probe = folder + "\\.nalf_it-write-" + std::to_string(GetCurrentProcessId()) + "-"
                              + std::to_string(serial++);
    const HANDLE h = CreateFileW(Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// Whether the user may write the existing file, found out by opening it for
// writing; a file another program holds open is the user's all the same.
bool MayOpenForWriting(const std::string& path)
{
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return true;
}

} // namespace

namespace detail {

const char* PathSeparators() { return "\\/"; }

bool DirectoryExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeOneDirectory(const std::string& path) { CreateDirectoryW(Wide(path).c_str(), nullptr); }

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

// Straight through WriteFile: the C library's _write is not trusted to
// report a full disk as ENOSPC (Wine's says EINVAL), and a full disk must
// reach the user as "Disk full".
long long WriteSome(int fd, const char* data, std::size_t size)
{
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data, chunk, &written, nullptr))
        return written;
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION: errno = EACCES; break;
    case ERROR_INVALID_HANDLE: errno = EBADF; break;
    default: errno = EIO; break; // shown as the device's write fault
    }
    return -1;
}

int FlushToDisk(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }
bool IsDirectoryFd(int) { return false; } // opening a directory fails with EACCES already

bool IsRegularFd(int fd)
{
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

int EmptyFile(int fd)
{
    const errno_t rc = _chsize_s(fd, 0);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return _lseeki64(fd, 0, SEEK_SET) < 0 ? -1 : 0;
}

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
        throw IoError(IoCode::AccessDenied);
    // The read-only attribute: ReplaceFileW would replace the file all the
    // same; refuse it as a direct write would.
    if (!Writable(path))
        throw IoError(IoFailureFromErrno(errno, IoAccess::Write));
    target.exists = true;
    target.regular = true;
    target.replaceable = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return target;
}

// ReplaceFileW gives the new file the replaced one's security descriptor,
// owner, attributes and creation time by itself.
bool TakeOverIdentity(int, const SaveTarget&) { return true; }

int OpenInPlace(const SaveTarget& target, bool& readable)
{
    int fd = -1;
    readable = true;
    _wsopen_s(&fd, Wide(target.path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
              _S_IREAD | _S_IWRITE);
    return fd;
}

// An existing file is replaced with ReplaceFileW, which keeps its security
// descriptor and owner (MoveFileExW would give it the temporary's, those of
// whoever saves); a new one is the temporary renamed.
std::optional<IoFailure> MoveOver(const std::string& from, const SaveTarget& target)
{
    const std::wstring to = Wide(target.path);
    if (target.exists) {
        if (ReplaceFileW(to.c_str(), Wide(from).c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr))
            return std::nullopt;
        // The file vanished since it was located: the temporary takes its name.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return IoFailureFromWin32(GetLastError());
    }
    if (MoveFileExW(Wide(from).c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    return IoFailureFromWin32(GetLastError());
}

void FlushDirectory(const std::string&) {}

// The C library reports a file another program holds open as EACCES; the
// system's own code (a sharing or lock violation) tells the user more.
IoFailure OpenFailure(int err, IoAccess access)
{
    if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)
        return IoFailureFromWin32(_doserrno);
    return IoFailureFromErrno(err, access);
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

} // namespace detail

std::string ExecutablePath()
{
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
}

char PathSeparator() { return '\\'; }

// Tried, not asked: _waccess sees only the read-only attribute, so a
// standard user would be told he may write into Program Files.
bool MayWrite(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return MayCreateIn(path);
    return (attributes & FILE_ATTRIBUTE_READONLY) == 0 && MayOpenForWriting(path);
}

std::string UserDataDirectory()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    return local && *local ? Utf8(local) : std::string();
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace platform
