#pragma once
// The "Caso singolo" analysis without a window: the fields' texts and the
// user's decimal separator in; per field the refusal, or the shown strings
// of every result, the verdict, the report's paragraph, the CSV row and the
// numbers the pictures need out. The values come from the batch command's
// own per-case steps (batch_case.h); nothing is computed here but their
// wording.

#include <array>
#include <string>

namespace analysis {

// The fields that can be refused, in reading order: the eight figures (the
// worksheet's entries), then the level and alpha.
enum FieldIndex { MeanX, SdX, MeanY, SdY, Correlation, SampleSize, ScoreX, ScoreY, Level, Alpha, FieldCount };

struct SingleCaseInputs {
    std::array<std::string, 8> figures;  // as typed
    std::string nameX;                   // empty: "X"
    std::string nameY;                   // empty: "Y"
    bool xHigherIsWorse = false;
    bool yHigherIsWorse = false;
    std::string level = "95";  // percent
    std::string alpha;         // empty: 0.05
    bool standardPrior = false;  // else the calibrated prior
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
};

SingleCaseResult ComputeSingleCase(const SingleCaseInputs& inputs, char separator);

// A refusal's warning (lines broken by CR, as the batch command keeps it)
// as one line to show beside its field: without the "Errore di input"
// heading and the caption, which the field already shows.
std::string FieldMessage(const std::string& warning);

} // namespace analysis
