// nalf_it-power: the power of the single-case tests and the number of
// controls a study needs. main() reads the command line, opens the input and
// hands the run, with the standard streams, to power::Run (power/power_run.h).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/standard_streams.h"
#include "platform/console.h"
#include "power/power_options.h"
#include "power/power_run.h"

int main(int argc, char** argv)
{
    platform::UseBinaryStandardStreams();
    batch::StandardError messages;
    power::Options options;
    const std::string usageError = power::ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
    if (!usageError.empty()) {
        batch::Complain(messages, power::ProgramName, usageError);
        return batch::ExitFailed;
    }
    if (options.help) {
        const std::string_view usage = power::UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return std::fflush(stdout) == 0 ? batch::ExitDone : batch::ExitFailed;
    }
    // A scenario from the options reads nothing (the file is then "-").
    batch::FileSource input(options.file);
    if (options.fields.empty() && !input.IsOpen()) {
        batch::Complain(messages, power::ProgramName, "impossibile aprire " + input.Name() + ": " + input.Error());
        return batch::ExitFailed;
    }
    batch::StandardOutput output;
    return power::Run(options, input, input.Name(), output, messages);
}
