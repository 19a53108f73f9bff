/*
 * Connects the program to its standard streams. FileSource reads a file or standard input through
 * platform::ReadSome on its descriptor. StandardOutput buffers writes to stdout and keeps the
 * first failure. StandardError routes messages and counts through a ProgressLine while one exists.
 * StartProgress creates that line only in the terminal arrangement it checks, and StopProgress
 * clears and destroys it.
 */
#include "command/standard_streams.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

namespace command {

FileSource::FileSource(const std::string& path)
{
    if (path == "-") {
        file_ = stdin;
        name_ = "lo standard input";
    } else {
        file_ = std::fopen(path.c_str(), "rb");
        // Only a file opened here is closed by the destructor; stdin is never closed.
        owned_ = file_ != nullptr;
        name_ = Quoted(path);
    }
    if (!file_)
        error_ = std::strerror(errno);
}

FileSource::~FileSource()
{
    if (owned_)
        std::fclose(file_);
}

int FileSource::Descriptor() const { return file_ ? fileno(file_) : -1; }

long FileSource::Read(char* data, std::size_t size)
{
    // Reads the descriptor directly, not through the FILE buffer; with no file open, Descriptor
    // gives -1.
    const long n = platform::ReadSome(Descriptor(), data, size);
    if (n < 0)
        error_ = std::strerror(errno);
    return n;
}

namespace {
constexpr std::size_t FlushSize = 1 << 16;
} // namespace

bool StandardOutput::Write(std::string_view bytes)
{
    // Once a write has failed, every later Write and Flush returns false at once, and error_ keeps
    // the first cause.
    if (!error_.empty())
        return false;
    buffer_.append(bytes);
    // Flushes only when the buffer reaches 64 KiB. A short fwrite or a failed fflush goes through
    // Fail.
    return buffer_.size() < FlushSize || Flush();
}

bool StandardOutput::Flush()
{
    if (!error_.empty())
        return false;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
        return Fail();
    buffer_.clear();
    return std::fflush(stdout) == 0 || Fail();
}

bool StandardOutput::Fail()
{
    error_ = std::string("impossibile scrivere lo standard output: ") + std::strerror(errno);
    return false;
}

void StandardError::Write(std::string_view lines)
{
    if (progress_)
        progress_->Message(lines);
    else
        std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void StandardError::Progress(long long cases, std::uint64_t bytesDone)
{
    if (progress_)
        progress_->Advance(cases, bytesDone);
}

void StandardError::StartProgress(const FileSource& input, const Program& program)
{
    const int fd = input.Descriptor();
    if (!platform::IsTerminal(fileno(stderr)) || platform::IsTerminal(fileno(stdout)) || platform::IsTerminal(fd))
        return;
    // The input's remaining bytes become inputBytes, and a value of 0 leaves out the total and the
    // time left.
    progress_ = std::make_unique<ProgressLine>(stderr, platform::TerminalColumns(fileno(stderr)),
                                               platform::RegularFileBytesLeft(fd), program, ProgressAfter());
}

void StandardError::StopProgress()
{
    if (progress_)
        progress_->Stop();
    progress_.reset();
}

std::chrono::milliseconds ProgressAfter()
{
    long long ms = 2000;
    if (const char* value = std::getenv("NALF_BATCH_PROGRESS_AFTER_MS")) {
        const std::string_view text = value;
        long long parsed = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The variable counts only when the whole text is a non-negative integer in range. For
        // example, "500" gives 500 ms, while "500ms" or "-1" keep 2000.
        if (ec == std::errc() && end == text.data() + text.size() && parsed >= 0)
            ms = parsed;
    }
    return std::chrono::milliseconds(ms);
}

} // namespace command
