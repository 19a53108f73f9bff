#pragma once
// What may be typed into the worksheet's numeric entries, without Qt: the
// character filter and the six-character cut. Both report a refusal
// themselves, with the beep first and then the warning.

#include <cstddef>
#include <string>
#include <string_view>

// Longest entry text the worksheet keeps.
inline constexpr std::size_t MaxEntryLength = 6;

// Returns key when it is Backspace (8), Tab (9), Enter (13), '-', '.' or a
// digit; otherwise beeps, shows "Errore di input" CR CR "Inserire solo dati
// numerici." and returns 0, so the character is dropped.
unsigned char FilterNumericKey(unsigned char key);

// The number of characters (code points) of a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

// Beeps, shows "Maximum length of input is 6 characters." and returns the
// first six characters of text. Called only for longer texts.
std::string TruncateEntry(const std::string& text);
