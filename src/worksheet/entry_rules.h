#pragma once
// How the compute command reads entry k (1 to 8): ParseEntry, then the
// entry's range check. Shared by the worksheet's "Calcola" and the batch
// command, so both refuse exactly the same texts with the same warnings.

#include <string>

#include "stats/discrepancy.h"

// Whether entry k is read when visibleCount entries are shown: the sample
// size always, entry 8 only when all eight are shown, the others when shown.
bool EntryIsProcessed(int k, int visibleCount);

// Parses entry k's text under its caption and applies its check (standard
// deviation for 2 and 4, correlation for 5, sample size for 6). On success
// stores the value in its field of inputs and returns true; otherwise the
// routine that found the fault has shown its warning and false is returned.
bool ReadEntry(int k, const std::string& text, const std::string& caption, WorksheetInputs& inputs);
