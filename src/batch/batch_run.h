#pragma once
// The batch command's run as one library call. Run() takes the parsed
// options, the input as a ByteSource (a file, standard input, or bytes in a
// test) with the name its messages give it, a ByteSink for the CSV or the
// reports, a MessageSink for the messages of standard error (and the
// progress, which the sink may draw as a line), and the regional decimal
// separator of the reports and warnings; it reads the input in chunks,
// evaluates the cases on options.jobs threads, writes them in input order and
// returns the exit status (command/command_io.h). It keeps no state between
// calls and touches no standard stream, so tests call it in their own
// process; the program's main() parses the options and hands it to
// command::RunMain (command/command_main.h), which opens the input and wires
// the standard streams and the progress line.

#include <string_view>

#include "batch/options.h"
#include "command/command_io.h"

namespace batch {

// Evaluates every case of input as options say: CSV rows or reports to
// output, messages (refused cases under --report, failures) to messages.
// Returns ExitDone, ExitRefused when some case was refused, or ExitFailed
// when the input could not be read (the cases before the failure are still
// written), is a spreadsheet's own file, or the output failed.
int Run(const Options& options, command::ByteSource& input, std::string_view inputName, command::ByteSink& output,
        command::MessageSink& messages, char decimalSeparator = '.');

// As Run, the cases being patients compared with the control sample read
// from `controls` (--controls; batch/control_sample_input.h), whose name the
// messages give as controlsName. A control file that is refused, or a
// patients' header without the columns chosen, ends the run with ExitFailed
// before any output.
int Run(const Options& options, command::ByteSource& controls, std::string_view controlsName,
        command::ByteSource& input, std::string_view inputName, command::ByteSink& output,
        command::MessageSink& messages, char decimalSeparator = '.');

// The number of worker threads when --jobs is not given: one per processor.
unsigned DefaultJobs();

} // namespace batch
