#include "rules/entry_keys.h"

#include "platform/user_interface.h"
#include "text/utf8.h"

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

std::size_t CharacterCount(std::string_view utf8) { return text::Utf8Length(utf8); }

std::string TruncateEntry(const std::string& text)
{
    platform::Beep();
    platform::ShowMessageDialog("Maximum length of input is 6 characters.",
                                platform::DialogType::Warning, platform::DialogButtons::Ok);
    return text.substr(0, text::Utf8PrefixBytes(text, MaxEntryLength));
}
