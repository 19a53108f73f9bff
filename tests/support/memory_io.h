#pragma once
// A command-line run's input, output and messages in memory (the interfaces
// of command/command_io.h), for tests that call a run in their own process,
// and a whole input read by the CSV reader in one call.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/command_io.h"
#include "command/csv_reader.h"

namespace command {

// Bytes handed out at most `chunk` at a time; with failAt, the read that
// would pass that offset fails instead.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes, std::size_t chunk = std::numeric_limits<std::size_t>::max(),
                          std::size_t failAt = std::numeric_limits<std::size_t>::max())
        : bytes_(std::move(bytes)), chunk_(chunk), failAt_(failAt) {}

    long Read(char* data, std::size_t size) override
    {
        const std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
        if (at_ + n > failAt_ || (n == 0 && at_ == failAt_))
            return -1;
        bytes_.copy(data, n, at_);
        at_ += n;
        return static_cast<long>(n);
    }
    std::string Error() const override { return "Input/output error"; }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t failAt_;
    std::size_t at_ = 0;
};

// Keeps what is written; with room, fails once more than that many bytes
// have been taken, as a full disk does.
class MemorySink final : public ByteSink {
public:
    explicit MemorySink(std::size_t room = std::numeric_limits<std::size_t>::max()) : room_(room) {}

    bool Write(std::string_view bytes) override
    {
        if (failed_ || bytes.size() > room_ - bytes_.size())
            return !(failed_ = true);
        bytes_.append(bytes);
        return true;
    }
    bool Flush() override { return !failed_; }
    std::string Error() const override { return "impossibile scrivere lo standard output: No space left on device"; }
    const std::string& Bytes() const { return bytes_; }

private:
    std::size_t room_;
    std::string bytes_;
    bool failed_ = false;
};

// Keeps the messages, and the progress reported, in order.
class RecordedMessages final : public MessageSink {
public:
    void Write(std::string_view lines) override { text.append(lines); }
    void Progress(long long cases, std::uint64_t bytesDone) override { progress.emplace_back(cases, bytesDone); }

    std::string text;
    std::vector<std::pair<long long, std::uint64_t>> progress;
};

// What a run over memory wrote and said.
struct MemoryRun {
    int status = -1;
    std::string out;
    std::string messages;
    std::vector<std::pair<long long, std::uint64_t>> progress;
};

// run(source, sink, messages) -> exit status, on input handed over `chunk`
// bytes at a time.
template <typename Run>
MemoryRun RunOnMemory(std::string input, const Run& run, std::size_t chunk = std::numeric_limits<std::size_t>::max())
{
    MemorySource source(std::move(input), chunk);
    MemorySink sink;
    RecordedMessages messages;
    MemoryRun result;
    result.status = run(source, sink, messages);
    result.out = sink.Bytes();
    result.messages = messages.text;
    result.progress = messages.progress;
    return result;
}

// Every row of a complete input.
inline std::vector<InputRow> ReadRowsOf(std::string_view bytes)
{
    std::vector<InputRow> rows;
    CsvReader reader;
    const auto keep = [&rows](const InputRow& row) { rows.push_back(row); };
    reader.Feed(bytes, keep);
    reader.Finish(keep);
    return rows;
}

// The rows of input fed to the reader in chunks of 1 to 13 bytes, the sizes
// taken from the input's own bytes: what a fuzz target compares with the
// rows of the whole input.
inline std::vector<InputRow> ReadRowsInChunks(const std::string& input)
{
    std::vector<InputRow> rows;
    const auto keep = [&rows](const InputRow& row) { rows.push_back(row); };
    CsvReader reader;
    std::size_t pos = 0;
    for (std::size_t i = 0; pos < input.size(); ++i) {
        const std::size_t n = 1 + static_cast<unsigned char>(input[i % input.size()]) % 13;
        reader.Feed(std::string_view(input).substr(pos, n), keep);
        pos += n;
    }
    reader.Finish(keep);
    return rows;
}

// The same rows: line numbers and fields.
inline bool SameRows(const std::vector<InputRow>& a, const std::vector<InputRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].line != b[i].line || a[i].fields != b[i].fields)
            return false;
    return true;
}

} // namespace command
