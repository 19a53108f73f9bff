#pragma once
// The exit confirmation both "Esci" buttons run.

namespace dialogs {

// Asks "Uscita dal programma?"; Yes asks the application to terminate.
void ConfirmExit();

} // namespace dialogs
