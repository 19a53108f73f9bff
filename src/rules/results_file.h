#pragma once

#include <string>
#include <string_view>

namespace rules {

// The bytes of a saved results file: exactly the characters of the results
// text (UTF-8, lines separated by '\n') in Windows-1252, each line break
// written as CR LF, nothing added.
std::string ResultsFileBytes(std::string_view text);

} // namespace rules
