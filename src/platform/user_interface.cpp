/*
 * Keeps the installed UserInterface behind one pointer that the free functions forward through;
 * the pointer starts at a silent implementation. ReportCurrentException turns a caught exception
 * into error-box text.
 */
#include "platform/user_interface.h"

#include "platform/io_error.h"

#include <exception>

namespace platform {
namespace {

class SilentUserInterface final : public UserInterface {
public:
    DialogButton ShowMessageDialog(const std::string&, DialogType type, DialogButtons) override
    {
        // Answers with the default button: OK for a warning, Yes otherwise.
        return type == DialogType::Warning ? DialogButton::Ok : DialogButton::Yes;
    }
    void Beep() override {}
    char DecimalSeparator() override { return '.'; }
    void ShowErrorBox(const std::string&) override {}
    void RequestTerminate() override {}
};

SilentUserInterface silent;
// Never null, because Install substitutes the silent object for nullptr.
UserInterface* current = &silent;

} // namespace

void Install(UserInterface* ui) { current = ui ? ui : &silent; }
UserInterface& Current() { return *current; }

DialogButton ShowMessageDialog(const std::string& text, DialogType type, DialogButtons buttons)
{
    return current->ShowMessageDialog(text, type, buttons);
}
void Beep() { current->Beep(); }
char DecimalSeparator() { return current->DecimalSeparator(); }

void ReportCurrentException() noexcept
{
    try {
        // Rethrows the exception being handled so it can be sorted by type; PlatformError comes
        // first so that its own Text is used.
        throw;
    } catch (const PlatformError& e) {
        current->ShowErrorBox(e.Text() + ".");
    } catch (const std::exception& e) {
        current->ShowErrorBox(std::string(e.what()) + ".");
    } catch (...) {
        current->ShowErrorBox("Unexpected error.");
    }
}

} // namespace platform
