// The console on POSIX systems: the standard streams are binary already,
// the terminal's width comes from TIOCGWINSZ.

#include "platform/console.h"

#include <sys/ioctl.h>

namespace platform {

void UseBinaryStandardStreams() {}

int TerminalColumns(int fd)
{
    struct winsize window {};
    return ::ioctl(fd, TIOCGWINSZ, &window) == 0 ? window.ws_col : 0;
}

} // namespace platform
