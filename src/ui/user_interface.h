#pragma once
// The few desktop services the Qt-free code needs: the modal message dialog,
// the beep, the decimal separator of the user's regional settings, the error
// box and the request to end the program. The desktop program installs the
// Qt implementation at start-up; tests install a recording double. With
// nothing installed every request fails loudly (NoUserInterface, and an
// assertion in debug builds): a dialog nobody sees is never answered for the
// user.

#include <stdexcept>
#include <string>

namespace ui {

enum class DialogType { Warning, Confirmation };
enum class DialogButtons { Ok, YesNo };
enum class DialogButton { Ok, Yes, No };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Modal message box; the text's line breaks are single CR characters.
    virtual DialogButton ShowMessageDialog(const std::string& text, DialogType type,
                                           DialogButtons buttons) = 0;
    virtual void Beep() = 0;
    // The separator shown numbers use ('.' or ','); the program never sets it.
    virtual char DecimalSeparator() = 0;
    // The standard error box (error icon, OK) showing message, which is the
    // failure's text followed by a full stop.
    virtual void ShowErrorBox(const std::string& message) = 0;
    // Ends the event loop once the running handler has returned.
    virtual void RequestTerminate() = 0;
};

// A request made while no user interface is installed; what() names it.
class NoUserInterface : public std::logic_error {
public:
    explicit NoUserInterface(const std::string& request);
};

// The implementation in use; Install(nullptr) removes it.
void Install(UserInterface* ui);
bool IsInstalled();
// The installed implementation; throws NoUserInterface when there is none.
UserInterface& Current();

// Shorthands for the calls the dialog routines make.
DialogButton ShowMessageDialog(const std::string& text, DialogType type, DialogButtons buttons);
void Beep();
char DecimalSeparator();

// Shows the exception being handled in the error box; call it from a catch.
// With no user interface installed the program ends (std::terminate), the
// failure's text on the standard error stream.
void ReportCurrentException() noexcept;

// Runs action; a PlatformError (or any other exception) it throws ends it and
// is shown in the error box, after which the program goes on. This is how a
// window's creation handler and every event handler report failures.
template <typename Action>
void RunReportingErrors(Action&& action) noexcept
{
    try {
        action();
    } catch (...) {
        ReportCurrentException();
    }
}

} // namespace ui
