#pragma once
// What the worksheet's numeric entries do with a refused key or a text that
// is too long: the typing rules of rules/entry_keys.h, with the beep first
// and then the warning.

#include <string>

namespace dialogs {

// Returns key when it is Backspace (8), Tab (9), Enter (13), '-', '.' or a
// digit; otherwise beeps, shows "Errore di input" CR CR "Inserire solo dati
// numerici." and returns 0, so the character is dropped.
unsigned char FilterNumericKey(unsigned char key);

// Beeps, shows "Maximum length of input is 6 characters." and returns the
// first six characters of text. Called only for longer texts.
std::string TruncateEntry(const std::string& text);

} // namespace dialogs
