#include "batch/analyses.h"

#include <cmath>
#include <optional>
#include <string>

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/control_analyses.h"
#include "command/ascii_case.h"
#include "command/command_io.h"
#include "command/decimal_mark.h"

namespace batch {
namespace {

// The worksheet's discrepancy test: computed by ComputeCase once the entry
// rules accepted the figures (batch/case_evaluation.h).

constexpr std::string_view TestColumns[] = {"z_x", "z_y", "t", "df", "p_two_tailed", "p_one_tailed",
                                            "percent_larger"};

void ComputeTest(CaseOutcome& outcome, const AnalysisSettings&) { ComputeCase(outcome); }

void WriteTest(command::CsvFields& fields, const CaseOutcome& outcome)
{
    const stats::DiscrepancyResult& r = outcome.results.test;
    fields.Number(r.zX);
    fields.Number(r.zY);
    fields.Number(r.t);
    fields.Whole(r.df);
    fields.Number(r.pTwoTailed);
    fields.Number(r.pOneTailed);
    fields.Number(r.percentLarger);
}

// Reading and output, plus the t distribution's series, one step per two
// degrees of freedom at about ten nanoseconds a step.
std::size_t TestCost(const stats::DiscrepancyInputs& in) { return static_cast<std::size_t>(in.sampleSize) / 200; }

// The estimates beside the test (estimates/estimates.h), from the z scores
// the test computed. An estimate that cannot be computed is NaN, written as
// an empty field (an interval limit whose noncentrality, near |z| sqrt(n),
// passes about 65,000, where Boost's series index overflows an int): the
// case itself stays computed, as the test accepted it.

constexpr std::string_view EstimatesSettings[] = {"--level"};
constexpr std::string_view EstimatesColumns[] = {
    "x_z_cc",       "x_z_cc_lower",   "x_z_cc_upper",   "x_t",
    "x_p_one_tailed", "x_p_two_tailed", "x_percent_below", "x_percent_below_lower",
    "x_percent_below_upper",
    "y_z_cc",       "y_z_cc_lower",   "y_z_cc_upper",   "y_t",
    "y_p_one_tailed", "y_p_two_tailed", "y_percent_below", "y_percent_below_lower",
    "y_percent_below_upper",
    "z_dcc"};
constexpr AnalysisId EstimatesNeeds[] = {AnalysisId::Test};

void ComputeEstimates(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const stats::DiscrepancyResult& r = outcome.results.test;
    // The sample size is whole and below 2^31 by the entry checks.
    outcome.results.estimates = stats::EstimateCase(r.zX, r.zY, outcome.inputs.summary.correlation,
                                                    static_cast<int>(outcome.inputs.summary.sampleSize),
                                                    settings.level);
}

void WriteEstimates(command::CsvFields& fields, const CaseOutcome& outcome)
{
    const stats::CaseEstimates& e = outcome.results.estimates;
    for (const stats::TaskEstimates* task : {&e.x, &e.y})
        for (const double value : {task->zCc, task->zCcLower, task->zCcUpper, task->t, task->pOneTailed,
                                   task->pTwoTailed, task->percentBelow, task->percentBelowLower,
                                   task->percentBelowUpper})
            fields.Number(value);
    fields.Number(e.zDcc);
}

// About 200 units a task for the search of the two limits, plus the
// noncentral t's series, which grows with the noncentrality |z| sqrt(n),
// about 2 units per unit of it (measured from n = 5 to 999,999; see
// bench/README.md).
std::size_t EstimatesCost(const stats::DiscrepancyInputs& in)
{
    const double rootN = std::sqrt(in.sampleSize);
    double cost = 0;
    for (const double z : {(in.patientScoreX - in.controlMeanX) / in.controlSdX,
                           (in.patientScoreY - in.controlMeanY) / in.controlSdY}) {
        const double noncentrality = std::fabs(z) * rootN;
        cost += 200 + 2 * (noncentrality < 1e5 ? noncentrality : 1e5);  // also when not a number
    }
    return static_cast<std::size_t>(cost);
}

// The Bayesian difference test (bayes/bayes_difference.h), from the z scores
// the test computed, with credible intervals at the level. When the prior
// cannot be used with this sample (the calibrated prior with three controls)
// the case keeps its other results and gets a note saying why.

constexpr std::string_view BayesSettings[] = {"--level", "--prior"};
constexpr std::string_view BayesColumns[] = {"bayes_p_one_tailed",  "bayes_p_two_tailed", "bayes_percent",
                                             "bayes_percent_lower", "bayes_percent_upper", "bayes_z_dcc_lower",
                                             "bayes_z_dcc_upper"};
constexpr AnalysisId BayesNeeds[] = {AnalysisId::Test};

// The Bayesian figures are accurate to 1e-6 (the p) and 1e-4 (the bounds),
// and the maths libraries of Linux and Windows differ in the last bit of the
// exponentials they are built from: written to ten significant digits, the
// same case gives the same text on both (barring a tie at the tenth digit).
constexpr int BayesDigits = 10;

void ComputeBayes(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const stats::DiscrepancyResult& r = outcome.results.test;
    stats::BayesDifference& b = outcome.results.bayes;
    b = stats::ComputeBayesDifference(r.zX, r.zY, outcome.inputs.summary.correlation,
                                      static_cast<long long>(outcome.inputs.summary.sampleSize), settings.level,
                                      settings.prior);
    if (b.status == stats::BayesStatus::TooFewControls)
        outcome.note = "Test bayesiano non calcolato: il prior calibrato richiede almeno 4 soggetti di controllo "
                       "(con 3 la distribuzione a posteriori \xC3\xA8 impropria); con --prior standard bastano 3.";
    else if (b.status != stats::BayesStatus::Computed)
        outcome.note = BayesNotComputedNote(b.status);
}

// All empty when it was not computed.
void WriteBayes(command::CsvFields& fields, const CaseOutcome& outcome)
{
    const stats::BayesDifference& b = outcome.results.bayes;
    if (b.status != stats::BayesStatus::Computed) {
        fields.Empty(std::size(BayesColumns));
        return;
    }
    for (const double value : {b.pOneTailed, b.pTwoTailed, b.percent, b.percentLower, b.percentUpper, b.zDccLower,
                               b.zDccUpper})
        fields.Significant(value, BayesDigits);
}

// A few milliseconds (see bench/README.md): such a case is a hand-over of
// its own.
std::size_t BayesCost(const stats::DiscrepancyInputs&) { return 4000; }

// Its blocks in flight per worker. A block is then one case, a few hundred
// bytes of output, whose time varies twentyfold from case to case (a few
// milliseconds to some tens): the other workers go on past a slow case at
// the head only with a window of a few dozen cases each.
constexpr int BayesWindow = 32;

// The verdict (verdict/verdict.h): the deficit tests from the estimates (the
// modified t-test), the difference from the test's two-tailed p, at alpha.
// None when a p it needs could not be computed.

constexpr std::string_view VerdictSettings[] = {"--alpha", "--higher-worse"};
constexpr std::string_view VerdictColumns[] = {"verdict"};
constexpr AnalysisId VerdictNeeds[] = {AnalysisId::Test, AnalysisId::Estimates};

void ComputeVerdict(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const CaseResults& r = outcome.results;
    const rules::DeficitDirections& d = settings.directions;
    outcome.results.verdict = rules::DecideVerdict(rules::DeficitP(r.estimates.x, d.xHigherIsWorse),
                                                   rules::DeficitP(r.estimates.y, d.yHigherIsWorse),
                                                   r.test.pTwoTailed, r.test.zX, r.test.zY, d, settings.alpha);
}

void WriteVerdict(command::CsvFields& fields, const CaseOutcome& outcome)
{
    if (outcome.results.verdict)
        fields.Text(rules::VerdictText(*outcome.results.verdict));
    else
        fields.Empty();
}

std::size_t NoCost(const stats::DiscrepancyInputs&) { return 0; }

// The options that set the analyses: the intervals' level (the estimates,
// the Bayesian test), the prior, the verdict's alpha and directions.

// A number strictly between 0 and 1, with the point or the comma, read
// whatever the locale (`example` shows one in the message).
std::string ReadFraction(std::string_view option, std::string_view text, const char* example, double& value)
{
    const std::optional<double> read = command::ReadOptionNumber(text);
    if (!read || !(*read > 0 && *read < 1))
        return "valore di " + std::string(option) + " non valido " + command::Quoted(text)
               + ": un numero strettamente compreso tra 0 e 1, come " + example + " (vedi --help)";
    value = *read;
    return {};
}

std::string ReadLevel(std::string_view text, AnalysisSettings& s)
{
    return ReadFraction("--level", text, "0.95", s.level);
}

std::string ReadAlpha(std::string_view text, AnalysisSettings& s)
{
    return ReadFraction("--alpha", text, "0.05", s.alpha);
}

// calibrated or standard, in either case.
std::string ReadPrior(std::string_view text, AnalysisSettings& s)
{
    const std::string prior = command::AsciiLower(text);
    if (prior == "calibrated")
        s.prior = stats::BayesPrior::Calibrated;
    else if (prior == "standard")
        s.prior = stats::BayesPrior::Standard;
    else
        return "valore di --prior non valido " + command::Quoted(text) + ": calibrated o standard (vedi --help)";
    return {};
}

// X, Y or XY, in either case.
std::string ReadHigherWorse(std::string_view text, AnalysisSettings& s)
{
    const std::string tasks = command::AsciiLower(text);
    if (tasks != "x" && tasks != "y" && tasks != "xy" && tasks != "yx")
        return "valore di --higher-worse non valido " + command::Quoted(text) + ": X, Y o XY (vedi --help)";
    s.directions.xHigherIsWorse = tasks.find('x') != std::string::npos;
    s.directions.yHigherIsWorse = tasks.find('y') != std::string::npos;
    return {};
}

const SettingOption Settings[] = {
    {"--prior",
     "  --prior P    il prior del test bayesiano: calibrated (predefinito; almeno 4\n"
     "               controlli) o standard; solo con --bayes\n",
     ReadPrior},
    {"--level",
     "  --level L    il livello degli intervalli, un numero strettamente compreso\n"
     "               tra 0 e 1 (predefinito 0.95); solo con --estimates o --bayes\n",
     ReadLevel},
    {"--alpha",
     "  --alpha A    il livello di significativita' del verdetto, un numero\n"
     "               strettamente compreso tra 0 e 1 (predefinito 0.05); solo con\n"
     "               --verdict\n",
     ReadAlpha},
    {"--higher-worse",
     "  --higher-worse T\n"
     "               per il verdetto, i punteggi piu' alti sono i peggiori al test\n"
     "               X, Y o entrambi (XY): test che contano errori o tempi (in modo\n"
     "               predefinito i peggiori sono i piu' bassi); solo con --verdict\n",
     ReadHigherWorse},
};

const Analysis Table[] = {
    {AnalysisId::PredictedX, {}, ControlsOptionHelp, {}, PredictedXColumns, {}, {}, true, ComputePredictedX,
     WritePredictedX, PredictionCost, 2},
    {AnalysisId::PredictedY, {}, {}, {}, PredictedYColumns, {}, {}, true, ComputePredictedY, WritePredictedY,
     PredictionCost, 2},
    {AnalysisId::Test, {}, {}, {}, TestColumns, {}, {}, true, ComputeTest, WriteTest, TestCost, 2},
    {AnalysisId::Estimates, "--estimates",
     "  --estimates  aggiunge al CSV, tra percent_larger ed error, quanto ogni test\n"
     "               da solo si discosta dai controlli, con le stime intervallari\n"
     "               (sotto); non con --report\n",
     EstimatesSettings, EstimatesColumns,
     "Le colonne delle stime per il test X (quelle y_: lo stesso per il test Y), con\n"
     "n la numerosita' del campione, r la correlazione e intervalli al livello L:\n"
     "  x_z_cc                 grandezza dell'effetto: (punteggio - media) / DS\n"
     "  x_z_cc_lower           limite inferiore della stima intervallare di x_z_cc\n"
     "  x_z_cc_upper           limite superiore della stima intervallare di x_z_cc\n"
     "  x_t                    t modificato: x_z_cc / sqrt((n + 1) / n), n - 1 gdl\n"
     "  x_p_one_tailed         p di x_t nella direzione in cui il caso si discosta\n"
     "  x_p_two_tailed         p a due code di x_t, il doppio di x_p_one_tailed\n"
     "  x_percent_below        percentuale dei controlli sotto il caso: 100 P(T<=x_t)\n"
     "  x_percent_below_lower  limite inferiore della stima intervallare della\n"
     "                         percentuale\n"
     "  x_percent_below_upper  limite superiore della stima intervallare della\n"
     "                         percentuale\n"
     "  z_dcc                  grandezza dell'effetto di X - Y:\n"
     "                         (x_z_cc - y_z_cc) / sqrt(2 - 2r)\n"
     "Gli intervalli vengono dalla distribuzione t non centrale con n - 1 gradi di\n"
     "liberta'; i limiti della percentuale sono quelli di z_cc attraverso la\n"
     "distribuzione normale. Le stime sono scritte come gli altri numeri e sono\n"
     "accurate a circa 1e-12 relativo.\n"
     "Anche queste sono vuote per un caso rifiutato. Un limite che non si puo'\n"
     "calcolare (la sua non centralita', vicina a |z| sqrt(n), oltre circa 65.000:\n"
     "|z| oltre 65 con n = 999.999) resta vuoto, e le altre colonne del caso sono\n"
     "scritte lo stesso.\n",
     EstimatesNeeds, false, ComputeEstimates, WriteEstimates, EstimatesCost, 2},
    {AnalysisId::Bayes, "--bayes",
     "  --bayes      aggiunge le colonne del test bayesiano della differenza (sotto)\n"
     "               dopo quelle delle stime; non con --report\n",
     BayesSettings, BayesColumns,
     "Le colonne del test bayesiano della differenza (--bayes), per la differenza\n"
     "z* = ((X - mu_x) / sigma_x - (Y - mu_y) / sigma_y) / sqrt(2 - 2 rho) dei\n"
     "punteggi del caso sotto i valori di popolazione dei controlli, e con p-hat di\n"
     "un valore di popolazione la quota di controlli con una differenza piu'\n"
     "estrema (Phi(z*) quando z_x - z_y del campione e' negativo, 1 - Phi(z*)\n"
     "altrimenti):\n"
     "  bayes_p_one_tailed     la media a posteriori di p-hat\n"
     "  bayes_p_two_tailed     min(1, il suo doppio)\n"
     "  bayes_percent          100 bayes_p_one_tailed: la percentuale di controlli\n"
     "                         che ci si aspetta mostri una differenza piu' estrema\n"
     "  bayes_percent_lower    il suo intervallo di credibilita': i quantili a\n"
     "  bayes_percent_upper    posteriori (1 - L)/2 e (1 + L)/2 di 100 p-hat\n"
     "  bayes_z_dcc_lower      gli stessi quantili di z*: l'intervallo di\n"
     "  bayes_z_dcc_upper      credibilita' della grandezza dell'effetto z_dcc\n"
     "A posteriori: mu | Sigma ~ N(medie del campione, Sigma / n); per Sigma, con S\n"
     "la matrice di covarianza del campione per n - 1, il prior standard da' una\n"
     "Wishart inversa(S, n), il prior calibrato una Wishart inversa((n - 2) S /\n"
     "(n - 1), n - 2) pesata per sqrt(1 - rho^2), i cui intervalli hanno la\n"
     "copertura nominale. Calcolato esattamente, senza simulazione: dato Sigma, z*\n"
     "e' normale e la sua media e' il prodotto di una variabile chi e di una\n"
     "funzione del rapporto tra le due DS, cosi' che la p e' un integrale in una\n"
     "sola variabile della t di Student e gli intervalli un integrale in due, su\n"
     "griglie fitte dove serve e quantili con il metodo di Halley; la stessa\n"
     "uscita a ogni esecuzione. Accuratezza, in ogni caso calcolato (con o senza\n"
     "covariate, qualunque numero di controlli e |r| < 1): la p entro 1e-6, i\n"
     "limiti entro 1e-4 nelle loro unita' (in z, e in punti percentuali per quelli\n"
     "della percentuale); un caso con punteggi a cento o piu' DS dai controlli\n"
     "puo' non essere calcolato (error dice perche'). Il\n"
     "prior calibrato richiede almeno 4 controlli: con 3 le colonne bayesiane\n"
     "restano vuote, error dice perche' e il caso conta come rifiutato. Per un\n"
     "deficit a un solo test il test bayesiano da' la stessa p del t-test\n"
     "modificato e gli stessi intervalli di --estimates (x_p_one_tailed,\n"
     "x_z_cc_lower, ...), quindi non ha colonne proprie. I numeri bayesiani sono\n"
     "scritti con dieci cifre significative, oltre la loro accuratezza, perche' si\n"
     "leggano uguali su ogni sistema.\n",
     BayesNeeds, false, ComputeBayes, WriteBayes, BayesCost, BayesWindow},
    {AnalysisId::Verdict, "--verdict",
     "  --verdict    aggiunge una colonna verdict che dice che cosa sostengono\n"
     "               insieme i test del deficit e il test della differenza (sotto;\n"
     "               calcola anche le stime, da cui vengono i test del deficit);\n"
     "               non con --report\n",
     VerdictSettings, VerdictColumns,
     "Il verdetto (--verdict) al livello A: c'e' un deficit a un test quando la p a\n"
     "una coda del test del deficit (il t-test modificato, nella direzione del\n"
     "deficit) e' al massimo A; la differenza e' significativa quando p_two_tailed\n"
     "del test della discrepanza e' al massimo A. Deficit X, deficit Y, differenza:\n"
     "  si' no  si'  dissociazione classica: deficit a X, Y nella norma\n"
     "  no  si' si'  dissociazione classica: deficit a Y, X nella norma\n"
     "  si' si' si'  dissociazione forte: deficit a X e Y, X peggiore\n"
     "               (o Y peggiore: il test il cui punteggio sta piu' lontano dalla\n"
     "               parte del deficit)\n"
     "  si' si' no   deficit a X e Y, differenza non significativa\n"
     "  si' no  no   deficit a X (differenza non significativa)\n"
     "  no  si' no   deficit a Y (differenza non significativa)\n"
     "  no  no  si'  nessun deficit (differenza significativa)\n"
     "  no  no  no   nessun deficit\n",
     VerdictNeeds, false, ComputeVerdict, WriteVerdict, NoCost, 2},
    // A control sample's, with covariates or one task (batch/control_analyses.h).
    {AnalysisId::CovariateX, {}, {}, CovariateSettings, CovariateXColumns, ControlsColumnsHelp, {}, false,
     ComputeCovariateTests, WriteCovariateX, CovariateTestsCost, 2},
    {AnalysisId::CovariateY, {}, {}, {}, CovariateYColumns, {}, CovariateNeeds, false, ComputeNothing,
     WriteCovariateY, NoCost, 2},
    {AnalysisId::CovariateZdcc, {}, {}, {}, CovariateZdccColumns, {}, CovariateNeeds, false, ComputeNothing,
     WriteCovariateZdcc, NoCost, 2},
    {AnalysisId::CovariateBayes, {}, {}, BayesSettings, BayesColumns, {}, CovariateNeeds, false, ComputeCovariateBayes,
     WriteBayes, BayesCost, 32},
    {AnalysisId::CovariateVerdict, {}, {}, VerdictSettings, VerdictColumns, {}, CovariateVerdictNeeds, false,
     ComputeCovariateVerdict, WriteVerdict, NoCost, 2},
};

static_assert(std::size(Table) == AnalysisCount);

} // namespace

std::span<const Analysis> Analyses() { return Table; }

std::span<const SettingOption> SettingOptions() { return Settings; }

const Analysis& AnalysisOf(AnalysisId id) { return Table[static_cast<std::size_t>(id)]; }

AnalysisSet WithNeeds(AnalysisSet asked)
{
    // The table lists an analysis after those it needs: one pass from the
    // last entry back reaches every need of a need.
    for (std::size_t i = AnalysisCount; i-- > 0;)
        if (asked.Has(Table[i].id))
            for (const AnalysisId need : Table[i].needs)
                asked.Add(need);
    return asked;
}

std::string BayesNotComputedNote(stats::BayesStatus status)
{
    if (status == stats::BayesStatus::BeyondRange)
        return "Test bayesiano non calcolato: i punteggi sono troppo lontani da quelli dei controlli (dell'ordine "
               "di cento deviazioni standard o pi\xC3\xB9) perch\xC3\xA9 il calcolo resti entro la sua accuratezza.";
    return "Test bayesiano non calcolato: dati fuori dal suo dominio.";
}

void ComputeAnalyses(CaseOutcome& outcome, AnalysisSet analyses, const AnalysisSettings& settings)
{
    for (const Analysis& analysis : Table)
        if (analyses.Has(analysis.id))
            analysis.compute(outcome, settings);
}

} // namespace batch
