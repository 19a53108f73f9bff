#include "rules/entry_warnings.h"

#include "text/number_format.h"

std::string EntryWarning(EntryProblem problem, const std::string& caption, const std::string& shown)
{
    const std::string opening = "Errore di input\r";
    switch (problem) {
    case EntryProblem::None:
        break;
    case EntryProblem::Empty:
        return opening + "\r(  " + caption + "  )\r\rI dati non sono stati inseriti in questo campo.";
    case EntryProblem::NotNumeric:
        return opening + "(  " + caption + "  " + shown + "  )\r\rInserire solo dati numerici.";
    case EntryProblem::Correlation:
        return opening + "(  " + caption + "  " + shown
               + "  )\rLa correlazione deve avere valore da -1.0 a 1.0. ";
    case EntryProblem::StdDev:
        return opening + "(  " + caption + "  " + shown
               + "  )\rLe deviazioni standard devono avere un valore positivo.";
    case EntryProblem::SampleSize:
        return opening + "(  " + caption + "  " + shown
               + "  )\rIl calore per la numerosità del campione deve essere un numero intero maggiore di 2.";
    }
    return {};
}

std::string CheckedValueText(double value, char decimalSeparator)
{
    return text::FormatFixed(value, 3, decimalSeparator, 3);
}
