// The console's calls that the C runtime offers alike on POSIX systems and
// on Windows (MinGW's unistd.h); what differs is in console_posix.cpp and
// console_win.cpp.

#include "platform/console.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

std::uint64_t RegularFileBytesLeft(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const auto at = ::lseek(fd, 0, SEEK_CUR);
    return at >= 0 && st.st_size > at ? static_cast<std::uint64_t>(st.st_size - at) : 0;
}

long ReadSome(int fd, char* data, std::size_t size)
{
    while (true) {
        const auto n = ::read(fd, data, static_cast<unsigned>(size));
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

} // namespace platform
