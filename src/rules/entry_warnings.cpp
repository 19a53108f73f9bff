#include "rules/entry_warnings.h"

#include "text/number_format.h"

std::string RefusedEntryWarning(const std::string& caption, const std::string& shown, const std::string& reason)
{
    return "Errore di input\r(  " + caption + "  " + shown + "  )\r" + reason;
}

std::string EntryWarning(EntryProblem problem, const std::string& caption, const std::string& shown)
{
    switch (problem) {
    case EntryProblem::None:
        break;
    case EntryProblem::Empty:
        return "Errore di input\r\r(  " + caption + "  )\r\rI dati non sono stati inseriti in questo campo.";
    case EntryProblem::NotNumeric:
        return RefusedEntryWarning(caption, shown, "\rInserire solo dati numerici.");
    case EntryProblem::Correlation:
        return RefusedEntryWarning(caption, shown, "La correlazione deve avere valore da -1.0 a 1.0. ");
    case EntryProblem::StdDev:
        return RefusedEntryWarning(caption, shown, "Le deviazioni standard devono avere un valore positivo.");
    case EntryProblem::SampleSize:
        return RefusedEntryWarning(
            caption, shown, "Il calore per la numerosità del campione deve essere un numero intero maggiore di 2.");
    }
    return {};
}

std::string CheckedValueText(double value, char decimalSeparator)
{
    return text::FormatFixed(value, 3, decimalSeparator, 3);
}
