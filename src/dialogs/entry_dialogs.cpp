/*
 * Wraps the stats entry checks in warning dialogs. ParseEntry and the Check functions show a
 * warning and report failure; ParseEntry also reports through the global EntryErrorFlag.
 * DialogSteps adapts these to rules::EntrySteps, so that rules::ReadEntry drives parsing and
 * checking in its own order. The caption names the entry in each warning.
 */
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

bool Accept(stats::EntryProblem problem, const std::string& caption, double value)
{
    if (problem == stats::EntryProblem::None)
        return true;
    // The warning quotes the value as formatted with the interface's decimal separator, not the
    // text that was typed.
    Warn(rules::EntryWarning(problem, caption, rules::CheckedValueText(value, ui::DecimalSeparator())));
    return false;
}

} // namespace

double ParseEntry(const std::string& text, const std::string& caption)
{
    const stats::ParsedEntry parsed = stats::ParseEntryText(text);
    // The flag is overwritten on every call, so it describes only the latest parse.
    EntryErrorFlag = parsed.problem != stats::EntryProblem::None;
    if (EntryErrorFlag)
        Warn(rules::EntryWarning(parsed.problem, caption, text));
    return parsed.value;
}

bool CheckCorrelation(const std::string& caption, double value)
{
    return Accept(stats::CorrelationProblem(value), caption, value);
}

bool CheckStdDev(const std::string& caption, double value)
{
    return Accept(stats::StdDevProblem(value), caption, value);
}

bool CheckSampleSize(const std::string& caption, double value)
{
    return Accept(stats::SampleSizeProblem(value), caption, value);
}

namespace {

// The compute command's steps through the routines above, which show their
// own warning.
class DialogSteps final : public rules::EntrySteps {
public:
    explicit DialogSteps(const std::string& caption) : caption_(caption) {}

    std::optional<double> Parse(const std::string& text) override
    {
        const double value = ParseEntry(text, caption_);
        // A refused entry is detected by the flag rather than the value, because a refused text
        // still yields a number.
        if (EntryErrorFlag)
            return std::nullopt;
        return value;
    }

    bool Check(rules::EntryCheck check, double value) override
    {
        switch (check) {
        // EntryCheck::None leads to true, so an entry with no check is accepted once it parses.
        case rules::EntryCheck::None: break;
        case rules::EntryCheck::StdDev: return CheckStdDev(caption_, value);
        case rules::EntryCheck::Correlation: return CheckCorrelation(caption_, value);
        case rules::EntryCheck::SampleSize: return CheckSampleSize(caption_, value);
        }
        return true;
    }

private:
    // A reference only, so the caption must outlive the steps; in ReadEntryWithDialog both last
    // for a single call.
    const std::string& caption_;
};

} // namespace

bool ReadEntryWithDialog(int k, const std::string& text, const std::string& caption,
                         stats::DiscrepancyInputs& inputs)
{
    DialogSteps steps(caption);
    return rules::ReadEntry(k, text, steps, inputs);
}

} // namespace dialogs
