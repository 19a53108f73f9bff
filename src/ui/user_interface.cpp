/*
 * Keeps the one installed UserInterface in a file-level pointer and routes every request through
 * Installed. Installed asserts in debug builds and otherwise throws NoUserInterface naming the
 * request. ReportCurrentException rethrows the exception in flight to turn it into the error box's
 * text.
 */
#include "ui/user_interface.h"

#include "platform/io_error.h"

#include <cassert>
#include <exception>

namespace ui {
namespace {

UserInterface* current = nullptr;

// The installed implementation, or a loud failure naming the request.
UserInterface& Installed(const std::string& request)
{
    assert(current && "a user-interface request with no user interface installed");
    if (!current)
        throw NoUserInterface(request);
    return *current;
}

} // namespace

NoUserInterface::NoUserInterface(const std::string& request)
    : std::logic_error("No user interface is installed for: " + request)
{
}

void Install(UserInterface* ui) { current = ui; }
bool IsInstalled() { return current != nullptr; }
UserInterface& Current() { return Installed("the user interface"); }

DialogButton ShowMessageDialog(const std::string& text, DialogType type, DialogButtons buttons)
{
    // The request names the dialog's text, so a failure shows which message went unseen.
    return Installed("the message dialog \"" + text + "\"").ShowMessageDialog(text, type, buttons);
}
void Beep() { Installed("a beep").Beep(); }
char DecimalSeparator() { return Installed("the decimal separator").DecimalSeparator(); }

void ReportCurrentException() noexcept
{
    std::string message;
    try {
        // A bare throw rethrows the exception being handled; called outside a catch it ends the
        // program through std::terminate.
        throw;
    } catch (const platform::PlatformError& e) {
        message = e.Text() + ".";
    } catch (const std::exception& e) {
        message = std::string(e.what()) + ".";
    } catch (...) {
        message = "Unexpected error.";
    }
    // Throwing out of this noexcept function ends the program with the text.
    Installed("the error box \"" + message + "\"").ShowErrorBox(message);
}

} // namespace ui
