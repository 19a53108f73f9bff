// nalf_it-power: the power of the single-case tests and the number of
// controls a study needs. main() only wires: the options read, then the run
// (power/power_run.h) on the standard streams (command/command_main.h).

#include "command/command_main.h"
#include "power/power_options.h"
#include "power/power_run.h"

int main(int argc, char** argv)
{
    power::Options options;
    command::CommandLine line;
    line.usageError = power::ParseOptions(command::Arguments(argc, argv), options);
    line.help = options.help;
    line.usage = power::UsageText();
    line.file = options.file;
    // A scenario from the options reads nothing.
    line.readsInput = options.fields.empty();
    return command::RunMain(power::Program, line, [&options](const command::Streams& s) {
        return power::Run(options, s.input, s.inputName, s.output, s.messages);
    });
}
