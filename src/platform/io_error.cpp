/*
 * Turns errno values into the program's file failures and gives each failure its error-box text.
 * Named errno cases become an IoCode directly through IoFailure's implicit constructor. Every
 * other case goes through IoFailure::System, which keeps the shown system number apart from the
 * program's own code numbers.
 */
#include "platform/io_error.h"

#include <cerrno>

namespace platform {

namespace {

// True when number equals one of the five IoCode values, so a system number of 2, 3, 5, 101 or 106
// is recognised as colliding with a program code.
bool IsProgramCodeNumber(int number)
{
    for (const IoCode code : {IoCode::FileNotFound, IoCode::InvalidFilename, IoCode::AccessDenied,
                              IoCode::DiskFull, IoCode::InvalidNumericInput})
        if (number == static_cast<int>(code))
            return true;
    return false;
}

} // namespace

IoFailure IoFailure::System(int number)
{
    IoFailure failure(IoCode::AccessDenied);
    // Zero would make IsSystem false, a negative number is no error number, and a colliding one
    // would be misread as a program code; all three become DeviceFailed. E.g. System(5) shows "I/O
    // error 31", while System(28) shows 28.
    failure.system_ = number <= 0 || IsProgramCodeNumber(number) ? windows_code::DeviceFailed : number;
    return failure;
}

std::string IoFailure::Text() const
{
    if (IsSystem())
        return "I/O error " + std::to_string(system_);
    switch (code_) {
    case IoCode::FileNotFound: return "File not found";
    case IoCode::InvalidFilename: return "Invalid filename";
    case IoCode::AccessDenied: return "File access denied";
    case IoCode::DiskFull: return "Disk full";
    case IoCode::InvalidNumericInput: return "Invalid numeric input";
    }
    // Reached only when code_ holds a value that is none of the enumerators; it then shows the
    // device-failure text.
    return "I/O error " + std::to_string(windows_code::DeviceFailed);
}

IoFailure IoFailureFromErrno(int err, IoAccess access)
{
    switch (err) {
    case ENOENT: return IoCode::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return IoCode::InvalidFilename;
    case EISDIR: // a directory where a file was expected: refused like a protected file
    case EACCES:
    case EPERM:
    case EROFS:
        return IoCode::AccessDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return IoCode::DiskFull;
    case EIO:
        // EIO picks the read or the write fault from the access the caller reports.
        return IoFailure::System(access == IoAccess::Read ? windows_code::ReadFault : windows_code::WriteFault);
    case EMFILE:
    case ENFILE:
        return IoFailure::System(windows_code::TooManyOpenFiles);
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return IoFailure::System(windows_code::SharingViolation);
    default:
        // Unlisted errno values keep their own number unless System replaces it.
        return IoFailure::System(err);
    }
}

} // namespace platform
