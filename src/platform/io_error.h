#pragma once
// Failures of the file system and the printer. They are thrown where the
// operation fails and end the running handler; RunReportingErrors (around
// every handler, and in the application's notify) shows them in the standard
// error box (text and a full stop) and the program goes on.

#include <exception>
#include <string>

namespace platform {

// The text the error box shows for an I/O error code:
// 2 "File not found", 3 "Invalid filename", 5 "File access denied",
// 101 "Disk full", 106 "Invalid numeric input", others "I/O error <code>".
std::string IoErrorText(int code);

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
    explicit IoError(int code) : PlatformError(IoErrorText(code)), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// Maps an errno value onto the I/O codes above (ENOENT 2, ENOTDIR 3,
// EACCES/EPERM/EROFS 5, ENOSPC 101, anything else keeps its own number).
int IoCodeFromErrno(int err);

} // namespace platform
