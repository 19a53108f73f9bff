/*
 * Applies the worksheet's key and length rules, passing the counting and cutting of characters to
 * the UTF-8 helpers.
 */
#include "rules/entry_keys.h"

#include "text/utf8.h"

namespace rules {

bool IsNumericEntryKey(unsigned char key)
{
    switch (key) {
    case 8:   // Backspace
    case 9:   // Tab
    case 13:  // Enter
    case '-':
    case '.':
        return true;
    default:
        // Any other key, letters and ',' included, is refused.
        return key >= '0' && key <= '9';
    }
}

std::size_t CharacterCount(std::string_view utf8) { return text::Utf8Length(utf8); }

std::string FirstEntryCharacters(const std::string& text)
{
    // The cut is made at a byte count taken from the text, so the result holds whole characters
    // only.
    return text.substr(0, text::Utf8PrefixBytes(text, MaxEntryLength));
}

} // namespace rules
