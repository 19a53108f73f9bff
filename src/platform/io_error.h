#pragma once
// Failures of the file system and the printer. They are thrown where the
// operation fails and end the running handler; RunReportingErrors (around
// every handler, and in the application's notify) shows them in the standard
// error box (text and a full stop) and the program goes on.

#include <exception>
#include <string>

namespace platform {

// The file errors the program names itself, by the numbers it has always
// given them. Their texts are the error box's:
// "File not found", "Invalid filename", "File access denied", "Disk full",
// "Invalid numeric input".
enum class IoCode {
    FileNotFound = 2,
    InvalidFilename = 3,
    AccessDenied = 5,
    DiskFull = 101,
    InvalidNumericInput = 106,
};

// A file error as the user learns of it: one of the program's codes, or a
// system error that none of them names, shown as "I/O error N". N is never
// one of the codes' numbers, so that an "I/O error 5" cannot be mistaken for
// a refused access: a system number that would read as one is shown as 31,
// the Windows code of a device that failed.
class IoFailure {
public:
    IoFailure(IoCode code) : code_(code) {} // implicit: each code is a failure
    static IoFailure System(int number);

    bool IsSystem() const noexcept { return system_ != 0; }
    // Meaningful when !IsSystem().
    IoCode Code() const noexcept { return code_; }
    // The number shown for a system error; 0 for the program's codes.
    int SystemNumber() const noexcept { return system_; }
    std::string Text() const;

    friend bool operator==(const IoFailure&, const IoFailure&) = default;

private:
    IoCode code_ = IoCode::AccessDenied;
    int system_ = 0;
};

// Windows' numbers for the system errors that have one, which the program
// shows for the POSIX errors of the same meaning too.
namespace windows_code {
constexpr int TooManyOpenFiles = 4;
constexpr int WriteFault = 29;
constexpr int ReadFault = 30;
constexpr int DeviceFailed = 31;
constexpr int SharingViolation = 32;
constexpr int LockViolation = 33;
} // namespace windows_code

// Whether the failing step read from the file or wrote to it, which tells a
// device's read fault from its write fault.
enum class IoAccess { Read, Write };

// Maps an errno value of the C library: ENOENT file not found; ENOTDIR and
// ENAMETOOLONG an invalid file name; EACCES, EPERM, EROFS and EISDIR access
// denied; ENOSPC and EDQUOT disk full; EIO the device's read or write fault,
// EMFILE and ENFILE too many open files, EBUSY and ETXTBSY a sharing
// violation; anything else a system error by its own number.
IoFailure IoFailureFromErrno(int err, IoAccess access);

#ifdef _WIN32
// Maps a Win32 error code (GetLastError): the codes of a missing file or
// folder and of a refused access are the program's own; both kinds of a full
// disk are "Disk full"; anything else a system error by its own number.
IoFailure IoFailureFromWin32(unsigned long error);
#endif

class PlatformError : public std::exception {
public:
    explicit PlatformError(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

class IoError : public PlatformError {
public:
    explicit IoError(IoFailure failure) : PlatformError(failure.Text()), failure_(failure) {}
    const IoFailure& Failure() const noexcept { return failure_; }

private:
    IoFailure failure_;
};

} // namespace platform
