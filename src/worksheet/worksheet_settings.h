#pragma once
// The worksheet's fixed configuration, set once while the window is created.

struct TWorksheetSettings {
    // Entries, counted from entry 1, shown with their captions (8: all).
    int VisibleEntryCount = 0;
    // Entries, counted from entry 1, filled from the data file at creation;
    // it also chooses the entry that takes the focus when the worksheet is shown.
    int RestoredEntryCount = 0;
};

extern TWorksheetSettings WorksheetSettings;
