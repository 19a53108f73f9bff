#include "rules/entry_rules.h"

#include <array>

#include "rules/entry_warnings.h"

namespace {

struct EntryRule {
    double WorksheetInputs::*field;
    EntryCheck check;
};

// Entry k at index k - 1.
constexpr std::array<EntryRule, 8> EntryRules = {{
    {&WorksheetInputs::controlMeanX, EntryCheck::None},
    {&WorksheetInputs::controlSdX, EntryCheck::StdDev},
    {&WorksheetInputs::controlMeanY, EntryCheck::None},
    {&WorksheetInputs::controlSdY, EntryCheck::StdDev},
    {&WorksheetInputs::correlation, EntryCheck::Correlation},
    {&WorksheetInputs::sampleSize, EntryCheck::SampleSize},
    {&WorksheetInputs::patientScoreX, EntryCheck::None},
    {&WorksheetInputs::patientScoreY, EntryCheck::None},
}};

const EntryRule& RuleOf(int k) { return EntryRules.at(static_cast<std::size_t>(k - 1)); }

// The steps without a dialog: the first refusal is kept in reading.
class QuietSteps final : public EntrySteps {
public:
    explicit QuietSteps(EntryReading& reading) : reading_(reading) {}

    std::optional<double> Parse(const std::string& text) override
    {
        const ParsedEntry parsed = ParseEntryText(text);
        reading_ = {parsed.problem, parsed.value};
        if (parsed.problem != EntryProblem::None)
            return std::nullopt;
        return parsed.value;
    }

    bool Check(EntryCheck check, double value) override
    {
        reading_.problem = CheckProblem(check, value);
        return reading_.problem == EntryProblem::None;
    }

private:
    EntryReading& reading_;
};

} // namespace

bool EntryIsProcessed(int k, int visibleCount)
{
    if (k == 6)
        return true;
    if (k == 8)
        return visibleCount == 8;
    return visibleCount >= k;
}

EntryCheck CheckOfEntry(int k) { return RuleOf(k).check; }

EntryProblem CheckProblem(EntryCheck check, double value)
{
    switch (check) {
    case EntryCheck::None: break;
    case EntryCheck::StdDev: return StdDevProblem(value);
    case EntryCheck::Correlation: return CorrelationProblem(value);
    case EntryCheck::SampleSize: return SampleSizeProblem(value);
    }
    return EntryProblem::None;
}

bool ReadEntry(int k, const std::string& text, EntrySteps& steps, WorksheetInputs& inputs)
{
    const std::optional<double> value = steps.Parse(text);
    if (!value)
        return false;
    const EntryCheck check = CheckOfEntry(k);
    if (check != EntryCheck::None && !steps.Check(check, *value))
        return false;
    inputs.*RuleOf(k).field = *value;
    return true;
}

EntryReading ReadEntryWithoutDialog(int k, const std::string& text, WorksheetInputs& inputs)
{
    EntryReading reading;
    QuietSteps steps(reading);
    ReadEntry(k, text, steps, inputs);
    return reading;
}

std::string EntryReadingWarning(const EntryReading& reading, const std::string& text,
                                const std::string& caption, char decimalSeparator)
{
    const bool parserProblem = reading.problem == EntryProblem::Empty
                               || reading.problem == EntryProblem::NotNumeric;
    return EntryWarning(reading.problem, caption,
                        parserProblem ? text : CheckedValueText(reading.value, decimalSeparator));
}
