// The mapping of Win32 error codes onto the program's file errors.

#include <windows.h>

#include "platform/io_error.h"

namespace platform {

IoFailure IoFailureFromWin32(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return IoCode::FileNotFound;
    case ERROR_PATH_NOT_FOUND: return IoCode::InvalidFilename;
    case ERROR_ACCESS_DENIED: return IoCode::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return IoCode::DiskFull;
    default: return IoFailure::System(static_cast<int>(error));
    }
}

} // namespace platform
