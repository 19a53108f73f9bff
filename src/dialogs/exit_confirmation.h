#pragma once
// The exit confirmation both "Esci" buttons run.

// Asks "Uscita dal programma?"; Yes asks the application to terminate.
void ConfirmExit();
