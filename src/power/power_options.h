#pragma once
// nalf_it-power's command line: one scenario from options, or a CSV of
// scenarios from FILE (or standard input), and the text of --help.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_io.h"

namespace power {

// The command's name, and what its progress line counts.
inline constexpr command::Program Program = {"nalf_it-power", "scenari elaborati"};

struct Options {
    bool help = false;
    std::string file = "-";                     // '-': standard input
    std::map<std::string, std::string> fields;  // a scenario's fields from --test, --n, ...: column -> text
};

// Reads the arguments after the program's name. Returns the usage error's
// message in Italian (without the program's name), or an empty string.
std::string ParseOptions(const std::vector<std::string_view>& args, Options& options);

std::string_view UsageText();

}  // namespace power
