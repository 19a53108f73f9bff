#pragma once
// nalf_it-power's run as one library call: options, the input (read only
// when the options give no scenario), the CSV output and the messages in;
// the exit status (batch/command_io.h) out. The CSV is read by the batch
// command's CaseReader and written in its conventions (batch_output.h).

#include <string_view>

#include "batch/command_io.h"
#include "power/power_options.h"

namespace power {

int Run(const Options& options, batch::ByteSource& input, std::string_view inputName, batch::ByteSink& output,
        batch::MessageSink& messages);

}  // namespace power
