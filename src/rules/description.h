#pragma once
// The worksheet's fixed description (UTF-8): the program's two references,
// what the test and the abnormality estimate tell, how the control data are
// kept, and the thanks for the Italian translation. One paragraph of 1222
// characters beginning with a space, without line breaks.

#include <string_view>

namespace rules {

std::string_view WorksheetDescription();

} // namespace rules
