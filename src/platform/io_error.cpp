#include "platform/io_error.h"

#include <cerrno>

namespace platform {

std::string IoErrorText(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 5: return "File access denied";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

int IoCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EISDIR: // a directory where a file was expected: refused like a protected file
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 101;
    default: return err;
    }
}

} // namespace platform
