#pragma once
// The captions of the worksheet's labels (UTF-8): entry k's at index k - 1,
// and the note's. The warnings and the report name an entry by its caption,
// so every front end that runs the compute rules takes them from here.

#include <array>

namespace rules {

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

// What each entry accepts, as assistive technology describes the entry.
inline constexpr std::array<const char*, 8> EntryDescriptions = {
    "numero, al massimo 6 caratteri, con il punto come separatore decimale",
    "numero maggiore di 0, al massimo 6 caratteri",
    "numero, al massimo 6 caratteri, con il punto come separatore decimale",
    "numero maggiore di 0, al massimo 6 caratteri",
    "numero tra -1 e 1, esclusi, al massimo 6 caratteri",
    "numero intero maggiore di 2, al massimo 6 cifre",
    "numero, al massimo 6 caratteri, con il punto come separatore decimale",
    "numero, al massimo 6 caratteri, con il punto come separatore decimale",
};

inline constexpr const char* NoteCaption = "Note:";

} // namespace rules
