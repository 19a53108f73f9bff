#pragma once
// ASCII case folding for the commands' names and keywords (column names,
// option values such as "Fixed" or "xy"): only A to Z change, so UTF-8 text
// passes through untouched and no locale is consulted.

#include <string>
#include <string_view>

namespace command {

// text with A to Z turned into a to z.
std::string AsciiLower(std::string_view text);

} // namespace command
