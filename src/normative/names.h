#pragma once
// How the control and patient files' names compare: without regard to ASCII
// case or the blanks around them.

#include <algorithm>
#include <string>

#include "text/characters.h"

namespace normative {

inline std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text::IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && text::IsBlankOrControl(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

inline bool SameName(const std::string& a, const std::string& b)
{
    const std::string x = Trim(a);
    const std::string y = Trim(b);
    const auto lower = [](char k) { return k >= 'A' && k <= 'Z' ? static_cast<char>(k - 'A' + 'a') : k; };
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&](char c, char d) { return lower(c) == lower(d); });
}

} // namespace normative
