// nalf_it-batch: the worksheet's discrepancy test, and the analyses beside
// it, for every case of a delimited text file, as CSV or as the results
// window's reports. main() only wires: the options read, then the run
// (batch/batch_run.h) on the standard streams (command/command_main.h),
// with the control file opened when --controls names one.

#include "batch/batch_output.h"
#include "batch/batch_run.h"
#include "batch/options.h"
#include "command/command_main.h"
#include "command/standard_streams.h"
#include "platform/system_locale.h"

int main(int argc, char** argv)
{
    batch::Options options;
    command::CommandLine line;
    line.usageError = batch::ParseOptions(command::Arguments(argc, argv), options);
    line.help = options.help;
    line.usage = batch::UsageText();
    line.file = options.file;
    return command::RunMain(batch::Program, line, [&options](const command::Streams& s) {
        if (options.controls.empty())
            return batch::Run(options, s.input, s.inputName, s.output, s.messages, platform::SystemDecimalSeparator());
        command::FileSource controls(options.controls);
        if (!controls.IsOpen()) {
            command::Complain(s.messages, batch::Program.name,
                              "impossibile aprire il file dei controlli " + controls.Name() + ": " + controls.Error());
            return command::ExitFailed;
        }
        return batch::Run(options, controls, controls.Name(), s.input, s.inputName, s.output, s.messages,
                          platform::SystemDecimalSeparator());
    });
}
