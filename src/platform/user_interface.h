#pragma once
// The few desktop services the Qt-free core needs: the modal message dialog,
// the beep, the decimal separator of the user's regional settings, the error
// box and the request to end the program. The Qt build installs the real
// implementation at start-up; tests install a recording double.

#include <string>

namespace platform {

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

// The implementation in use. Install(nullptr) restores a silent default that
// answers every dialog with its default button and uses '.'.
void Install(UserInterface* ui);
UserInterface& Current();

// Shorthands for the calls the core makes.
DialogButton ShowMessageDialog(const std::string& text, DialogType type, DialogButtons buttons);
void Beep();
char DecimalSeparator();

// Shows the exception being handled in the error box; call it from a catch.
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

} // namespace platform
