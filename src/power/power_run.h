#pragma once
// nalf_it-power's run as one library call: options, the input (read only
// when the options give no scenario), the CSV output and the messages in;
// the exit status (command/command_io.h) out. The CSV is read and written
// with the commands' shared reader and writer (command/).

#include <string_view>

#include "command/command_io.h"
#include "power/power_options.h"

namespace power {

int Run(const Options& options, command::ByteSource& input, std::string_view inputName, command::ByteSink& output,
        command::MessageSink& messages);

}  // namespace power
