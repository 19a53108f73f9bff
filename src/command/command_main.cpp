/*
 * Wraps a command's run for main(). After switching the standard streams to binary, it settles a
 * usage error or --help before any input is opened. Then it opens the input, starts the progress
 * line for a run that reads input, runs the command on the standard streams, and stops the
 * progress line before returning the run's status.
 */
#include "command/command_main.h"

#include <cstdio>

#include "command/standard_streams.h"
#include "platform/console.h"

namespace command {

std::vector<std::string_view> Arguments(int argc, char** argv)
{
    return std::vector<std::string_view>(argv + 1, argv + argc);
}

int RunMain(const Program& program, const CommandLine& line, const std::function<int(const Streams&)>& run)
{
    platform::UseBinaryStandardStreams();
    StandardError messages;
    if (!line.usageError.empty()) {
        Complain(messages, program.name, line.usageError);
        return ExitFailed;
    }
    if (line.help) {
        std::fwrite(line.usage.data(), 1, line.usage.size(), stdout);
        return std::fflush(stdout) == 0 ? ExitDone : ExitFailed;
    }
    // When the run reads nothing, the source is still built from "-" so the streams have an input
    // and a name, but whether it opened is not checked.
    FileSource input(line.readsInput ? line.file : std::string("-"));
    if (line.readsInput && !input.IsOpen()) {
        Complain(messages, program.name, "impossibile aprire " + input.Name() + ": " + input.Error());
        return ExitFailed;
    }
    StandardOutput output;
    if (line.readsInput)
        messages.StartProgress(input, program);
    const int status = run(Streams{input, input.Name(), output, messages});
    messages.StopProgress();
    return status;
}

} // namespace command
