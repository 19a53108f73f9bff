/*
 * Returns the worksheet's fixed Italian description as one paragraph held in a compile-time
 * constant, so every caller gets the same text without building it.
 */
#include "rules/description.h"

namespace rules {

// The view points at static storage, so it stays valid for the whole run and callers may keep it
// without copying.
std::string_view WorksheetDescription()
{
    // The adjacent literals join at compile time; each piece starts with a space, which keeps
    // words apart at the joins and leaves the text's leading space.
    static constexpr std::string_view text =
        " Questo programma accompagna due articoli pubblicati sul confronto di un singolo"
        " paziente con un campione di controllo. Il programma applica il test della discrepanza per stabilire se la differenza tra"
        " i punteggi standardizzati di una persona in due compiti, X e Y, differisce in"
        " modo significativo dalle differenze osservate nel campione di controllo: i"
        " punteggi del soggetto sono trasformati in punti z rispetto alle medie e alle"
        " deviazioni standard dei controlli, e la loro differenza è valutata con una"
        " statistica t con n-1 gradi di libertà. Il programma fornisce inoltre una stima"
        " puntuale di quanto sia anomala la discrepanza del soggetto, cioè la percentuale"
        " della popolazione che mostrerebbe una discrepanza più ampia. I dati del"
        " campione di controllo (medie, deviazioni standard, correlazione e numerosità)"
        " vengono salvati in un file e riletti quando si ripete l'analisi con altri"
        " soggetti, così che non occorre digitarli di nuovo; per inserire nuovi dati"
        " normativi occorre prima fare clic su \"Cancella Dati\". Si ringrazia un membro"
        " del Dipartimento di Psicologia per la traduzione italiana del programma.";
    // Only the view is returned; the characters themselves stay in the constant.
    return text;
}

} // namespace rules
