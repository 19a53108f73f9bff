#include "dialogs/entry_dialogs.h"

#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"
#include "stats/entry_parser.h"
#include "ui/user_interface.h"

bool EntryErrorFlag = false;

namespace {

void Warn(const std::string& text)
{
    ui::ShowMessageDialog(text, ui::DialogType::Warning, ui::DialogButtons::Ok);
}

bool Accept(EntryProblem problem, const std::string& caption, double value)
{
    if (problem == EntryProblem::None)
        return true;
    Warn(EntryWarning(problem, caption, CheckedValueText(value, ui::DecimalSeparator())));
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

bool ReadEntryWithDialog(int k, const std::string& text, const std::string& caption,
                         WorksheetInputs& inputs)
{
    const double value = ParseEntry(text, caption);
    if (EntryErrorFlag)
        return false;
    if (!Accept(EntryRangeProblem(k, value), caption, value))
        return false;
    StoreEntryValue(k, value, inputs);
    return true;
}
