/*
 * Turns the single-case window's typed fields into shown strings by running the batch command's
 * per-case steps (EvaluateCase or EvaluateControlCase) and wording their results in Italian.
 * ComputeSingleCase first collects per-field refusals from ReadFigure or ReadPatientField, checks
 * the level and alpha, and picks which figure texts to pass on. It then fills the task tests, the
 * difference tests, the verdict, the numbers for the pictures and the report. It stops early with
 * refusal set when level or alpha is refused, the control file is refused or the case is not
 * computed.
 */
#include "analysis/single_case_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "analysis/batch_case.h"
#include "analysis/shown_numbers.h"
#include "analysis/single_case_report.h"

namespace analysis {
namespace {

// A level or alpha as typed: digits with a point or a comma, spaces around
// allowed; nothing when it is no such number.
std::optional<double> ReadOptionNumber(const std::string& text)
{
    // Only spaces are trimmed, not tabs; an empty or all-space text gives nothing.
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return std::nullopt;
    std::string point = text.substr(begin, end - begin + 1);
    // Commas become points first, so "2,5" and "2.5" read alike; the character check then refuses
    // signs, exponents, "inf" and "nan", which from_chars would accept.
    for (char& c : point)
        if (c == ',')
            c = '.';
    for (char c : point)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(point.data(), point.data() + point.size(), value);
    // A text with two points, such as "1.2.3", parses as "1.2" and leaves ptr short of the end, so
    // it is refused.
    if (ec != std::errc() || ptr != point.data() + point.size())
        return std::nullopt;
    return value;
}

TaskShown ShowTask(const std::string& name, const stats::TaskEstimates& task, long long df, bool higherIsWorse,
                   char separator)
{
    TaskShown shown;
    shown.name = name;
    shown.t = ShowStatistic(task.t, separator);
    shown.df = ShowInteger(df);
    shown.p = ShowP(rules::DeficitP(task, higherIsWorse), separator);
    shown.pCaption = higherIsWorse ? "p unilaterale (verso punteggi più alti)"
                                   : "p unilaterale (verso punteggi più bassi)";
    // The controls expected to do worse than the case: below it when lower
    // is worse, above it when higher is.
    double percent = task.percentBelow, lower = task.percentBelowLower, upper = task.percentBelowUpper;
    // Turning to the upper tail also swaps the interval's ends: percentBelow 10 in [4, 19] with
    // higher worse shows 90 in [81, 96].
    if (higherIsWorse) {
        percent = 100 - task.percentBelow;
        lower = 100 - task.percentBelowUpper;
        upper = 100 - task.percentBelowLower;
    }
    shown.percent = ShowPercent(percent, separator) + " %";
    shown.percentCaption = higherIsWorse ? "Controlli con punteggio più alto" : "Controlli con punteggio più basso";
    shown.percentInterval = ShowRange(ShowPercent(lower, separator), ShowPercent(upper, separator)) + " %";
    shown.zCc = ShowStatistic(task.zCc, separator);
    shown.zCcInterval = ShowRange(ShowStatistic(task.zCcLower, separator), ShowStatistic(task.zCcUpper, separator));
    // A non-finite or zero z has no side, so it is worded as lying at the mean.
    if (!std::isfinite(task.zCc) || task.zCc == 0)
        shown.position = "il punteggio è pari alla media dei controlli";
    else {
        const bool below = task.zCc < 0;
        // The side is the deficit's when below differs from higherIsWorse: below with lower worse,
        // or above with higher worse.
        const bool worse = below != higherIsWorse;
        shown.position = std::string(below ? "punteggio sotto la media dei controlli" : "punteggio sopra la media dei controlli")
                         + (worse ? " (nella direzione del deficit)" : " (nella direzione opposta al deficit)");
    }
    return shown;
}

std::string VerdictWords(rules::Verdict verdict, const std::string& x, const std::string& y)
{
    // Each listed enumerator returns; the final empty string is reached only for a value outside
    // them.
    switch (verdict) {
    case rules::Verdict::ClassicalX:
        return "Dissociazione classica: deficit a " + x + ", " + y + " nella norma, differenza significativa.";
    case rules::Verdict::ClassicalY:
        return "Dissociazione classica: deficit a " + y + ", " + x + " nella norma, differenza significativa.";
    case rules::Verdict::StrongXWorse:
        return "Dissociazione forte: deficit a " + x + " e a " + y + ", significativamente peggiore a " + x + ".";
    case rules::Verdict::StrongYWorse:
        return "Dissociazione forte: deficit a " + x + " e a " + y + ", significativamente peggiore a " + y + ".";
    case rules::Verdict::BothNoDifference:
        return "Deficit a " + x + " e a " + y + ", differenza non significativa: nessuna dissociazione.";
    case rules::Verdict::DeficitXOnly:
        return "Deficit a " + x + ", " + y + " nella norma, ma differenza non significativa: nessuna dissociazione.";
    case rules::Verdict::DeficitYOnly:
        return "Deficit a " + y + ", " + x + " nella norma, ma differenza non significativa: nessuna dissociazione.";
    case rules::Verdict::DifferenceOnly:
        return "Nessun deficit, ma differenza significativa tra " + x + " e " + y + ".";
    case rules::Verdict::None:
        return "Nessun deficit e nessuna differenza significativa.";
    }
    return {};
}

} // namespace

ControlFileShown ReadControlFileShown(const std::string& bytes, const std::string& name)
{
    const ControlVariables read = ReadControlVariables(bytes, name);
    ControlFileShown shown;
    shown.refusal = read.refusal;
    // A refused file returns only its refusal; names stay empty, so ControlFiguresShown then gives
    // empty texts for any index.
    if (!read.refusal.empty())
        return shown;
    shown.names = read.names;
    shown.means = read.means;
    shown.sds = read.sds;
    shown.correlations = read.correlations;
    shown.sampleSize = read.sampleSize;
    // A raw file of 12 controls and 4 variables gives "File di dati grezzi: 12 controlli, 4
    // variabili."; a single variable takes the singular.
    shown.description = std::string(read.summary ? "File di dati riassuntivi: " : "File di dati grezzi: ")
                        + ShowInteger(read.sampleSize) + " controlli, " + ShowInteger(static_cast<long long>(read.names.size()))
                        + (read.names.size() == 1 ? " variabile." : " variabili.");
    return shown;
}

std::array<std::string, 6> ControlFiguresShown(const ControlFileShown& file, std::size_t x, std::size_t y,
                                               char separator)
{
    std::array<std::string, 6> texts;
    const std::size_t p = file.names.size();
    // Both indices are checked against names; correlations is read as a p-by-p matrix stored by
    // row, so the pair (x, y) sits at x * p + y.
    if (x >= p || y >= p)
        return texts;
    texts = {ShowFigure(file.means[x], separator), ShowFigure(file.sds[x], separator),
             ShowFigure(file.means[y], separator), ShowFigure(file.sds[y], separator),
             ShowFigure(file.correlations[x * p + y], separator), ShowInteger(file.sampleSize)};
    return texts;
}

std::string CovariatePhrase(const std::vector<std::string>& names)
{
    // "Pari" agrees with any name, in either gender and number.
    std::string phrase = "di pari ";
    // No separator before the first name, " e " before the last, ", " between the others: "età",
    // "scolarità", "sesso" give "di pari età, scolarità e sesso". An empty list leaves "di pari ".
    for (std::size_t i = 0; i < names.size(); ++i)
        phrase += (i == 0 ? "" : i + 1 == names.size() ? " e " : ", ") + names[i];
    return phrase;
}

std::string FieldMessage(const std::string& warning)
{
    std::string out;
    std::size_t start = 0;
    // The loop also runs with start equal to size, so a warning ending in CR still examines an
    // empty last piece, and an empty warning yields an empty message.
    while (start <= warning.size()) {
        std::size_t end = warning.find('\r', start);
        if (end == std::string::npos)
            end = warning.size();
        std::string line = warning.substr(start, end - start);
        // Empty lines, the "Errore di input" heading and lines starting with "(  " are dropped;
        // the rest are joined by single spaces.
        const bool skipped = line.empty() || line == "Errore di input" || line.rfind("(  ", 0) == 0;
        if (!skipped)
            out += (out.empty() ? "" : " ") + line;
        // Steps past the CR; after the last piece start exceeds size and the loop ends.
        start = end + 1;
    }
    return out;
}

SingleCaseResult ComputeSingleCase(const SingleCaseInputs& inputs, char separator)
{
    SingleCaseResult result;
    // Unnamed tasks take their variables' names from a control file.
    const bool fileNames = inputs.controls.used;
    // A typed name wins, then the control file's task variable, then the letter; fileNames and
    // controls below are the same flag.
    result.nameX = !inputs.nameX.empty() ? inputs.nameX : fileNames ? inputs.controls.taskX : "X";
    result.nameY = !inputs.nameY.empty() ? inputs.nameY : fileNames ? inputs.controls.taskY : "Y";

    const bool controls = inputs.controls.used;
    const bool covariates = controls && !inputs.controls.covariates.empty();
    result.controls = controls;
    result.covariates = covariates;

    // The figures go to the batch command's steps as typed when they share
    // one decimal mark, as a file's would, so its refusals quote them as
    // typed; a point in one field and a comma in another, which the window
    // accepts, go with the point. With a control file only the scores are
    // typed (and read by the entry rules only without covariates).
    std::array<std::string, 8> pointTexts;
    bool point = false, comma = false;
    // With a control file the loop starts at ScoreX, so the six control figures are neither
    // checked nor scanned for a decimal mark; only the two scores reach EvaluateControlCase.
    for (int i = controls ? ScoreX : 0; i < 8; ++i) {
        const std::string& text = inputs.figures[static_cast<std::size_t>(i)];
        FigureReading reading = ReadFigure(i, text, separator);
        // With covariates the two score fields are refused by ReadPatientField below instead, so
        // ReadFigure's warnings are not shown.
        if (!reading.warning.empty() && !covariates)
            result.fieldErrors[static_cast<std::size_t>(i)] = FieldMessage(reading.warning);
        // When ReadFigure gives no point form, the text as typed is kept.
        pointTexts[static_cast<std::size_t>(i)] = reading.pointText.empty() ? text : reading.pointText;
        point = point || text.find('.') != std::string::npos;
        comma = comma || text.find(',') != std::string::npos;
    }
    // With covariates the scores and the covariates' values are read as the
    // batch command reads a patient's row: each refusal beside its field.
    if (covariates) {
        const ControlFileInputs& c = inputs.controls;
        // Each score is read against its task variable, as a patient's row is; an empty message
        // means the field is fine.
        for (const auto& [field, task] : {std::pair{ScoreX, &c.taskX}, std::pair{ScoreY, &c.taskY}})
            result.fieldErrors[field] = FieldMessage(ReadPatientField(inputs.figures[field], *task));
        result.covariateErrors.resize(c.covariates.size());
        // A covariate without a typed value is read from an empty text rather than skipped.
        for (std::size_t k = 0; k < c.covariates.size(); ++k)
            result.covariateErrors[k] =
                FieldMessage(ReadPatientField(k < c.covariateValues.size() ? c.covariateValues[k] : std::string(),
                                              c.covariates[k]));
    }
    std::vector<std::string> covariateValues = inputs.controls.covariateValues;
    for (const std::string& text : covariateValues) {
        point = point || text.find('.') != std::string::npos;
        comma = comma || text.find(',') != std::string::npos;
    }
    // Only mixed marks turn commas into points, in the covariate values here and in the figures
    // through ReadFigure's point texts; with one mark throughout, every text goes on as typed.
    if (point && comma)
        for (std::string& text : covariateValues)
            std::replace(text.begin(), text.end(), ',', '.');
    const std::array<std::string, 8>& figures = point && comma ? pointTexts : inputs.figures;

    CaseOptions options;
    // Empty fields take the defaults 95 and 0.05; a refused field leaves the option as CaseOptions
    // sets it.
    const std::optional<double> level = ReadOptionNumber(inputs.level.empty() ? "95" : inputs.level);
    if (!level || !(*level > 0 && *level < 100))
        result.fieldErrors[Level] = "Il livello degli intervalli deve essere una percentuale tra 0 e 100, esclusi.";
    else
        options.level = *level / 100;
    const std::optional<double> alpha = ReadOptionNumber(inputs.alpha.empty() ? "0.05" : inputs.alpha);
    if (!alpha || !(*alpha > 0 && *alpha < 1))
        result.fieldErrors[Alpha] = "Alfa deve essere un numero tra 0 e 1, esclusi.";
    else
        options.alpha = *alpha;
    options.prior = inputs.standardPrior ? stats::BayesPrior::Standard : stats::BayesPrior::Calibrated;
    options.directions = {inputs.xHigherIsWorse, inputs.yHigherIsWorse};
    // Trailing zeros go: level 0.95 shows "95", alpha 0.05 shows "0,05" with a comma separator.
    result.levelShown = ShowTrimmed(options.level * 100, 2, separator);
    result.alphaShown = ShowTrimmed(options.alpha, 6, separator);

    // Only level and alpha stop the computation here; the figures' own refusal comes back from the
    // evaluation step through values.
    if (!result.fieldErrors[Level].empty() || !result.fieldErrors[Alpha].empty()) {
        result.refusal = "Correggere i campi segnalati.";
        return result;
    }

    CaseValues values;
    if (controls) {
        ControlChoice choice{inputs.controls.bytes, inputs.controls.name, inputs.controls.taskX,
                             inputs.controls.taskY, inputs.controls.covariates, covariateValues};
        values = EvaluateControlCase(choice, figures[ScoreX], figures[ScoreY], separator, options);
        // A refused control file fills both controlRefusal, shown beside its button, and the
        // one-line refusal.
        if (!values.controlRefusal.empty()) {
            result.controlRefusal = values.controlRefusal;
            result.refusal = "File dei controlli non utilizzabile: " + values.controlRefusal;
            return result;
        }
        // The sample size is shown as an integer, the five other figures as figures typed back.
        for (std::size_t i = 0; i < 6; ++i)
            result.controlFigures[i] = i == SampleSize ? ShowInteger(static_cast<long long>(values.controlFigures[i]))
                                                       : ShowFigure(values.controlFigures[i], separator);
    } else {
        values = EvaluateCase(figures, separator, options);
    }
    result.csv = values.csv;
    if (!values.computed) {
        result.refusal = values.refusal;
        return result;
    }
    result.computed = true;
    // With covariates the tasks' tests are against the predicted scores,
    // with their own degrees of freedom; the standardized scores are their
    // effect sizes.
    const long long df = covariates ? values.covariate.df : values.result.df;
    // Without covariates the z scores come from the difference result; with covariates from each
    // task's zCc against its predicted score.
    const double zX = covariates ? values.estimates.x.zCc : values.result.zX;
    const double zY = covariates ? values.estimates.y.zCc : values.result.zY;
    result.x = ShowTask(result.nameX, values.estimates.x, df, inputs.xHigherIsWorse, separator);
    result.y = ShowTask(result.nameY, values.estimates.y, df, inputs.yHigherIsWorse, separator);
    // Only the first occurrence in each position text is replaced, so the wording refers to the
    // score the covariates predict.
    if (covariates)
        for (TaskShown* task : {&result.x, &result.y})
            if (const std::size_t at = task->position.find("la media dei controlli"); at != std::string::npos)
                task->position.replace(at, std::string("la media dei controlli").size(),
                                       "il punteggio atteso dalle covariate");
    if (controls) {
        // Without covariates the predicted score is simply the control mean from the file.
        const double predictedX = covariates ? values.covariate.x.predicted : values.controlFigures[MeanX];
        const double predictedY = covariates ? values.covariate.y.predicted : values.controlFigures[MeanY];
        result.predictedX = ShowFigure(predictedX, separator);
        result.predictedY = ShowFigure(predictedY, separator);
    }

    DifferenceShown& d = result.difference;
    // The standardized-difference test is shown only without covariates; with them its four fields
    // stay empty and basis explains what the verdict's difference rests on.
    if (!covariates) {
        d.t = ShowStatistic(values.result.t, separator);
        d.df = ShowInteger(df);
        d.pTwoTailed = ShowP(values.result.pTwoTailed, separator);
        d.percentLarger = ShowPercent(values.result.percentLarger, separator) + " %";
    } else {
        result.covariatePhrase = CovariatePhrase(inputs.controls.covariates);
        result.basis = "Con covariate il test della differenza standardizzata non ha una forma applicabile: "
                       "la differenza tra i due test, anche nella conclusione, si basa sul test bayesiano con "
                       "covariate.";
    }
    d.zDcc = ShowStatistic(values.estimates.zDcc, separator);
    // How far each score lies on its deficit side: the larger is the worse.
    const double badX = inputs.xHigherIsWorse ? zX : -zX;
    const double badY = inputs.yHigherIsWorse ? zY : -zY;
    d.weaker = badX == badY ? "prestazione uguale nei due test (in punti z)"
                            : "prestazione peggiore a " + (badX > badY ? result.nameX : result.nameY)
                                  + " (in punti z, nella direzione del deficit)";
    d.weakerName = badX == badY ? "nessuno (punti z uguali)" : badX > badY ? result.nameX : result.nameY;
    d.priorName = inputs.standardPrior ? "standard" : "calibrato";
    // A non-empty note means the Bayesian test was not computed, so all its shown values become
    // NotComputed.
    if (!values.note.empty()) {
        // The command's note names its option; the window has a field.
        d.bayesNote = values.note;
        // Only the first occurrence of the command-line wording is swapped for the window's.
        const std::string option = "con --prior standard";
        if (const std::size_t at = d.bayesNote.find(option); at != std::string::npos)
            d.bayesNote.replace(at, option.size(), "con il prior standard");
        d.bayesP = d.bayesPercent = d.bayesPercentInterval = d.bayesZDccInterval = NotComputed;
    } else {
        d.bayesP = ShowP(values.bayes.pTwoTailed, separator);
        d.bayesPercent = ShowPercent(values.bayes.percent, separator) + " %";
        d.bayesPercentInterval = ShowRange(ShowPercent(values.bayes.percentLower, separator),
                                           ShowPercent(values.bayes.percentUpper, separator)) + " %";
        d.bayesZDccInterval = ShowRange(ShowStatistic(values.bayes.zDccLower, separator),
                                        ShowStatistic(values.bayes.zDccUpper, separator));
    }
    // When a needed p is missing no verdict comes back, and a fixed sentence takes its place.
    result.verdict = values.verdict ? VerdictWords(*values.verdict, result.nameX, result.nameY)
                                    : std::string("Conclusione non disponibile: una p necessaria non è calcolabile.");

    SingleCaseNumbers& n = result.numbers;
    if (!covariates) {
        const stats::DiscrepancyInputs& in = values.inputs;
        n.meanX = in.controlMeanX;
        n.sdX = in.controlSdX;
        n.meanY = in.controlMeanY;
        n.sdY = in.controlSdY;
        n.correlation = in.correlation;
        n.sampleSize = static_cast<long long>(in.sampleSize);
        n.scoreX = in.patientScoreX;
        n.scoreY = in.patientScoreY;
        // n controls give df = n - 1 and h = 1/n: 20 controls give df 19 and h 0.05.
        n.df = n.sampleSize - 1;
        n.h = 1.0 / static_cast<double>(n.sampleSize);
    } else {
        // The controls like the patient: each task's normal around its
        // predicted score with the residual SD s_T.C = sqrt(a_TT.C / m),
        // correlated by the partial correlation.
        const normative::CovariateCase& c = values.covariate;
        n.meanX = c.x.predicted;
        // The residual SD is sqrt(sscp / df): sscpXX 36 with df 16 gives sdX 1.5.
        n.sdX = std::sqrt(c.conditional.sscpXX / static_cast<double>(c.df));
        n.meanY = c.y.predicted;
        n.sdY = std::sqrt(c.conditional.sscpYY / static_cast<double>(c.df));
        n.correlation = c.conditional.partialCorrelation;
        // The sample size comes from the control figures, which hold it as a double.
        n.sampleSize = static_cast<long long>(values.controlFigures[SampleSize]);
        n.scoreX = values.patient.x;
        n.scoreY = values.patient.y;
        n.df = c.df;
        n.h = c.conditional.h;
    }
    n.zX = zX;
    n.zY = zY;
    n.zCcLowerX = values.estimates.x.zCcLower;
    n.zCcUpperX = values.estimates.x.zCcUpper;
    n.zCcLowerY = values.estimates.y.zCcLower;
    n.zCcUpperY = values.estimates.y.zCcUpper;
    n.alpha = options.alpha;
    n.xHigherIsWorse = inputs.xHigherIsWorse;
    n.yHigherIsWorse = inputs.yHigherIsWorse;

    // The report is built last, from the filled result, so it can use every shown string.
    result.report = SingleCaseReport(result, values, separator, inputs.controls.covariates);
    return result;
}

} // namespace analysis
