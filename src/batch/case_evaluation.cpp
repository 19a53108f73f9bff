#include "batch/case_evaluation.h"

#include <array>
#include <cmath>
#include <utility>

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
    outcome.computed = false;
    outcome.warning.clear();
    outcome.note.clear();
    const std::size_t idIndex = idColumn_ > 0 ? static_cast<std::size_t>(idColumn_ - 1) : fields.size();
    outcome.id = idIndex < fields.size() ? fields[idIndex] : std::string();
    static const std::string noText;
    figures_.clear();
    for (std::size_t i = 0; i < fields.size() && figures_.size() < rules::EntryCaptions.size(); ++i)
        if (i != idIndex)
            figures_.push_back(&fields[i]);
    while (figures_.size() < rules::EntryCaptions.size())
        figures_.push_back(&noText);
    for (std::size_t i = 0; i < rules::EntryCaptions.size(); ++i)
        outcome.figures[i] = *figures_[i];

    const std::size_t columns = rules::EntryCaptions.size() + (idColumn_ > 0 ? 1 : 0);
    for (std::size_t i = columns; i < fields.size(); ++i) {
        if (!fields[i].empty()) {
            outcome.warning = "Errore di input\rLa riga ha " + text::FormatInteger(static_cast<long long>(fields.size()))
                              + " campi: un caso ne ha "
                              + (idColumn_ > 0 ? std::string("9, l'identificativo e 8 numeri.") : std::string("8."));
            return false;
        }
    }

    mark_.Observe(figures_);
    const auto& captions = Captions();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::string& entry = *figures_[i];
        if (!mark_.ToPoint(entry, pointText_, refusal_)) {
            outcome.warning = rules::RefusedEntryWarning(captions[i], entry, refusal_);
            return false;
        }
        const rules::EntryReading reading = rules::ReadEntryWithoutDialog(static_cast<int>(i) + 1, pointText_, outcome.inputs);
        if (reading.problem != stats::EntryProblem::None) {
            outcome.warning = rules::EntryReadingWarning(reading, entry, captions[i], separator_);
            return false;
        }
    }
    return true;
}

void ComputeCase(CaseOutcome& outcome)
{
    const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(outcome.inputs);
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
    for (const auto& [name, value] : results) {
        if (std::isfinite(value))
            continue;
        const char* shown = std::isnan(value) ? "indefinito" : value > 0 ? "infinito" : "-infinito";
        outcome.warning = std::string("Errore di calcolo\r(  ") + name + ":  " + shown
                          + "  )\rIl risultato non è un numero finito: i dati contengono valori troppo "
                            "grandi o deviazioni standard troppo piccole.";
        return;
    }
    outcome.result = r;
    outcome.computed = true;
}

void ComputeEstimates(CaseOutcome& outcome, double level)
{
    if (!outcome.computed)
        return;
    // The sample size is whole and below 2^31 by the entry checks.
    outcome.estimates = stats::EstimateCase(outcome.result.zX, outcome.result.zY, outcome.inputs.correlation,
                                     static_cast<int>(outcome.inputs.sampleSize), level);
}

void ComputeBayes(CaseOutcome& outcome, stats::BayesPrior prior, double level)
{
    if (!outcome.computed)
        return;
    outcome.bayes = stats::ComputeBayesDifference(outcome.result.zX, outcome.result.zY, outcome.inputs.correlation,
                                                  static_cast<long long>(outcome.inputs.sampleSize), level, prior);
    if (outcome.bayes.status == stats::BayesStatus::TooFewControls)
        outcome.note = "Test bayesiano non calcolato: il prior calibrato richiede almeno 4 soggetti di controllo "
                       "(con 3 la distribuzione a posteriori è impropria); con --prior standard bastano 3.";
    else if (outcome.bayes.status != stats::BayesStatus::Computed)
        outcome.note = "Test bayesiano non calcolato: dati fuori dal suo dominio.";
}

void ComputeVerdict(CaseOutcome& outcome, const rules::DeficitDirections& directions, double alpha)
{
    if (!outcome.computed)
        return;
    outcome.verdict = rules::DecideVerdict(rules::DeficitP(outcome.estimates.x, directions.xHigherIsWorse),
                                           rules::DeficitP(outcome.estimates.y, directions.yHigherIsWorse),
                                           outcome.result.pTwoTailed, outcome.result.zX, outcome.result.zY,
                                           directions, alpha);
}

std::string OneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

} // namespace batch
