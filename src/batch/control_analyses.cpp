/*
 * Provides the compute and write steps of the control-sample analyses, their cost figures and the
 * --help texts. Each compute step takes a CaseOutcome and the run's AnalysisSettings and fills
 * outcome.results from settings.controls->model, where task index 0 is X and 1 is Y.
 * ComputeCovariateTests is the step whose success sets `computed` and copies the estimates; the
 * Bayesian and verdict steps return at once while `computed` is false, so they have to run after
 * it. Each write step appends the stored numbers to a CSV row in the order of the matching
 * column-name array in control_analyses.h.
 */
#include "batch/control_analyses.h"

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/control_sample_input.h"

#include <limits>

namespace batch {

// The prediction for task 0 (X), from the patient's covariate values as ReadControlCase stored
// them. Those values stay zero when no covariate was asked for, and the help text then gives the
// control mean as the prediction.
void ComputePredictedX(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    // Only this result field is set. `computed` and `warning` are left as they are, so a row whose
    // tests are refused can still carry its prediction.
    outcome.results.covariate.x.predicted = settings.controls->model.Predicted(outcome.inputs.patient.covariates, 0);
}

void ComputePredictedY(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    outcome.results.covariate.y.predicted = settings.controls->model.Predicted(outcome.inputs.patient.covariates, 1);
}

// Writes whatever predicted value the outcome holds, with no check of `computed`.
void WritePredictedX(command::CsvFields& fields, const CaseOutcome& outcome)
{
    fields.Number(outcome.results.covariate.x.predicted);
}

void WritePredictedY(command::CsvFields& fields, const CaseOutcome& outcome)
{
    fields.Number(outcome.results.covariate.y.predicted);
}

// Replaces the whole CovariateCase with the model's result at settings.level. A problem other than
// None refuses the row: the warning's first line is "Errore di calcolo" and its second is the
// problem's text. `computed` is then left as ReadControlCase reset it (false), so the later
// Bayesian and verdict steps skip the row.
void ComputeCovariateTests(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    const PatientValues& in = outcome.inputs.patient;
    normative::CovariateCase& c = outcome.results.covariate;
    c = settings.controls->model.Test(in.covariates, in.x, in.y, settings.level);
    if (c.problem != normative::CaseProblem::None) {
        // The lines are joined by a single CR, as CaseOutcome.warning requires. A CR LF would make
        // two line breaks where one is meant.
        outcome.warning = "Errore di calcolo\r" + normative::CaseProblemText(c.problem);
        return;
    }
    // The X, Y and z_dcc figures are copied into the shared estimates only on success.
    // ComputeCovariateVerdict reads its deficits from here and not from the covariate case.
    outcome.results.estimates = {c.x.estimates, c.y.estimates, c.zDcc};
    outcome.computed = true;
}

namespace {

// Writes nine numbers in the same order as CovariateXColumns and CovariateYColumns: the z score
// with its limits, t, both p values, then the percentage below with its limits. Changing the order
// here or in those arrays shifts the values under the wrong headers.
void WriteTask(command::CsvFields& fields, const stats::TaskEstimates& task)
{
    for (const double value : {task.zCc, task.zCcLower, task.zCcUpper, task.t, task.pOneTailed, task.pTwoTailed,
                               task.percentBelow, task.percentBelowLower, task.percentBelowUpper})
        fields.Number(value);
}

} // namespace

void WriteCovariateX(command::CsvFields& fields, const CaseOutcome& outcome)
{
    WriteTask(fields, outcome.results.covariate.x.estimates);
}

void WriteCovariateY(command::CsvFields& fields, const CaseOutcome& outcome)
{
    WriteTask(fields, outcome.results.covariate.y.estimates);
}

void WriteCovariateZdcc(command::CsvFields& fields, const CaseOutcome& outcome)
{
    fields.Number(outcome.results.covariate.zDcc);
}

// Leaves the outcome as it is. The Y estimates and z_dcc that WriteCovariateY and
// WriteCovariateZdcc print are already filled by ComputeCovariateTests.
void ComputeNothing(CaseOutcome&, const AnalysisSettings&) {}

// Runs only on rows whose tests computed. A sample too small for the chosen prior gives a note,
// not a warning: the row keeps its numbers, and CaseOutcome's note makes it count as refused for
// the exit status. For example, 10 controls and 7 covariates give n - k = 3, which is enough with
// the standard prior but noted under the calibrated one.
void ComputeCovariateBayes(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const bool calibrated = settings.prior == stats::BayesPrior::Calibrated;
    const normative::CovariateCase& c = outcome.results.covariate;
    stats::BayesDifference& b = outcome.results.bayes;
    // Reset first, so that a row refused here never shows figures from the row before. The verdict
    // also sees a status that is not Computed.
    b = {};
    if (!normative::BayesianColumnsDefined(c.conditional.dfBase, calibrated)) {
        // These thresholds (3, or 4 with the calibrated prior) are repeated in
        // ControlsColumnsHelp. The two texts have to change together with BayesianColumnsDefined.
        outcome.note = calibrated ? "Test bayesiano non calcolato: con il prior calibrato servono almeno 4 "
                                    "controlli più delle covariate (n - k >= 4); con --prior standard bastano 3."
                                  : "Test bayesiano non calcolato: servono almeno 3 controlli più delle "
                                    "covariate (n - k >= 3).";
        return;
    }
    // The test on the conditional figures: the residual z scores, the
    // partial correlation, n - k and h.
    stats::BayesSample sample;
    sample.zX = c.x.estimates.zCc;
    sample.zY = c.y.estimates.zCc;
    sample.correlation = c.conditional.partialCorrelation;
    // dfBase is n - k, as checked just above.
    sample.dfBase = c.conditional.dfBase;
    // h takes the place that 1/n has in the test without covariates, as the help text states.
    sample.meanVariance = c.conditional.h;
    b = stats::ComputeBayesDifference(sample, settings.level, settings.prior);
    // Any status other than Computed turns into a note. The row stays computed, with b holding
    // what ComputeBayesDifference returned.
    if (b.status != stats::BayesStatus::Computed)
        outcome.note = BayesNotComputedNote(b.status);
}

// Each deficit p comes from the covariate tests' estimates, each with its own direction. The
// difference p is the Bayesian two-tailed p, which CovariateVerdictNeeds makes sure was computed
// first. When that test did not compute, a quiet NaN is passed in its place, so DecideVerdict
// never gets a number that does not belong to this row.
void ComputeCovariateVerdict(CaseOutcome& outcome, const AnalysisSettings& settings)
{
    if (!outcome.computed)
        return;
    const CaseResults& r = outcome.results;
    const rules::DeficitDirections& d = settings.directions;
    outcome.results.verdict = rules::DecideVerdict(rules::DeficitP(r.estimates.x, d.xHigherIsWorse),
                                                   rules::DeficitP(r.estimates.y, d.yHigherIsWorse),
                                                   r.bayes.status == stats::BayesStatus::Computed
                                                       ? r.bayes.pTwoTailed
                                                       : std::numeric_limits<double>::quiet_NaN(),
                                                   r.estimates.x.zCc, r.estimates.y.zCc, d, settings.alpha);
}

// A fixed cost of 1 whatever the figures, since the prediction is one model evaluation.
std::size_t PredictionCost(const stats::DiscrepancyInputs&) { return 1; }

// Each task's two interval limits, as the estimates' (about 250 units a
// task; bench/bench_normative.cpp).
std::size_t CovariateTestsCost(const stats::DiscrepancyInputs&) { return 600; }

// Each option name sits two spaces in, and its description is aligned fifteen columns in. New
// lines need the same layout to line up in --help.
const std::string_view ControlsOptionHelp =
    "  --controls CONTROLLI\n"
    "               il campione di controllo dal file CONTROLLI, punteggi grezzi\n"
    "               o dati riassuntivi (sotto); i casi sono allora pazienti, uno\n"
    "               per riga, le colonne nominate dalla prima riga\n"
    "  --task NOME  con --controls, un test del file dei controlli: il primo\n"
    "               --task e' X, un secondo Y\n"
    "  --covariate NOME\n"
    "               con --controls, una covariata (eta', anni di scolarita', ...):\n"
    "               il paziente e' confrontato con controlli degli stessi valori;\n"
    "               quante se ne vuole\n"
    "  --id-column NOME\n"
    "               con --controls, la colonna dei pazienti (per il nome\n"
    "               d'intestazione) copiata dopo line\n";

// The formulas and limits in this text (m = n - 1 - k, h, the n - k thresholds, --verdict implying
// --bayes) describe ComputeCovariateTests, ComputeCovariateBayes and ResolveControls. They have to
// be kept in step with that code.
const std::string_view ControlsColumnsHelp =
    "Con --controls CONTROLLI il campione di controllo viene da CONTROLLI, letto\n"
    "come l'ingresso (separatori, virgolette, codifiche; il separatore decimale di\n"
    "--decimal o del suo primo numero che ne ha uno). L'intestazione ne dice la\n"
    "forma, i nomi confrontati senza badare a maiuscole e minuscole:\n"
    "  grezzi     un'intestazione che nomina le variabili, poi una riga per\n"
    "             controllo (almeno 3): n e' il numero di righe; medie, DS (n - 1)\n"
    "             e correlazioni sono calcolate in precisione estesa con somme\n"
    "             compensate, in due passate: i double piu' vicini ai valori\n"
    "             esatti.\n"
    "  riassunto  l'intestazione variable,n,mean,sd,NOME1,...,NOMEp (in italiano\n"
    "             variabile,n,media,ds,...), poi una riga per variabile\n"
    "             nell'ordine dell'intestazione: il nome, n (lo stesso in ogni\n"
    "             riga), la media, la DS (> 0) e la sua riga della matrice di\n"
    "             correlazione (1 sulla diagonale, simmetrica, definita\n"
    "             positiva).\n"
    "Un file dei controlli con una cella vuota, un testo dove va un numero, un\n"
    "nome due volte, meno di tre controlli, o una matrice non simmetrica o non\n"
    "definita positiva e' rifiutato con un messaggio che ne nomina riga e campo\n"
    "(stato d'uscita 2). Il file dei pazienti ha un'intestazione; le colonne di\n"
    "ogni --task e --covariate devono esserci, in qualunque ordine e con\n"
    "maiuscole o minuscole; le altre colonne sono ignorate.\n"
    "Ogni riga d'uscita comincia con line (e la --id-column), x_predicted e\n"
    "y_predicted: i punteggi previsti dalle covariate, senza covariate le medie\n"
    "dei controlli. Con due test e nessuna covariata il resto e', bit per bit,\n"
    "l'esecuzione degli otto numeri sul riassunto dei controlli e i due punteggi\n"
    "del paziente: le colonne del foglio di lavoro, --estimates, --bayes,\n"
    "--verdict, --report. Con un test: x_predicted e le colonne x_ delle stime.\n"
    "Con covariate (k; A le somme dei quadrati e dei prodotti dei controlli sulle\n"
    "covariate C e i test T, c i valori del paziente) il test del deficit di ogni\n"
    "test confronta il paziente con controlli degli stessi valori:\n"
    "  x_predicted   media_T + A_TC A_CC^-1 (c - media_C)\n"
    "  x_z_cc        (punteggio - x_predicted) / s_T.C, s_T.C = sqrt(a_TT.C / m),\n"
    "                A_TT.C = A_TT - A_TC A_CC^-1 A_CT, m = n - 1 - k\n"
    "  x_t           x_z_cc / sqrt(1 + h), m gradi di liberta', con\n"
    "                h = 1/n + (c - media_C)' A_CC^-1 (c - media_C)\n"
    "e la sua p, la percentuale sotto e gli intervalli come con --estimates,\n"
    "l'intervallo di x_z_cc da x_z_cc / sqrt(h), una t non centrale con m gradi\n"
    "di liberta' (allo stesso modo y_). Il test bayesiano del deficit sulla\n"
    "regressione del test sulle covariate, con il prior del test su un solo test\n"
    "(piatto sui coefficienti, 1/sigma^2), da' la stessa p e gli stessi\n"
    "intervalli. z_dcc = (x_z_cc - y_z_cc) / sqrt(2 - 2 r), r la correlazione\n"
    "parziale dei test date le covariate. Le colonne, dopo x_predicted e\n"
    "y_predicted: le colonne x_ e y_ delle stime, z_dcc, le colonne bayes_ con\n"
    "--bayes, verdict con --verdict, error; non quelle del foglio di lavoro, il\n"
    "cui test non ha forma con covariate, e --report e' rifiutato. Con --bayes il\n"
    "test bayesiano della differenza usa i dati condizionati: i punteggi previsti\n"
    "per le medie, A_TT.C per S, n - k per n e h per 1/n (richiede quindi\n"
    "n - k >= 3, o >= 4 con il prior calibrato). Con covariate la differenza del\n"
    "verdetto si basa sul test bayesiano (bayes_p_two_tailed: non esiste un test\n"
    "frequentista della differenza con covariate), i deficit sui test qui sopra,\n"
    "e --verdict implica --bayes. Una riga e' rifiutata (la riga resta, error\n"
    "dice perche', stato d'uscita 1) quando un valore che le serve manca o non e'\n"
    "un numero, quando m < 1, o quando tra i controlli le covariate sono\n"
    "collineari (A_CC singolare). I numeri dei deficit sono accurati a circa\n"
    "1e-12 relativo, come le stime; quelli bayesiani come detto per --bayes.\n";

} // namespace batch
