#pragma once
// The captions of the worksheet's labels (UTF-8): entry k's at index k - 1,
// and the note's. The warnings and the report name an entry by its caption,
// so every front end that runs the compute rules takes them from here.

#include <array>

inline constexpr std::array<const char*, 8> EntryCaptions = {
    "Media del campione di controllo al Test X:",
    "Deviazione standard del campione di controllo al Test X:",
    "Media del campione di controllo al Test Y:",
    "Deviazione standard del campione di controllo al Test Y:",
    "Correlazione tra il test X ed il test Y nel campione di controllo:",
    "Numerosità del campione di controllo:",
    "Punteggio del soggetto al test X:",
    "Punteggio del soggetto al test Y:",
};

inline constexpr const char* NoteCaption = "Note:";
