/*
 * Builds the Italian report paragraph for one computed single case from two sources.
 * SingleCaseResult supplies the texts that are already formatted, and CaseValues supplies the raw
 * t, df and p values that are formatted here. SingleCaseReport takes one of two paths on
 * shown.covariates. The covariate path takes its degrees of freedom from values.covariate and
 * gives the difference's verdict only through the Bayesian test. The plain path uses values.result
 * for the task tests and the standardized difference test alike. Both paths append the task
 * sentences, the Bayesian sentence and the verdict in that order, passing the caller's decimal
 * separator to every number.
 */
#include "analysis/single_case_report.h"

#include "analysis/shown_numbers.h"

namespace analysis {
namespace {

// A shown percentage with its article, as it is read aloud: "lo 0,96 %",
// "l'1,5 %", "l'11 %", "l'80 %", "il 46,12 %"; "meno dello 0,01 %".
std::string WithArticle(const std::string& percent)
{
    // A bound starts with a two-character prefix, "< " or "> ". substr(2) drops the prefix and the
    // words take its place, so none of the article rules below reach a bound.
    if (percent.rfind("< ", 0) == 0)
        return "meno dello " + percent.substr(2);
    if (percent.rfind("> ", 0) == 0)
        return "più del " + percent.substr(2);
    // digit(i) is false past the end of the text, so a lone "1" counts as not followed by a digit.
    const auto digit = [&](std::size_t i) { return i < percent.size() && percent[i] >= '0' && percent[i] <= '9'; };
    // An empty text gets no article and comes back unchanged.
    if (percent.empty())
        return percent;
    // A leading zero always takes "lo", whatever follows, as in "0,96 %" or "0 %".
    if (percent[0] == '0')
        return "lo " + percent;
    // Elided "l'" goes to any text starting with 8 ("8 %", "80 %"), to a 1 with no digit after it
    // ("1 %", "1,5 %"), and to 11 with no digit after it ("11,2 %"). In "12 %" the '1' is followed
    // by '2', and in "110 %" the "11" is followed by '0', so both fall through to "il".
    if (percent[0] == '8' || (percent[0] == '1' && !digit(1)) || (percent.rfind("11", 0) == 0 && !digit(2)))
        return "l'" + percent;
    // Everything else, such as "2 %" or "46,12 %", takes "il".
    return "il " + percent;
}

// "t(27) = −2,31; p unilaterale = 0,014; si stima che il 1,41 % (IC 95 %:
// 0,12 – 6,01 %) della popolazione di controllo ottenga un punteggio più
// basso; z_CC = −2,35 (IC 95 %: −3,04 – −1,64)".
std::string TaskSentence(const TaskShown& task, const stats::TaskEstimates& estimates, long long df,
                         bool higherIsWorse, const std::string& level, char separator)
{
    // The p value comes from rules::DeficitP with the task's direction. The same higherIsWorse
    // flag picks the tail label and "più alto" or "più basso", so all three always agree.
    return TTestNotation(estimates.t, df, rules::DeficitP(estimates, higherIsWorse),
                         higherIsWorse ? "unilaterale (verso punteggi più alti)" : "unilaterale", separator)
           + "; si stima che " + WithArticle(task.percent) + " della popolazione di controllo (IC " + level
           + " %: " + task.percentInterval + ") ottenga un punteggio " + (higherIsWorse ? "più alto" : "più basso")
           + "; z_CC = " + task.zCc + " (IC " + level + " %: " + task.zCcInterval + ")";
}

// "Al test X: …. Al test Y: …. "
std::string TaskSentences(const SingleCaseResult& shown, const CaseValues& values, long long df, char separator)
{
    const SingleCaseNumbers& n = shown.numbers;
    // X comes first, then Y. Each task takes its own direction flag from the numbers, and both
    // share the same df and shown confidence level.
    return "Al test " + shown.nameX + ": "
           + TaskSentence(shown.x, values.estimates.x, df, n.xHigherIsWorse, shown.levelShown, separator) + ". "
           + "Al test " + shown.nameY + ": "
           + TaskSentence(shown.y, values.estimates.y, df, n.yHigherIsWorse, shown.levelShown, separator) + ". ";
}

// Either gives the reason the Bayesian test was not computed, or reports its two-tailed p with the
// credible intervals. The caller's test name fills the opening in both cases.
std::string BayesSentence(const SingleCaseResult& shown, const CaseValues& values, const std::string& test,
                          char separator)
{
    const std::string& level = shown.levelShown;
    // A non-empty bayesNote means no Bayesian figures are shown at all, only the prior and the
    // note.
    if (!shown.difference.bayesNote.empty())
        return "Il " + test + " (prior " + shown.difference.priorName + ") non è stato calcolato: "
               + shown.difference.bayesNote + " ";
    // A p below 0,001 is shown as a bound: 0,0004 gives "< 0,001". Any other p is shown at three
    // decimals, so 0,0123 gives "= 0,012" with a comma separator.
    return "Il " + test + ", che tiene conto dell'incertezza sui parametri dei controlli attraverso la loro "
           "distribuzione a posteriori (prior " + shown.difference.priorName + "), dà p bilaterale "
           + (values.bayes.pTwoTailed < 0.001 ? "< " + ShowFixed(0.001, 3, separator)
                                              : "= " + ShowFixed(values.bayes.pTwoTailed, 3, separator))
           + "; la percentuale di controlli con una differenza più estrema è stimata in "
           + shown.difference.bayesPercent + " (intervallo di credibilità " + level
           + " %: " + shown.difference.bayesPercentInterval + "), e Z_DCC ha intervallo di credibilità "
           + level + " %: " + shown.difference.bayesZDccInterval + ". ";
}

// Joins the shown alpha and the verdict into the paragraph's closing sentence.
std::string VerdictSentence(const SingleCaseResult& shown)
{
    // The verdict goes on after the colon: its first letter (ASCII) small.
    std::string verdict = shown.verdict;
    // Only an A–Z first byte changes. An empty verdict, or one starting with a multibyte UTF-8
    // letter, is left as it is.
    if (!verdict.empty() && verdict[0] >= 'A' && verdict[0] <= 'Z')
        verdict[0] = static_cast<char>(verdict[0] - 'A' + 'a');
    return "Conclusione (alfa = " + shown.alphaShown + "): " + verdict;
}

// With covariates: each task against the score the covariates predict, the
// difference by the Bayesian test alone, and the verdict's basis said.
std::string CovariateReport(const SingleCaseResult& shown, const CaseValues& values,
                            const std::vector<std::string>& covariates, char separator)
{
    const SingleCaseNumbers& n = shown.numbers;
    // The covariate model has its own degrees of freedom, and both task sentences here use them.
    const long long df = values.covariate.df;
    std::string patient;
    // Pairs each covariate name with the patient's value and stops at the shorter of the two
    // lists. Two names with two values give "name1 = value1; name2 = value2"; three names with two
    // values give only two pairs. An empty name list leaves the patient's parenthesis empty.
    for (std::size_t c = 0; c < covariates.size() && c < values.patient.covariates.size(); ++c)
        patient += (c == 0 ? "" : "; ") + covariates[c] + " = " + ShowFigure(values.patient.covariates[c], separator);
    std::string text;
    // Unlike the plain paragraph, the opening gives the predicted scores instead of the controls'
    // means, SDs and correlation.
    text += "Il punteggio del paziente al test " + shown.nameX + " (" + ShowFigure(n.scoreX, separator)
            + ") e quello al test " + shown.nameY + " (" + ShowFigure(n.scoreY, separator)
            + ") sono stati confrontati, rispetto ai controlli " + shown.covariatePhrase + " (paziente: " + patient
            + "), con quelli di un campione di controllo di " + ShowInteger(n.sampleSize)
            + " soggetti; i punteggi attesi dalle covariate sono " + shown.predictedX + " al test " + shown.nameX
            + " e " + shown.predictedY + " al test " + shown.nameY + ". ";
    text += "La presenza di un deficit in ciascun test è stata valutata con il test del deficit con covariate, che "
            "confronta il punteggio del paziente con quello atteso dalla regressione del test sulle covariate nei "
            "controlli, trattandone i coefficienti e la deviazione standard residua come stime. ";
    text += TaskSentences(shown, values, df, separator);
    // The frequentist difference appears only as Z_DCC and the weaker-test text, with no t or p.
    // The closing sentence says the verdict rests on the Bayesian test.
    text += "La differenza tra i due punteggi, rispetto ai controlli " + shown.covariatePhrase + ", ha Z_DCC = "
            + shown.difference.zDcc + "; " + shown.difference.weaker + ". ";
    text += BayesSentence(shown, values, "test bayesiano della differenza standardizzata con covariate", separator);
    text += VerdictSentence(shown)
            + " Con covariate la differenza nella conclusione si basa sul test bayesiano, perché il test della "
              "differenza standardizzata non ha una forma con covariate.";
    return text;
}

} // namespace

// Dispatches on shown.covariates. The names in covariates are read only by the covariate
// paragraph, so the default empty list serves the plain case.
std::string SingleCaseReport(const SingleCaseResult& shown, const CaseValues& values, char separator,
                             const std::vector<std::string>& covariates)
{
    if (shown.covariates)
        return CovariateReport(shown, values, covariates, separator);
    const SingleCaseNumbers& n = shown.numbers;
    // Without covariates the df comes from the difference test's result. The task sentences and
    // the difference t share it.
    const long long df = values.result.df;
    std::string text;
    text += "Il punteggio del paziente al test " + shown.nameX + " (" + ShowFigure(n.scoreX, separator)
            + ") e quello al test " + shown.nameY + " (" + ShowFigure(n.scoreY, separator)
            + ") sono stati confrontati con quelli di un campione di controllo di " + ShowInteger(n.sampleSize)
            + " soggetti (" + shown.nameX + ": media = " + ShowFigure(n.meanX, separator)
            + ", DS = " + ShowFigure(n.sdX, separator) + "; " + shown.nameY + ": media = "
            + ShowFigure(n.meanY, separator) + ", DS = " + ShowFigure(n.sdY, separator)
            + "; correlazione tra i due test r = " + ShowFigure(n.correlation, separator) + "). ";
    text += "La presenza di un deficit in ciascun test è stata valutata con il test t modificato per il caso "
            "singolo, che confronta il punteggio di un solo paziente con un piccolo campione di controllo "
            "trattandone media e deviazione standard come stime. ";
    text += TaskSentences(shown, values, df, separator);
    // The difference test's t and two-tailed p are formatted here from values.result, while the
    // percentage and Z_DCC arrive already formatted in shown.difference.
    text += "La differenza tra i punteggi standardizzati nei due test è stata valutata con il test della "
            "differenza standardizzata, che tiene conto della correlazione tra i test nei controlli: "
            + TTestNotation(values.result.t, df, values.result.pTwoTailed, "bilaterale", separator)
            + "; si stima che " + WithArticle(shown.difference.percentLarger)
            + " della popolazione di controllo mostri una differenza più ampia; Z_DCC = " + shown.difference.zDcc
            + "; " + shown.difference.weaker + ". ";
    // The Bayesian sentence follows the frequentist difference, and the verdict always closes the
    // paragraph.
    text += BayesSentence(shown, values, "test bayesiano della differenza standardizzata", separator);
    text += VerdictSentence(shown);
    return text;
}

} // namespace analysis
