#pragma once
// Character classes shared by the program's texts and files.

namespace text {

// Codes 0 to 32: the space and the control characters, which separate the
// data file's numbers and are trimmed from captions.
inline bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Whether c is the ASCII letter `lower` (given in lower case) in either case.
inline bool EqualsIgnoringCase(char c, char lower)
{
    return c == lower || c == lower - 'a' + 'A';
}

} // namespace text
