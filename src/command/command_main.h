#pragma once
// What a command's main() does around its run, the same for every command:
// the standard streams in binary (the CSV, CR LF and the input's line ends
// pass as bytes), the usage error or --help, the input opened, the progress
// line on a terminal, the run on the standard streams, its exit status.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_io.h"

namespace command {

// The command line as the command's own parser read it.
struct CommandLine {
    std::string usageError;  // empty when the arguments are good
    bool help = false;
    std::string_view usage;  // the text --help shows
    std::string file = "-";  // the input; "-": standard input
    bool readsInput = true;  // false: the run reads nothing (the input is not opened)
};

// The run's streams: the input with its name for messages, standard output,
// standard error (with the progress line).
struct Streams {
    ByteSource& input;
    std::string_view inputName;
    ByteSink& output;
    MessageSink& messages;
};

// The arguments after the program's name.
std::vector<std::string_view> Arguments(int argc, char** argv);

// Runs `run` as line says; returns the exit status for main().
int RunMain(const Program& program, const CommandLine& line, const std::function<int(const Streams&)>& run);

} // namespace command
