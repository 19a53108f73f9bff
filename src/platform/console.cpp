#include "platform/console.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/ioctl.h>
#endif

namespace platform {

void UseBinaryStandardStreams()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

int TerminalColumns(int fd)
{
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    CONSOLE_SCREEN_BUFFER_INFO info {};
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
    struct winsize window {};
    return ::ioctl(fd, TIOCGWINSZ, &window) == 0 ? window.ws_col : 0;
#endif
}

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
