// The file operations' POSIX half: descriptors, links, owners and modes.

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_primitives.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace platform {

namespace {

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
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
            const std::string folder = detail::ParentDirectory(current);
            current = folder + (folder.back() == '/' ? "" : "/") + text;
        }
    }
    throw IoError(IoFailureFromErrno(ELOOP, IoAccess::Read));
}

} // namespace

namespace detail {

const char* PathSeparators() { return "/"; }

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeOneDirectory(const std::string& path)
{
    mkdir(path.c_str(), 0777); // the umask applies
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

// A missing file, or an existing regular file with a single name, may be
// replaced by a new file (when its folder takes one, which the save finds
// out); replacing a file with several names would break its hard links.
// Devices and FIFOs are written in place, never replaced or deleted.
SaveTarget LocateSaveTarget(const std::string& path)
{
    SaveTarget target;
    target.path = FollowLinks(path);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw IoError(IoFailureFromErrno(errno, IoAccess::Read));
        target.replaceable = true; // created new; a missing folder shows when it is
        return target;
    }
    target.exists = true;
    target.regular = S_ISREG(st.st_mode);
    target.owner = st.st_uid;
    target.group = st.st_gid;
    target.mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode))
        throw IoError(IoCode::AccessDenied);
    // A link whose text names no file, such as /proc's links to pipes and
    // sockets, is written through in place.
    struct stat reached {};
    const bool followed = lstat(target.path.c_str(), &reached) == 0 && reached.st_dev == st.st_dev
                          && reached.st_ino == st.st_ino;
    if (!followed)
        target.path = path;
    if (!target.regular)
        return target;
    // The rename would replace even a file its owner made read-only; refuse
    // it as a direct write would.
    if (access(target.path.c_str(), W_OK) != 0)
        throw IoError(IoFailureFromErrno(errno, IoAccess::Write));
    target.replaceable = followed && st.st_nlink == 1;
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
    if ((mine.st_uid != target.owner || mine.st_gid != target.group) && fchown(fd, target.owner, target.group) != 0)
        return false;
    fchmod(fd, target.mode); // a mode that cannot be copied leaves the default one
    return true;
}

// Opens the target for writing in place: a regular file for reading too, so
// that its bytes can be kept (a file that may be written but not read is
// opened for writing only). A FIFO without a reader fails with ENXIO rather
// than hang the program; the writes then block as usual.
int OpenInPlace(const SaveTarget& target, bool& readable)
{
    const int flags = O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    readable = target.regular;
    int fd = readable ? OpenRetrying(target.path, O_RDWR | flags, 0666) : -1;
    if (fd < 0 && (!readable || errno == EACCES)) {
        readable = false;
        fd = OpenRetrying(target.path, O_WRONLY | flags, 0666);
    }
    if (fd >= 0)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<IoFailure> MoveOver(const std::string& from, const SaveTarget& target)
{
    if (rename(from.c_str(), target.path.c_str()) == 0)
        return std::nullopt;
    return IoFailureFromErrno(errno, IoAccess::Write);
}

// Not every file system can sync a directory, and the data is safe either
// way, so failures are ignored.
void FlushDirectory(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

IoFailure OpenFailure(int err, IoAccess access) { return IoFailureFromErrno(err, access); }

long CurrentProcessId() { return static_cast<long>(getpid()); }

} // namespace detail

std::string ExecutablePath()
{
#ifdef __linux__
    return ReadLinkText("/proc/self/exe");
#else
    return {};
#endif
}

char PathSeparator() { return '/'; }

bool MayWrite(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

std::string UserDataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::string(home) + "/.local/share";
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace platform
