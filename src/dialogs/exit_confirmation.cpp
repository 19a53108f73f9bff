/*
 * Asks in a modal Yes/No dialog and requests termination only on Yes; any other answer leaves the
 * program running.
 */
#include "dialogs/exit_confirmation.h"

#include "ui/user_interface.h"

namespace dialogs {

void ConfirmExit()
{
    const auto answer = ui::ShowMessageDialog("Uscita dal programma?", ui::DialogType::Confirmation,
                                              ui::DialogButtons::YesNo);
    if (answer == ui::DialogButton::Yes)
        ui::Current().RequestTerminate();
}

} // namespace dialogs
