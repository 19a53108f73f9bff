#include "rules/entry_rules.h"

#include <array>

#include "rules/entry_warnings.h"

namespace {

struct EntryRule {
    double WorksheetInputs::*field;
    EntryProblem (*problem)(double value);  // the range check; nullptr: any number will do
    bool (*check)(const std::string& caption, double value);  // the same, showing its warning
};

// Entry k at index k - 1.
constexpr std::array<EntryRule, 8> EntryRules = {{
    {&WorksheetInputs::controlMeanX, nullptr, nullptr},
    {&WorksheetInputs::controlSdX, &StdDevProblem, &CheckStdDev},
    {&WorksheetInputs::controlMeanY, nullptr, nullptr},
    {&WorksheetInputs::controlSdY, &StdDevProblem, &CheckStdDev},
    {&WorksheetInputs::correlation, &CorrelationProblem, &CheckCorrelation},
    {&WorksheetInputs::sampleSize, &SampleSizeProblem, &CheckSampleSize},
    {&WorksheetInputs::patientScoreX, nullptr, nullptr},
    {&WorksheetInputs::patientScoreY, nullptr, nullptr},
}};

} // namespace

bool EntryIsProcessed(int k, int visibleCount)
{
    if (k == 6)
        return true;
    if (k == 8)
        return visibleCount == 8;
    return visibleCount >= k;
}

EntryReading ReadEntryValue(int k, const std::string& text, WorksheetInputs& inputs)
{
    const EntryRule& rule = EntryRules.at(static_cast<std::size_t>(k - 1));
    const ParsedEntry parsed = ParseEntryText(text);
    EntryReading reading{parsed.problem, parsed.value};
    if (reading.problem == EntryProblem::None && rule.problem)
        reading.problem = rule.problem(parsed.value);
    if (reading.problem == EntryProblem::None)
        inputs.*rule.field = parsed.value;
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

bool ReadEntry(int k, const std::string& text, const std::string& caption, WorksheetInputs& inputs)
{
    const EntryRule& rule = EntryRules.at(static_cast<std::size_t>(k - 1));
    const double value = ParseEntry(text, caption);
    if (EntryErrorFlag)
        return false;
    if (rule.check && !rule.check(caption, value))
        return false;
    inputs.*rule.field = value;
    return true;
}
