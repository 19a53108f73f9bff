/*
 * Maps each entry number to its field of DiscrepancyInputs and its range check, and runs parse,
 * then check, then store, through an EntrySteps object. ReadEntry holds that order for every
 * caller. The quiet path plugs in QuietSteps, which writes each outcome into an EntryReading
 * instead of showing it. EntryReadingWarning later turns that reading into the same warning text
 * the dialog path shows.
 */
#include "rules/entry_rules.h"

#include <array>

#include "rules/entry_warnings.h"

namespace rules {

namespace {

// A pointer to the DiscrepancyInputs member that entry k fills, paired with the check its value
// must pass before it is stored.
struct EntryRule {
    double stats::DiscrepancyInputs::*field;
    EntryCheck check;
};

// Entry k at index k - 1.
constexpr std::array<EntryRule, 8> EntryRules = {{
    {&stats::DiscrepancyInputs::controlMeanX, EntryCheck::None},
    {&stats::DiscrepancyInputs::controlSdX, EntryCheck::StdDev},
    {&stats::DiscrepancyInputs::controlMeanY, EntryCheck::None},
    {&stats::DiscrepancyInputs::controlSdY, EntryCheck::StdDev},
    {&stats::DiscrepancyInputs::correlation, EntryCheck::Correlation},
    {&stats::DiscrepancyInputs::sampleSize, EntryCheck::SampleSize},
    {&stats::DiscrepancyInputs::patientScoreX, EntryCheck::None},
    {&stats::DiscrepancyInputs::patientScoreY, EntryCheck::None},
}};

// at() throws std::out_of_range for k outside 1 to 8; for example, k = 0 becomes a huge index
// after the cast.
const EntryRule& RuleOf(int k) { return EntryRules.at(static_cast<std::size_t>(k - 1)); }

// The steps without a dialog: the first refusal is kept in reading.
class QuietSteps final : public EntrySteps {
public:
    explicit QuietSteps(EntryReading& reading) : reading_(reading) {}

    std::optional<double> Parse(const std::string& text) override
    {
        const stats::ParsedEntry parsed = stats::ParseEntryText(text);
        // Overwritten on every parse, so the reading reflects this text alone; a later range
        // check's warning shows the value kept here.
        reading_ = {parsed.problem, parsed.value};
        if (parsed.problem != stats::EntryProblem::None)
            return std::nullopt;
        return parsed.value;
    }

    bool Check(EntryCheck check, double value) override
    {
        // Only problem changes here; value still holds what Parse stored.
        reading_.problem = CheckProblem(check, value);
        return reading_.problem == stats::EntryProblem::None;
    }

private:
    EntryReading& reading_;
};

} // namespace

bool EntryIsProcessed(int k, int visibleCount)
{
    // Entry 6 is read whatever visibleCount is; entry 8 needs exactly 8 shown. For example, with 7
    // shown, entries 1 to 7 are read and 8 is skipped.
    if (k == 6)
        return true;
    if (k == 8)
        return visibleCount == 8;
    return visibleCount >= k;
}

EntryCheck CheckOfEntry(int k) { return RuleOf(k).check; }

stats::EntryProblem CheckProblem(EntryCheck check, double value)
{
    switch (check) {
    case EntryCheck::None: break;
    case EntryCheck::StdDev: return stats::StdDevProblem(value);
    case EntryCheck::Correlation: return stats::CorrelationProblem(value);
    case EntryCheck::SampleSize: return stats::SampleSizeProblem(value);
    }
    // Reached for EntryCheck::None, which breaks out of the switch.
    return stats::EntryProblem::None;
}

bool ReadEntry(int k, const std::string& text, EntrySteps& steps, stats::DiscrepancyInputs& inputs)
{
    const std::optional<double> value = steps.Parse(text);
    if (!value)
        return false;
    const EntryCheck check = CheckOfEntry(k);
    // The value is stored only after both steps pass, so a refused entry leaves its field of
    // inputs unchanged.
    if (check != EntryCheck::None && !steps.Check(check, *value))
        return false;
    // Writes through the member pointer; for example, k = 5 stores into inputs.correlation.
    inputs.*RuleOf(k).field = *value;
    return true;
}

EntryReading ReadEntryWithoutDialog(int k, const std::string& text, stats::DiscrepancyInputs& inputs)
{
    EntryReading reading;
    QuietSteps steps(reading);
    // The boolean is dropped, since reading.problem already says whether the entry passed.
    ReadEntry(k, text, steps, inputs);
    return reading;
}

std::string EntryReadingWarning(const EntryReading& reading, const std::string& text,
                                const std::string& caption, char decimalSeparator)
{
    // Parser refusals quote the raw text, while range failures quote the parsed value at three
    // decimals.
    const bool parserProblem = reading.problem == stats::EntryProblem::Empty
                               || reading.problem == stats::EntryProblem::NotNumeric;
    return EntryWarning(reading.problem, caption,
                        parserProblem ? text : CheckedValueText(reading.value, decimalSeparator));
}

} // namespace rules
