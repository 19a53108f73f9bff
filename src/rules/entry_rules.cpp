#include "rules/entry_rules.h"

#include <array>

#include "rules/entry_warnings.h"

namespace {

struct EntryRule {
    double WorksheetInputs::*field;
    EntryProblem (*problem)(double value);  // the range check; nullptr: any number will do
};

// Entry k at index k - 1.
constexpr std::array<EntryRule, 8> EntryRules = {{
    {&WorksheetInputs::controlMeanX, nullptr},
    {&WorksheetInputs::controlSdX, &StdDevProblem},
    {&WorksheetInputs::controlMeanY, nullptr},
    {&WorksheetInputs::controlSdY, &StdDevProblem},
    {&WorksheetInputs::correlation, &CorrelationProblem},
    {&WorksheetInputs::sampleSize, &SampleSizeProblem},
    {&WorksheetInputs::patientScoreX, nullptr},
    {&WorksheetInputs::patientScoreY, nullptr},
}};

const EntryRule& RuleOf(int k) { return EntryRules.at(static_cast<std::size_t>(k - 1)); }

} // namespace

bool EntryIsProcessed(int k, int visibleCount)
{
    if (k == 6)
        return true;
    if (k == 8)
        return visibleCount == 8;
    return visibleCount >= k;
}

EntryProblem EntryRangeProblem(int k, double value)
{
    const EntryRule& rule = RuleOf(k);
    return rule.problem ? rule.problem(value) : EntryProblem::None;
}

void StoreEntryValue(int k, double value, WorksheetInputs& inputs) { inputs.*RuleOf(k).field = value; }

EntryReading ReadEntryWithoutDialog(int k, const std::string& text, WorksheetInputs& inputs)
{
    const ParsedEntry parsed = ParseEntryText(text);
    EntryReading reading{parsed.problem, parsed.value};
    if (reading.problem == EntryProblem::None)
        reading.problem = EntryRangeProblem(k, parsed.value);
    if (reading.problem == EntryProblem::None)
        StoreEntryValue(k, parsed.value, inputs);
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
