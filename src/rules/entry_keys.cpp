#include "rules/entry_keys.h"

#include "platform/user_interface.h"

unsigned char FilterNumericKey(unsigned char key)
{
    switch (key) {
    case 8:   // Backspace
    case 9:   // Tab
    case 13:  // Enter
    case '-':
    case '.':
        return key;
    default:
        if (key >= '0' && key <= '9')
            return key;
        platform::Beep();
        platform::ShowMessageDialog("Errore di input\r\rInserire solo dati numerici.",
                                    platform::DialogType::Warning, platform::DialogButtons::Ok);
        return 0;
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

std::string TruncateEntry(const std::string& text)
{
    platform::Beep();
    platform::ShowMessageDialog("Maximum length of input is 6 characters.",
                                platform::DialogType::Warning, platform::DialogButtons::Ok);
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
