/*
 * Turns the text of one of the eight worksheet entries into a field of WorksheetInputs. A table
 * indexed by k - 1 gives each entry's target field and optional range check. ReadEntry parses the
 * text and stores the value only when parsing and the check both succeed, and EntryIsProcessed
 * decides which entries a caller reads at all.
 */
#include "worksheet/entry_rules.h"

#include <array>

#include "stats/entry_parser.h"

namespace {

using EntryCheck = bool (*)(const std::string& caption, double value);

struct EntryRule {
    double WorksheetInputs::*field;
    EntryCheck check;  // nullptr: any number will do
};

// Entry k at index k - 1.
constexpr std::array<EntryRule, 8> EntryRules = {{
    {&WorksheetInputs::controlMeanX, nullptr},
    {&WorksheetInputs::controlSdX, &CheckStdDev},
    {&WorksheetInputs::controlMeanY, nullptr},
    {&WorksheetInputs::controlSdY, &CheckStdDev},
    {&WorksheetInputs::correlation, &CheckCorrelation},
    {&WorksheetInputs::sampleSize, &CheckSampleSize},
    {&WorksheetInputs::patientScoreX, nullptr},
    {&WorksheetInputs::patientScoreY, nullptr},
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

bool ReadEntry(int k, const std::string& text, const std::string& caption, WorksheetInputs& inputs)
{
    // at() throws std::out_of_range for k outside 1 to 8 instead of reading past the table.
    const EntryRule& rule = EntryRules.at(static_cast<std::size_t>(k - 1));
    const double value = ParseEntry(text, caption);
    if (EntryErrorFlag)
        return false;
    if (rule.check && !rule.check(caption, value))
        return false;
    inputs.*rule.field = value;
    return true;
}
