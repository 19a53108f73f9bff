#pragma once
// The standard streams of a command-line program behind the interfaces of
// command_io.h: the input (a file, or standard input for "-"), standard
// output through a buffer, and standard error with the progress line of a
// long run on a terminal.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "command/command_io.h"
#include "command/progress_line.h"

namespace command {

// A file read in binary, or standard input.
class FileSource final : public ByteSource {
public:
    // Opens path ("-": standard input). On failure IsOpen() is false and
    // Error() says why.
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // "lo standard input", or the path quoted, for messages.
    const std::string& Name() const { return name_; }
    int Descriptor() const;

    long Read(char* data, std::size_t size) override;
    std::string Error() const override { return error_; }

private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    std::string name_;
    std::string error_;
};

// Standard output, passed on in chunks of about 64 KiB.
class StandardOutput final : public ByteSink {
public:
    bool Write(std::string_view bytes) override;
    bool Flush() override;
    std::string Error() const override { return error_; }

private:
    bool Fail();

    std::string buffer_;
    std::string error_;
};

// Standard error: each message after clearing the progress line while one
// is shown.
class StandardError final : public MessageSink {
public:
    void Write(std::string_view lines) override;
    void Progress(long long cases, std::uint64_t bytesDone) override;

    // Shows the progress line for a run reading input when standard error is
    // a terminal and neither standard output nor the input is (rows shown, or
    // cases typed, on that terminal would run through it). The share of the
    // input done is measured in bytes, which costs nothing, rather than by
    // counting the lines first, which would read a large file twice.
    void StartProgress(const FileSource& input, const Program& program);
    // Clears the progress line for good.
    void StopProgress();

private:
    std::unique_ptr<ProgressLine> progress_;
};

// How long a run lasts before its progress shows: two seconds, or the
// milliseconds of NALF_BATCH_PROGRESS_AFTER_MS.
std::chrono::milliseconds ProgressAfter();

} // namespace command
