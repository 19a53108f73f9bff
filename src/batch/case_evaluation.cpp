/*
 * Turns one input row into a case: it reads the identifier and the eight summary entries, checks
 * the decimal mark and the entry rules, runs the discrepancy test, and keeps its results only when
 * they are all finite. A refused row ends with an Italian warning whose parts are separated by CR,
 * and OneLine flattens that warning for the CSV and the messages. With a control sample, reading
 * the row is handed to ReadControlCase, which shares the evaluator's buffers.
 */
#include "batch/case_evaluation.h"

#include <array>
#include <cmath>
#include <utility>

#include "batch/control_case.h"
#include "rules/entry_rules.h"
#include "rules/entry_warnings.h"
#include "rules/result_captions.h"
#include "text/number_format.h"
#include "rules/entry_captions.h"

namespace batch {
namespace {

// Built once: the warnings take std::string captions.
const std::array<std::string, 8>& Captions()
{
    // The function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const std::array<std::string, 8> captions = [] {
        std::array<std::string, 8> c;
        for (std::size_t i = 0; i < c.size(); ++i)
            c[i] = rules::EntryCaptions[i];
        return c;
    }();
    return captions;
}

} // namespace

bool CaseEvaluator::ReadEntries(const std::vector<std::string>& fields, CaseOutcome& outcome)
{
    if (controls_)
        return ReadControlCase(*controls_, columns_, mark_, separator_, fields, outcome,
                               {figures_, pointText_, refusal_});
    outcome.computed = false;
    outcome.warning.clear();
    outcome.note.clear();
    CaseInputs& in = outcome.inputs;
    // With no identifier column, the index is fields.size(), so no field matches it. For example,
    // with --id-column 3 the index is 2, and the figures come from fields 0, 1, 3, 4 and so on.
    const std::size_t idIndex = idColumn_ > 0 ? static_cast<std::size_t>(idColumn_ - 1) : fields.size();
    in.id = idIndex < fields.size() ? fields[idIndex] : std::string();
    static const std::string noText;
    figures_.clear();
    for (std::size_t i = 0; i < fields.size() && figures_.size() < SummaryFieldCount; ++i)
        if (i != idIndex)
            figures_.push_back(&fields[i]);
    // A short row is padded with empty text, so each missing entry is read as empty.
    while (figures_.size() < SummaryFieldCount)
        figures_.push_back(&noText);
    for (std::size_t i = 0; i < SummaryFieldCount; ++i)
        in.figures.*SummaryFields[i].text = *figures_[i];

    // Extra fields are allowed only when they are empty, such as trailing separators. For example,
    // with no id column and 10 fields, fields 8 and 9 must be empty.
    const std::size_t columns = SummaryFieldCount + (idColumn_ > 0 ? 1 : 0);
    for (std::size_t i = columns; i < fields.size(); ++i) {
        if (!fields[i].empty()) {
            outcome.warning = "Errore di input\rLa riga ha " + text::FormatInteger(static_cast<long long>(fields.size()))
                              + " campi: un caso ne ha "
                              + (idColumn_ > 0 ? std::string("9, l'identificativo e 8 numeri.")
                                               : std::string("8 (con --id-column N la colonna N contiene "
                                                             "l'identificativo del caso)."));
            return false;
        }
    }

    mark_.Observe(figures_);
    const auto& captions = Captions();
    for (std::size_t i = 0; i < SummaryFieldCount; ++i) {
        const std::string& entry = *figures_[i];
        const int k = SummaryFields[i].entry;
        const std::string& caption = captions[static_cast<std::size_t>(k - 1)];
        // The first entry that fails stops the reading. Entry numbers k start at 1, so the caption
        // is captions[k-1].
        if (!mark_.ToPoint(entry, pointText_, refusal_)) {
            outcome.warning = rules::RefusedEntryWarning(caption, entry, refusal_);
            return false;
        }
        const rules::EntryReading reading = rules::ReadEntryWithoutDialog(k, pointText_, in.summary);
        if (reading.problem != stats::EntryProblem::None) {
            outcome.warning = rules::EntryReadingWarning(reading, entry, caption, separator_);
            return false;
        }
    }
    return true;
}

void ComputeCase(CaseOutcome& outcome)
{
    const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(outcome.inputs.summary);
    // In the order the results window shows them; the first that is not a
    // number is named.
    const std::array<std::pair<const char*, double>, 6> results = {{
        {rules::ResultCaptions::ZX, r.zX},
        {rules::ResultCaptions::ZY, r.zY},
        {rules::ResultCaptions::T, r.t},
        {rules::ResultCaptions::TwoTailed, r.pTwoTailed},
        {rules::ResultCaptions::OneTailed, r.pOneTailed},
        {rules::ResultCaptions::PercentLarger, r.percentLarger},
    }};
    // The results are checked in the window's order. NaN is shown as "indefinito" and +inf as
    // "infinito". results.test is stored and computed is set only when all six are finite.
    for (const auto& [name, value] : results) {
        if (std::isfinite(value))
            continue;
        const char* shown = std::isnan(value) ? "indefinito" : value > 0 ? "infinito" : "-infinito";
        outcome.warning = std::string("Errore di calcolo\r(  ") + name + ":  " + shown
                          + "  )\rIl risultato non \xC3\xA8 un numero finito: i dati contengono valori troppo "
                            "grandi o deviazioni standard troppo piccole.";
        return;
    }
    outcome.results.test = r;
    outcome.computed = true;
}

std::string OneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF becomes a single space, and a lone CR or LF also becomes a space: "a\r\nb" gives
        // "a b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

} // namespace batch
