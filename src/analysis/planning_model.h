#pragma once
// The planning tab without its widgets: the inputs as typed -> the refusals
// beside their fields, or the scenario in the power command's terms; the
// scenario -> its answer and the power curve (on a worker, stoppable between
// powers); the answer -> the shown strings. The numbers all come from
// planning_power.h, the calls nalf_it-power makes.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "analysis/planning_power.h"

namespace analysis {

enum class PlanningTest { Deficit, Difference };
enum class PlanningGoal { Power, SampleSize };  // the power at n, or the smallest n for a power
enum class PlanningField { EffectX, EffectY, R, Alpha, N, Target };

// The tab's inputs: figures as the user typed them (the user's decimal
// separator or a point), choices as values.
struct PlanningInputs {
    PlanningTest test = PlanningTest::Deficit;
    std::string effectX, effectY, r, alpha;
    int tails = 1;
    bool fixedCase = false;
    PlanningGoal goal = PlanningGoal::Power;
    std::string n, target;
};

// What a new user finds: a deficit of two standard deviations, alpha 0.05
// one-tailed, a random case, the power with 20 controls (target 0.80).
PlanningInputs DefaultPlanningInputs(char decimal);

// The inputs as the saved state's keys and values, and back: a missing or
// unreadable value takes its default, so a damaged state never stops the tab.
std::map<std::string, std::string> PlanningInputsToState(const PlanningInputs& inputs);
PlanningInputs PlanningInputsFromState(const std::map<std::string, std::string>& state, char decimal);

// Which fields the inputs use: Y's effect and r only for the difference
// test, the number of controls or the target by the goal.
bool UsesField(const PlanningInputs& inputs, PlanningField field);

struct PlanningRefusal {
    PlanningField field;
    std::string text;  // Italian, a sentence, shown beside the field
};

// Every used field is checked: a missing figure, one that is no number, one
// outside the power command's ranges (its own rules, field by field). No
// refusals: question holds the scenario.
struct PlanningRead {
    std::vector<PlanningRefusal> refusals;
    PowerQuestion question;
};
PlanningRead ReadPlanning(const PlanningInputs& inputs, char decimal);

struct PowerCurvePoint {
    int n = 0;
    double power = 0;
};

// The picture's content: the power from n = 3 to nLast, the limit, the
// target (negative: none) and the answer's point (markedN 0: none).
struct PowerCurve {
    std::vector<PowerCurvePoint> points;
    int nFirst = 3;
    int nLast = 3;
    bool logAxis = false;
    double limit = 0;
    double target = -1;
    int markedN = 0;
    double markedPower = 0;
};

// Where the curve goes: past the answer (to twice its n, at least 30), to
// 1000 when no n reaches the target; a logarithmic n axis from nLast = 101 up.
// The n values to compute, at most about 100, the answer's among them.
struct CurvePlan {
    int nLast = 3;
    bool logAxis = false;
    std::vector<int> ns;
};
CurvePlan PlanCurve(const PowerQuestion& question, const PowerAnswer& answer);

struct PlanningOutcome {
    PowerAnswer answer;
    PowerCurve curve;
};

// The answer, then the curve. Runs on a worker: cancelled is read between
// the curve's powers (the search for the smallest n runs to its end), and
// false is returned, the outcome incomplete, once it is set.
bool ComputePlanning(const PowerQuestion& question, const std::atomic<bool>& cancelled, PlanningOutcome& outcome);

struct ShownRow {
    std::string caption;  // also the value's accessible name
    std::string value;
};

struct PlanningShown {
    std::vector<ShownRow> rows;  // "Potenza:", "Controlli necessari:", the limit
    std::string summary;         // the answer in a sentence; an unreachable target said plainly
    std::string scenario;        // the scenario in words, which task is the weaker included
};
PlanningShown ShowPlanning(const PowerQuestion& question, const PowerAnswer& answer, char decimal);

// The axes' ticks: a position along the axis from 0 to 1, and the label.
struct AxisTick {
    double at = 0;
    std::string label;
};
double SampleSizePosition(const PowerCurve& curve, double n);
std::vector<AxisTick> SampleSizeTicks(const PowerCurve& curve);
std::vector<AxisTick> PowerTicks(char decimal);

// The caption of each field (the tab's labels and accessible names), and
// the power with four decimals as the results show it.
std::string FieldCaption(PlanningField field);
std::string FormatPower(double power, char decimal);

} // namespace analysis
