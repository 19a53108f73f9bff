#pragma once
// What may be typed into the worksheet's numeric entries, as plain rules: the
// accepted keys and the six-character cut. The worksheet applies them through
// src/dialogs/ (FilterNumericKey, TruncateEntry), which beep and warn.

#include <cstddef>
#include <string>
#include <string_view>

namespace rules {

// Longest entry text the worksheet keeps.
inline constexpr std::size_t MaxEntryLength = 6;

// Whether key may be typed: Backspace (8), Tab (9), Enter (13), '-', '.' or a
// digit.
bool IsNumericEntryKey(unsigned char key);

// The number of characters (code points) of a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

// The first MaxEntryLength characters of a UTF-8 text (all of a shorter one).
std::string FirstEntryCharacters(const std::string& text);

} // namespace rules
