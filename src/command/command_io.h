#pragma once
// What a command-line run reads and writes, as interfaces, so that a run is a
// library call: the program's main() hands it the standard streams
// (command/standard_streams.h, command/command_main.h), a test hands it
// bytes in memory. The commands speak Italian, as the windows do: their
// messages, --help and progress line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace command {

// A command's name, which starts its messages, and what its progress line
// counts ("casi elaborati").
struct Program {
    std::string_view name;
    std::string_view counted;
};

// Exit statuses shared by the commands.
inline constexpr int ExitDone = 0;     // every case computed
inline constexpr int ExitRefused = 1;  // some case refused
inline constexpr int ExitFailed = 2;   // usage error, unreadable input, failed output

// An input read in chunks: a file, standard input, bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into data: the count read, 0 at the end of the
    // input, -1 on an error (Error() says which).
    virtual long Read(char* data, std::size_t size) = 0;
    // The reason the last read failed, such as "Is a directory" (the
    // system's words).
    virtual std::string Error() const = 0;
};

// An output that may fail (a full disk, a closed pipe): every write is checked.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes bytes; false once the output has failed.
    virtual bool Write(std::string_view bytes) = 0;
    // Passes on everything taken so far; false once the output has failed.
    virtual bool Flush() = 0;
    // Why the output failed: "impossibile scrivere lo standard output: No
    // space left on device".
    virtual std::string Error() const = 0;
};

// Where a run's messages go (standard error): one or more whole lines a call.
// Progress reports how far the run has come, for a progress line; it may be
// ignored.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Write(std::string_view lines) = 0;
    // Rows written so far, and the input's bytes up to the last of them.
    virtual void Progress(long long cases, std::uint64_t bytesDone)
    {
        (void)cases;
        (void)bytesDone;
    }
};

// Writes "program: message" and a line break to messages.
void Complain(MessageSink& messages, std::string_view program, std::string_view message);

// A name or a text from the command line between single quotes, as UTF-8 like
// every message (a Windows-1252 text is converted).
std::string Quoted(std::string_view text);

} // namespace command
