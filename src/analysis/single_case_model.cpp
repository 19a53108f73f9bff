#include "analysis/single_case_model.h"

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
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return std::nullopt;
    std::string point = text.substr(begin, end - begin + 1);
    for (char& c : point)
        if (c == ',')
            c = '.';
    for (char c : point)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(point.data(), point.data() + point.size(), value);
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
    if (!std::isfinite(task.zCc) || task.zCc == 0)
        shown.position = "il punteggio è pari alla media dei controlli";
    else {
        const bool below = task.zCc < 0;
        const bool worse = below != higherIsWorse;
        shown.position = std::string(below ? "punteggio sotto la media dei controlli" : "punteggio sopra la media dei controlli")
                         + (worse ? " (nella direzione del deficit)" : " (nella direzione opposta al deficit)");
    }
    return shown;
}

std::string VerdictWords(rules::Verdict verdict, const std::string& x, const std::string& y)
{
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

std::string FieldMessage(const std::string& warning)
{
    std::string out;
    std::size_t start = 0;
    while (start <= warning.size()) {
        std::size_t end = warning.find('\r', start);
        if (end == std::string::npos)
            end = warning.size();
        std::string line = warning.substr(start, end - start);
        const bool skipped = line.empty() || line == "Errore di input" || line.rfind("(  ", 0) == 0;
        if (!skipped)
            out += (out.empty() ? "" : " ") + line;
        start = end + 1;
    }
    return out;
}

SingleCaseResult ComputeSingleCase(const SingleCaseInputs& inputs, char separator)
{
    SingleCaseResult result;
    result.nameX = inputs.nameX.empty() ? "X" : inputs.nameX;
    result.nameY = inputs.nameY.empty() ? "Y" : inputs.nameY;

    // The figures go to the batch command's steps as typed when they share
    // one decimal mark, as a file's would, so its refusals quote them as
    // typed; a point in one field and a comma in another, which the window
    // accepts, go with the point.
    std::array<std::string, 8> pointTexts;
    bool point = false, comma = false;
    for (int i = 0; i < 8; ++i) {
        const std::string& text = inputs.figures[static_cast<std::size_t>(i)];
        FigureReading reading = ReadFigure(i, text, separator);
        if (!reading.warning.empty())
            result.fieldErrors[static_cast<std::size_t>(i)] = FieldMessage(reading.warning);
        pointTexts[static_cast<std::size_t>(i)] = reading.pointText.empty() ? text : reading.pointText;
        point = point || text.find('.') != std::string::npos;
        comma = comma || text.find(',') != std::string::npos;
    }
    const std::array<std::string, 8>& figures = point && comma ? pointTexts : inputs.figures;

    CaseOptions options;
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
    result.levelShown = ShowTrimmed(options.level * 100, 2, separator);
    result.alphaShown = ShowTrimmed(options.alpha, 6, separator);

    if (!result.fieldErrors[Level].empty() || !result.fieldErrors[Alpha].empty()) {
        result.refusal = "Correggere i campi segnalati.";
        return result;
    }

    const CaseValues values = EvaluateCase(figures, separator, options);
    result.csv = values.csv;
    if (!values.computed) {
        result.refusal = values.refusal;
        return result;
    }
    result.computed = true;
    const long long df = values.result.df;
    result.x = ShowTask(result.nameX, values.estimates.x, df, inputs.xHigherIsWorse, separator);
    result.y = ShowTask(result.nameY, values.estimates.y, df, inputs.yHigherIsWorse, separator);

    DifferenceShown& d = result.difference;
    d.t = ShowStatistic(values.result.t, separator);
    d.df = ShowInteger(df);
    d.pTwoTailed = ShowP(values.result.pTwoTailed, separator);
    d.percentLarger = ShowPercent(values.result.percentLarger, separator) + " %";
    d.zDcc = ShowStatistic(values.estimates.zDcc, separator);
    // How far each score lies on its deficit side: the larger is the worse.
    const double badX = inputs.xHigherIsWorse ? values.result.zX : -values.result.zX;
    const double badY = inputs.yHigherIsWorse ? values.result.zY : -values.result.zY;
    d.weaker = badX == badY ? "prestazione uguale nei due test (in punti z)"
                            : "prestazione peggiore a " + (badX > badY ? result.nameX : result.nameY)
                                  + " (in punti z, nella direzione del deficit)";
    d.weakerName = badX == badY ? "nessuno (punti z uguali)" : badX > badY ? result.nameX : result.nameY;
    d.priorName = inputs.standardPrior ? "standard" : "calibrato";
    if (!values.note.empty()) {
        // The command's note names its option; the window has a field.
        d.bayesNote = values.note;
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
    result.verdict = values.verdict ? VerdictWords(*values.verdict, result.nameX, result.nameY)
                                    : std::string("Conclusione non disponibile: una p necessaria non è calcolabile.");

    SingleCaseNumbers& n = result.numbers;
    const stats::DiscrepancyInputs& in = values.inputs;
    n.meanX = in.controlMeanX;
    n.sdX = in.controlSdX;
    n.meanY = in.controlMeanY;
    n.sdY = in.controlSdY;
    n.correlation = in.correlation;
    n.sampleSize = static_cast<long long>(in.sampleSize);
    n.scoreX = in.patientScoreX;
    n.scoreY = in.patientScoreY;
    n.zX = values.result.zX;
    n.zY = values.result.zY;
    n.zCcLowerX = values.estimates.x.zCcLower;
    n.zCcUpperX = values.estimates.x.zCcUpper;
    n.zCcLowerY = values.estimates.y.zCcLower;
    n.zCcUpperY = values.estimates.y.zCcUpper;
    n.alpha = options.alpha;
    n.xHigherIsWorse = inputs.xHigherIsWorse;
    n.yHigherIsWorse = inputs.yHigherIsWorse;

    result.report = SingleCaseReport(result, values, separator);
    return result;
}

} // namespace analysis
