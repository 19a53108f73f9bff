#include "dialogs/entry_dialogs.h"

#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"
#include "stats/entry_parser.h"
#include "ui/user_interface.h"

namespace dialogs {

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

namespace {

// The compute command's steps through the routines above, which show their
// own warning.
class DialogSteps final : public EntrySteps {
public:
    explicit DialogSteps(const std::string& caption) : caption_(caption) {}

    std::optional<double> Parse(const std::string& text) override
    {
        const double value = ParseEntry(text, caption_);
        if (EntryErrorFlag)
            return std::nullopt;
        return value;
    }

    bool Check(EntryCheck check, double value) override
    {
        switch (check) {
        case EntryCheck::None: break;
        case EntryCheck::StdDev: return CheckStdDev(caption_, value);
        case EntryCheck::Correlation: return CheckCorrelation(caption_, value);
        case EntryCheck::SampleSize: return CheckSampleSize(caption_, value);
        }
        return true;
    }

private:
    const std::string& caption_;
};

} // namespace

bool ReadEntryWithDialog(int k, const std::string& text, const std::string& caption,
                         WorksheetInputs& inputs)
{
    DialogSteps steps(caption);
    return ReadEntry(k, text, steps, inputs);
}

} // namespace dialogs
