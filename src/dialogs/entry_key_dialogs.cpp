/*
 * Turns the typing rules into feedback. Each refusal beeps, shows a modal warning, then returns
 * what the caller should use: 0 for a dropped key, or the shortened text.
 */
#include "dialogs/entry_key_dialogs.h"

#include "rules/entry_keys.h"
#include "ui/user_interface.h"

namespace dialogs {

namespace {

void BeepAndWarn(const std::string& text)
{
    ui::Beep();
    ui::ShowMessageDialog(text, ui::DialogType::Warning, ui::DialogButtons::Ok);
}

} // namespace

unsigned char FilterNumericKey(unsigned char key)
{
    if (rules::IsNumericEntryKey(key))
        return key;
    BeepAndWarn("Errore di input\r\rInserire solo dati numerici.");
    return 0;
}

std::string TruncateEntry(const std::string& text)
{
    // Warns unconditionally; the caller decides when a text is too long.
    BeepAndWarn("Maximum length of input is 6 characters.");
    return rules::FirstEntryCharacters(text);
}

} // namespace dialogs
