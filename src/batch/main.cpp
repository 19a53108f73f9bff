// nalf_it-batch: the worksheet's discrepancy test for every case of a
// delimited text file, as CSV or as the results window's reports. main()
// reads the command line, opens the input and hands the run, with the
// standard streams, to batch::Run (batch/batch_run.h).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_output.h"
#include "batch/batch_run.h"
#include "batch/options.h"
#include "batch/standard_streams.h"
#include "platform/console.h"
#include "platform/system_locale.h"

int main(int argc, char** argv)
{
    // The CSV, the CR LF of the reports and the input's line ends pass as bytes.
    platform::UseBinaryStandardStreams();
    batch::StandardError messages;
    batch::Options options;
    const std::string usageError = batch::ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
    if (!usageError.empty()) {
        batch::Complain(messages, batch::ProgramName, usageError);
        return batch::ExitFailed;
    }
    if (options.help) {
        const std::string_view usage = batch::UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return std::fflush(stdout) == 0 ? batch::ExitDone : batch::ExitFailed;
    }

    batch::FileSource input(options.file);
    if (!input.IsOpen()) {
        batch::Complain(messages, batch::ProgramName, "cannot open " + input.Name() + ": " + input.Error());
        return batch::ExitFailed;
    }
    batch::StandardOutput output;
    int status = batch::ExitFailed;
    if (!options.controls.empty()) {
        batch::FileSource controls(options.controls);
        if (!controls.IsOpen()) {
            batch::Complain(messages, batch::ProgramName,
                            "cannot open the control file " + controls.Name() + ": " + controls.Error());
            return batch::ExitFailed;
        }
        messages.StartProgress(input);
        status = batch::Run(options, controls, controls.Name(), input, input.Name(), output, messages,
                            platform::SystemDecimalSeparator());
    } else {
        messages.StartProgress(input);
        status = batch::Run(options, input, input.Name(), output, messages, platform::SystemDecimalSeparator());
    }
    messages.StopProgress();
    return status;
}
