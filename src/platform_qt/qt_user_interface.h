#pragma once
// The desktop services on Qt: QMessageBox, QApplication::beep, the system
// locale's decimal point and QCoreApplication::exit.

#include "ui/user_interface.h"

namespace qtplatform {

class QtUserInterface final : public ui::UserInterface {
public:
    ui::DialogButton ShowMessageDialog(const std::string& text, ui::DialogType type,
                                       ui::DialogButtons buttons) override;
    void Beep() override;
    char DecimalSeparator() override;
    void ShowErrorBox(const std::string& message) override;
    void RequestTerminate() override;
};

} // namespace qtplatform
