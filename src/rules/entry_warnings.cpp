/*
 * Builds the Italian warning texts for refused entries, with single CRs as line breaks.
 * EntryWarning picks the reason for each problem, and RefusedEntryWarning wraps it in the shared
 * frame that quotes the caption and the refused text or value.
 */
#include "rules/entry_warnings.h"

#include "text/number_format.h"

namespace rules {

std::string RefusedEntryWarning(const std::string& caption, const std::string& shown, const std::string& reason)
{
    return "Errore di input\r(  " + caption + "  " + shown + "  )\r" + reason;
}

std::string EntryWarning(stats::EntryProblem problem, const std::string& caption, const std::string& shown)
{
    switch (problem) {
    case stats::EntryProblem::None:
        break;
    case stats::EntryProblem::Empty:
        // Empty has its own layout, with doubled CRs and nothing quoted after the caption.
        return "Errore di input\r\r(  " + caption + "  )\r\rI dati non sono stati inseriti in questo campo.";
    case stats::EntryProblem::NotNumeric:
        return RefusedEntryWarning(caption, shown, "\rInserire solo dati numerici.");
    case stats::EntryProblem::Correlation:
        return RefusedEntryWarning(caption, shown, "La correlazione deve avere valore da -1.0 a 1.0. ");
    case stats::EntryProblem::StdDev:
        return RefusedEntryWarning(caption, shown, "Le deviazioni standard devono avere un valore positivo.");
    case stats::EntryProblem::SampleSize:
        return RefusedEntryWarning(
            caption, shown, "Il calore per la numerosità del campione deve essere un numero intero maggiore di 2.");
    }
    // None yields an empty string: there is no warning to show.
    return {};
}

std::string CheckedValueText(double value, char decimalSeparator)
{
    // Three decimals with the caller's separator, so the value looks as the worksheet's locale
    // writes numbers.
    return text::FormatFixed(value, 3, decimalSeparator, 3);
}

} // namespace rules
