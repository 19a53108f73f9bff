#pragma once
// The control sample of --controls FILE: the file read with the batch
// reader's conventions (separators, quotes, encodings, the decimal mark of
// --decimal or of its first figure with one), its shape and figures as
// normative/control_sample.h says, and the tasks and covariates of the
// command line chosen from its variables.

#include <string>
#include <string_view>
#include <variant>

#include "command/command_io.h"
#include "batch/options.h"
#include "normative/control_sample.h"
#include "normative/covariate_test.h"

namespace batch {

struct ControlSetup {
    normative::ControlSample sample;
    normative::VariableChoice choice;  // the names as the command line gives them
    normative::CovariateModel model;

    std::size_t Tasks() const { return choice.tasks.size(); }
    std::size_t Covariates() const { return choice.covariates.size(); }
};

// The setup, or the message (Italian, without the program's name) that
// refuses the file (the run then ends with ExitFailed): it cannot be read, is a
// spreadsheet's own file, its header or a figure is refused (naming the line
// and field), or a name chosen is not among its variables.
// The file alone, before any task is chosen (a window lists its variables):
// its sample, or the message of LoadControls that refuses it.
std::variant<normative::ControlSample, std::string> ReadControls(command::ByteSource& source, std::string_view name,
                                                                 char decimalMark);

std::variant<ControlSetup, std::string> LoadControls(command::ByteSource& source, std::string_view name,
                                                     const Options& options);

} // namespace batch
