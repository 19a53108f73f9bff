#include "rules/entry_warnings.h"

#include "platform/user_interface.h"
#include "text/number_format.h"

bool EntryErrorFlag = false;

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

namespace {

void Warn(const std::string& text)
{
    platform::ShowMessageDialog(text, platform::DialogType::Warning, platform::DialogButtons::Ok);
}

bool Accept(EntryProblem problem, const std::string& caption, double value)
{
    if (problem == EntryProblem::None)
        return true;
    Warn(EntryWarning(problem, caption, CheckedValueText(value, platform::DecimalSeparator())));
    return false;
}

} // namespace

double ParseEntry(const std::string& text, const std::string& caption)
{
    const ParsedEntry parsed = ParseEntryText(text);
    EntryErrorFlag = parsed.problem != EntryProblem::None;
    if (EntryErrorFlag)
        Warn(EntryWarning(parsed.problem, caption, text));
    return parsed.value;
}

bool CheckCorrelation(const std::string& caption, double value)
{
    return Accept(CorrelationProblem(value), caption, value);
}

bool CheckStdDev(const std::string& caption, double value)
{
    return Accept(StdDevProblem(value), caption, value);
}

bool CheckSampleSize(const std::string& caption, double value)
{
    return Accept(SampleSizeProblem(value), caption, value);
}
