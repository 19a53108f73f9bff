#include "rules/entry_keys.h"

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
        return key >= '0' && key <= '9';
    }
}

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        if (!IsContinuationByte(c))
            ++count;
    return count;
}

std::string FirstEntryCharacters(const std::string& text)
{
    // Cut before the lead byte of the seventh character.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        if (characters == MaxEntryLength)
            return text.substr(0, i);
        ++characters;
    }
    return text;
}
