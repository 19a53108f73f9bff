#pragma once
// The "Caso singolo" analysis without a window: the fields' texts and the
// user's decimal separator in; per field the refusal, or the shown strings
// of every result, the verdict, the report's paragraph, the CSV row and the
// numbers the pictures need out. The values come from the batch command's
// own per-case steps (batch_case.h); nothing is computed here but their
// wording.

#include <array>
#include <string>
#include <vector>

namespace analysis {

// The fields that can be refused, in reading order: the eight figures (the
// worksheet's entries), then the level and alpha.
enum FieldIndex { MeanX, SdX, MeanY, SdY, Correlation, SampleSize, ScoreX, ScoreY, Level, Alpha, FieldCount };

// A control file in place of the six typed control figures: its bytes and
// name, the tasks X and Y and the covariates chosen among its variables, and
// the patient's value of each covariate as typed.
struct ControlFileInputs {
    bool used = false;
    std::string bytes;
    std::string name;
    std::string taskX, taskY;
    std::vector<std::string> covariates;
    std::vector<std::string> covariateValues;
};

struct SingleCaseInputs {
    std::array<std::string, 8> figures;  // as typed
    std::string nameX;                   // empty: "X"
    std::string nameY;                   // empty: "Y"
    bool xHigherIsWorse = false;
    bool yHigherIsWorse = false;
    std::string level = "95";  // percent
    std::string alpha;         // empty: 0.05
    bool standardPrior = false;  // else the calibrated prior
    ControlFileInputs controls;  // when used, figures 0 to 5 are not read
};

// One task's deficit test, as shown.
struct TaskShown {
    std::string name;
    std::string t, df;
    std::string p;             // one-tailed, towards a deficit
    std::string pCaption;      // "p unilaterale (verso punteggi più bassi)"
    std::string percent;       // controls expected to do better than the case... see percentCaption
    std::string percentCaption;
    std::string percentInterval;
    std::string zCc, zCcInterval;
    std::string position;      // the case in words: below or above the controls' mean
};

struct DifferenceShown {
    std::string t, df, pTwoTailed, percentLarger, zDcc;
    std::string weaker;      // which task the case does worse on, in words
    std::string weakerName;  // that task's name, or "nessuno" when they are even
    std::string priorName;
    std::string bayesP, bayesPercent, bayesPercentInterval, bayesZDccInterval;
    std::string bayesNote;  // why the Bayesian test was not computed, or empty
};

// The numbers the pictures draw (standardized scores, the controls'
// figures, the intervals), in ordinary units; valid when computed.
struct SingleCaseNumbers {
    double meanX = 0, sdX = 1, meanY = 0, sdY = 1, correlation = 0;
    long long sampleSize = 0;
    double scoreX = 0, scoreY = 0;
    double zX = 0, zY = 0;
    double zCcLowerX = 0, zCcUpperX = 0, zCcLowerY = 0, zCcUpperY = 0;
    // The deficit tests' degrees of freedom and their mean's variance factor
    // (n - 1 and 1/n; with covariates n - 1 - k and h): their cut-offs.
    long long df = 0;
    double h = 0;
    double alpha = 0.05;
    bool xHigherIsWorse = false, yHigherIsWorse = false;
};

struct SingleCaseResult {
    std::array<std::string, FieldCount> fieldErrors;  // empty when the field is fine
    bool computed = false;
    std::string refusal;  // when not computed: why, on one line
    std::string nameX, nameY;
    std::string levelShown;  // "95"
    std::string alphaShown;  // "0,05"
    TaskShown x, y;
    DifferenceShown difference;
    std::string verdict;
    std::string report;  // the paragraph
    std::string csv;     // header and row, as nalf_it-batch writes them
    SingleCaseNumbers numbers;

    // With a control file: its refusal (shown beside its button), the six
    // control figures it gives as shown, the scores the covariates predict
    // (the means without covariates); with covariates the worksheet's test
    // is not shown (difference.t, df, pTwoTailed, percentLarger stay empty)
    // and `basis` says that the verdict's difference rests on the Bayesian test.
    bool controls = false;
    bool covariates = false;
    std::string controlRefusal;
    std::array<std::string, 6> controlFigures;
    std::string predictedX, predictedY;
    std::string basis;
    std::string covariatePhrase;
    std::vector<std::string> covariateErrors;  // beside each covariate's value; empty when fine  // "di pari età e scolarità", from the covariates' names
};

SingleCaseResult ComputeSingleCase(const SingleCaseInputs& inputs, char separator);

// A control file read for the window: its variables and the figures of
// their pairs, or the batch command's refusal of it (line and field).
struct ControlFileShown {
    std::string refusal;
    std::vector<std::string> names;
    std::string description;  // "File di dati grezzi: 12 controlli, 4 variabili."
    std::vector<double> means, sds, correlations;
    long long sampleSize = 0;
};
ControlFileShown ReadControlFileShown(const std::string& bytes, const std::string& name);

// The six control figures of tasks x and y (indices into names), as the
// disabled fields show them; empty texts when an index is out of range.
std::array<std::string, 6> ControlFiguresShown(const ControlFileShown& file, std::size_t x, std::size_t y,
                                               char separator);

// The controls the covariates select, in words: "di pari età e scolarità"
// for the covariates "età" and "scolarità".
std::string CovariatePhrase(const std::vector<std::string>& names);

// A refusal's warning (lines broken by CR, as the batch command keeps it)
// as one line to show beside its field: without the "Errore di input"
// heading and the caption, which the field already shows.
std::string FieldMessage(const std::string& warning);

} // namespace analysis
