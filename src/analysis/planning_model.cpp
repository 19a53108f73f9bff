/*
 * Turns the planning tab's typed inputs into a PowerQuestion, and turns its solved answer into a
 * curve and strings. ReadPlanning tidies each used figure, checks it alone inside an otherwise
 * fixed scenario through ReadPowerQuestion, and reads the whole scenario only when no field was
 * refused. ComputePlanning solves the question, takes the n values from PlanCurve and fills the
 * PowerCurve, reading the cancel flag between steps. ShowPlanning, FormatPower and the tick
 * functions produce the shown strings and the axis positions. PlanningInputsToState and
 * PlanningInputsFromState save and restore the raw typed text with Italian keys.
 */
#include "analysis/planning_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/shown_numbers.h"
#include "text/number_format.h"
#include "text/utf8.h"

namespace analysis {
namespace {

// The power command's column of each field.
const char* Column(PlanningField field)
{
    // These are the keys under which ReadPlanning puts each figure into the map that it passes to
    // ReadPowerQuestion.
    switch (field) {
    case PlanningField::EffectX: return "effect_x";
    case PlanningField::EffectY: return "effect_y";
    case PlanningField::R: return "r";
    case PlanningField::Alpha: return "alpha";
    case PlanningField::N: return "n";
    case PlanningField::Target: return "target_power";
    }
    // This is reached only for a value outside the enumerators the switch covers.
    return "";
}

const std::string& Text(const PlanningInputs& inputs, PlanningField field)
{
    switch (field) {
    case PlanningField::EffectX: return inputs.effectX;
    case PlanningField::EffectY: return inputs.effectY;
    case PlanningField::R: return inputs.r;
    case PlanningField::Alpha: return inputs.alpha;
    case PlanningField::N: return inputs.n;
    case PlanningField::Target: return inputs.target;
    }
    return inputs.effectX;
}

// This is the order in which ReadPlanning and PlanningInputsFromState visit the fields, and so the
// order of the refusals.
constexpr PlanningField AllFields[] = {PlanningField::EffectX, PlanningField::EffectY, PlanningField::R,
                                       PlanningField::Alpha,   PlanningField::N,       PlanningField::Target};

std::string Missing(PlanningField field, char decimal)
{
    // The examples in the messages use the user's decimal separator, so each hint shows what the
    // user should type.
    const std::string d(1, decimal);
    switch (field) {
    case PlanningField::EffectX: return "Manca l'effetto atteso su X, in deviazioni standard (per esempio -1).";
    case PlanningField::EffectY: return "Manca l'effetto atteso su Y, in deviazioni standard (per esempio 0).";
    case PlanningField::R: return "Manca la correlazione tra X e Y nei controlli (per esempio 0" + d + "5).";
    case PlanningField::Alpha: return "Manca il livello alfa (per esempio 0" + d + "05).";
    case PlanningField::N: return "Manca il numero di controlli (un intero da 3 in su).";
    case PlanningField::Target: return "Manca la potenza desiderata (per esempio 0" + d + "80).";
    }
    return {};
}

// Spaces around a figure go; U+2212 and a leading plus are read as signs.
std::string Tidy(const std::string& typed)
{
    std::string text;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // On a match, i += 2 plus the loop's increment skips all three compared bytes and leaves
        // one ASCII minus.
        if (typed.compare(i, 3, MinusSign) == 0) {
            text += '-';
            i += 2;
        } else if (typed.compare(i, 2, "\xC2\xA0") == 0) {
            ++i;
        } else if (typed[i] != ' ' && typed[i] != '\t') {
            text += typed[i];
        }
    }
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    return text;
}

// The figure with a point for its mark, or the refusal. The user's separator
// and the point are read; a comma where the separator is the point is not,
// since "1,250" may be a thousand and a quarter.
std::string ToPoint(const std::string& typed, char decimal, std::string& point)
{
    // point always receives the tidied text, even when the figure is refused; ReadPlanning stores
    // it either way.
    point = Tidy(typed);
    const bool comma = point.find(',') != std::string::npos;
    const bool dot = point.find('.') != std::string::npos;
    const std::string quoted = "'" + typed + "'";
    // A figure with both marks, such as "1.250,5", is refused rather than guessed.
    if (comma && dot)
        return quoted + ": usare un solo separatore decimale.";
    if (comma && decimal != ',')
        return quoted + ": il separatore decimale \xC3\xA8 il punto.";
    // Past the checks above, a comma can only be the decimal mark, so it becomes a point for
    // from_chars.
    std::replace(point.begin(), point.end(), ',', '.');
    // The allowed characters shut out words that from_chars would take, such as "inf" or "nan".
    const bool plain = !point.empty() && std::all_of(point.begin(), point.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E';
    });
    double value = 0;
    const char* end = point.data() + point.size();
    // from_chars must consume the whole text: in "1e" it stops before the 'e', so at != end and
    // the figure is refused.
    const auto [at, error] = std::from_chars(point.data(), end, value);
    if (!plain || error != std::errc() || at != end || !std::isfinite(value))
        return quoted + " non \xC3\xA8 un numero.";
    // An empty refusal means the figure was read.
    return {};
}

// "effect_x: il livello ..." -> "Il livello ...".
std::string WithoutColumn(const std::string& refusal)
{
    std::string text = refusal;
    // Only the text up to the first ": " is removed; a refusal without one is only capitalized.
    if (const auto colon = text.find(": "); colon != std::string::npos)
        text.erase(0, colon + 2);
    // Only an ASCII lowercase first letter is raised.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::map<std::string, std::string> Columns(const PlanningInputs& inputs)
{
    const bool difference = inputs.test == PlanningTest::Difference;
    // The choices come from the inputs and every figure is fixed, so in ReadPlanning only the
    // field being checked varies.
    std::map<std::string, std::string> columns{{"test", difference ? "difference" : "deficit"},
                                               {"effect_x", "-1"},
                                               {"alpha", "0.05"},
                                               {"tails", inputs.tails == 2 ? "2" : "1"},
                                               {"case", inputs.fixedCase ? "fixed" : "random"}};
    // effect_y and r are present only for the difference test, and n or target_power only for the
    // matching goal, the same split as UsesField.
    if (difference) {
        columns["effect_y"] = "0";
        columns["r"] = "0.5";
    }
    if (inputs.goal == PlanningGoal::Power)
        columns["n"] = "20";
    else
        columns["target_power"] = "0.8";
    return columns;
}

std::string Direction(double difference, const char* lower, const char* higher, const char* same)
{
    // A negative difference picks lower, a positive one picks higher, and exactly zero picks same.
    return difference < 0 ? lower : difference > 0 ? higher : same;
}

std::string Scenario(const PowerQuestion& q, char decimal)
{
    std::string words;
    // The sign of effectX - effectY names the weaker task; effects -1 and 0 give -1, so X is
    // named.
    if (q.difference) {
        words = "Test della differenza tra X e Y; effetti attesi " + ShowFigure(q.effectX, decimal) + " DS su X e "
                + ShowFigure(q.effectY, decimal) + " DS su Y ("
                + Direction(q.effectX - q.effectY, "X \xC3\xA8 il test pi\xC3\xB9 debole",
                            "Y \xC3\xA8 il test pi\xC3\xB9 debole", "nessuna differenza attesa")
                + "); r = " + ShowFigure(q.rho, decimal);
    } else {
        words = "Test del deficit su X; effetto atteso " + ShowFigure(q.effectX, decimal) + " DS ("
                + Direction(q.effectX, "sotto la media dei controlli", "sopra la media dei controlli",
                            "pari alla media dei controlli")
                + ")";
    }
    words += "; alfa " + ShowFigure(q.alpha, decimal) + ", ";
    words += q.tails == 2 ? "bilaterale" : "unilaterale nella direzione dell'effetto";
    words += q.fixedCase ? "; caso fisso." : "; caso casuale.";
    return words;
}

} // namespace

std::string FieldCaption(PlanningField field)
{
    switch (field) {
    case PlanningField::EffectX: return "Effetto atteso su X (DS):";
    case PlanningField::EffectY: return "Effetto atteso su Y (DS):";
    case PlanningField::R: return "Correlazione r tra X e Y:";
    case PlanningField::Alpha: return "Alfa:";
    case PlanningField::N: return "Numero di controlli:";
    case PlanningField::Target: return "Potenza desiderata:";
    }
    return {};
}

std::string FormatPower(double power, char decimal)
{
    // Four decimals; a power that would round to 0 or 1 without being one
    // says so rather than look like a certainty.
    if (power > 0 && power < 0.00005)
        return "< " + ShowFixed(0.0001, 4, decimal);
    if (power < 1 && power >= 0.99995)
        return "> " + ShowFixed(0.9999, 4, decimal);
    return ShowFixed(power, 4, decimal);
}

PlanningInputs DefaultPlanningInputs(char decimal)
{
    // The fractional defaults are written with the user's separator, so ToPoint accepts them under
    // either separator.
    const std::string d(1, decimal);
    PlanningInputs inputs;
    inputs.effectX = "-2";
    inputs.effectY = "0";
    inputs.r = "0" + d + "5";
    inputs.alpha = "0" + d + "05";
    inputs.n = "20";
    inputs.target = "0" + d + "80";
    return inputs;
}

std::map<std::string, std::string> PlanningInputsToState(const PlanningInputs& inputs)
{
    // The choices are saved as fixed words, and PlanningInputsFromState compares against the same
    // words, so the two must change together.
    return {{"test", inputs.test == PlanningTest::Difference ? "differenza" : "deficit"},
            {"effetto_x", inputs.effectX},
            {"effetto_y", inputs.effectY},
            {"r", inputs.r},
            {"alfa", inputs.alpha},
            {"code", inputs.tails == 2 ? "2" : "1"},
            {"caso", inputs.fixedCase ? "fisso" : "casuale"},
            {"domanda", inputs.goal == PlanningGoal::SampleSize ? "numerosita" : "potenza"},
            {"n", inputs.n},
            {"potenza_desiderata", inputs.target}};
}

PlanningInputs PlanningInputsFromState(const std::map<std::string, std::string>& state, char decimal)
{
    PlanningInputs inputs = DefaultPlanningInputs(decimal);
    // A value that is missing, longer than 200 bytes, or not valid UTF-8 gives the fallback.
    const auto value = [&](const char* key, const std::string& fallback) -> std::string {
        const auto found = state.find(key);
        if (found == state.end() || found->second.size() > 200 || !text::IsValidUtf8(found->second))
            return fallback;
        return found->second;
    };
    // Any text other than the exact word gives the default choice: deficit, one tail, a random
    // case, the power goal.
    inputs.test = value("test", "") == "differenza" ? PlanningTest::Difference : PlanningTest::Deficit;
    inputs.tails = value("code", "") == "2" ? 2 : 1;
    inputs.fixedCase = value("caso", "") == "fisso";
    inputs.goal = value("domanda", "") == "numerosita" ? PlanningGoal::SampleSize : PlanningGoal::Power;
    // Each field falls back to its default text. "0,5" saved under a comma separator becomes "0.5"
    // here; under a comma separator it is kept as it is, since ToPoint reads both marks.
    for (const PlanningField field : AllFields) {
        std::string* text = nullptr;
        const char* key = "";
        switch (field) {
        case PlanningField::EffectX: text = &inputs.effectX; key = "effetto_x"; break;
        case PlanningField::EffectY: text = &inputs.effectY; key = "effetto_y"; break;
        case PlanningField::R: text = &inputs.r; key = "r"; break;
        case PlanningField::Alpha: text = &inputs.alpha; key = "alfa"; break;
        case PlanningField::N: text = &inputs.n; key = "n"; break;
        case PlanningField::Target: text = &inputs.target; key = "potenza_desiderata"; break;
        }
        *text = value(key, *text);
        // Typed under a comma separator, read now under a point one.
        if (decimal == '.' && text->find('.') == std::string::npos)
            std::replace(text->begin(), text->end(), ',', '.');
    }
    return inputs;
}

bool UsesField(const PlanningInputs& inputs, PlanningField field)
{
    switch (field) {
    case PlanningField::EffectY:
    case PlanningField::R: return inputs.test == PlanningTest::Difference;
    case PlanningField::N: return inputs.goal == PlanningGoal::Power;
    case PlanningField::Target: return inputs.goal == PlanningGoal::SampleSize;
    // EffectX and Alpha fall here, used by every test and goal.
    default: return true;
    }
}

PlanningRead ReadPlanning(const PlanningInputs& inputs, char decimal)
{
    PlanningRead read;
    // Each figure is read alone, then put into a scenario whose other
    // figures are valid and given to the power command's reader: its refusal
    // is then about this field, and every bad field is marked at once.
    const std::map<std::string, std::string> valid = Columns(inputs);
    // columns gathers each used field's tidied text, even a refused one; it is read only when no
    // field is refused.
    std::map<std::string, std::string> columns = valid;
    for (const PlanningField field : AllFields) {
        // An unused field adds nothing; in a deficit test, effect_y and r never enter the
        // scenario.
        if (!UsesField(inputs, field))
            continue;
        const std::string& typed = Text(inputs, field);
        std::string point, refusal;
        // Text that is blank after tidying, such as only spaces, counts as missing rather than as
        // not a number.
        if (Tidy(typed).empty())
            refusal = Missing(field, decimal);
        else
            refusal = ToPoint(typed, decimal, point);
        if (refusal.empty()) {
            // Each check starts again from valid, so an earlier field's bad figure cannot cause a
            // refusal here.
            std::map<std::string, std::string> alone = valid;
            alone[Column(field)] = point;
            // The question read during this single-field check is thrown away.
            PowerQuestion unused;
            refusal = WithoutColumn(ReadPowerQuestion(alone, unused));
        }
        if (!refusal.empty())
            read.refusals.push_back({field, refusal});
        columns[Column(field)] = point;
    }
    if (read.refusals.empty()) {
        // Every field passed alone; the whole scenario passes too (no rule
        // of the reader ties two figures together), else it is said on X.
        const std::string refusal = ReadPowerQuestion(columns, read.question);
        if (!refusal.empty())
            read.refusals.push_back({PlanningField::EffectX, WithoutColumn(refusal)});
    }
    return read;
}

CurvePlan PlanCurve(const PowerQuestion& question, const PowerAnswer& answer)
{
    (void)question;
    CurvePlan plan;
    constexpr int First = 3;
    constexpr int Points = 100;
    // If answer.n is 40, nLast is 80; if it is 10, the minimum of 30 applies; with no n the curve
    // runs to 1000, and in every case it is capped by LargestSampleSize.
    plan.nLast = answer.n > 0 ? std::max(30, 2 * answer.n) : 1000;
    plan.nLast = std::min(plan.nLast, LargestSampleSize());
    plan.logAxis = plan.nLast > 100;
    if (plan.logAxis) {
        // The points are geometrically spaced: First * ratio^(i/99) for 100 values from 3 to
        // nLast. Rounding repeats small n, and these repeats are removed below.
        const double ratio = static_cast<double>(plan.nLast) / First;
        for (int i = 0; i < Points; ++i)
            plan.ns.push_back(static_cast<int>(std::lround(First * std::pow(ratio, i / double(Points - 1)))));
    } else {
        // This is a ceiling division of the span by 99; for nLast 80, (77 + 98)/99 = 1 gives step
        // 1 and 78 points.
        const int step = std::max(1, (plan.nLast - First + Points - 2) / (Points - 1));
        for (int n = First; n <= plan.nLast; n += step)
            plan.ns.push_back(n);
    }
    // nLast is added in case the step skipped it, and answer.n is added so that the marked point
    // is on the curve; the sort and unique then remove duplicates.
    plan.ns.push_back(plan.nLast);
    if (answer.n > 0)
        plan.ns.push_back(answer.n);
    std::sort(plan.ns.begin(), plan.ns.end());
    plan.ns.erase(std::unique(plan.ns.begin(), plan.ns.end()), plan.ns.end());
    return plan;
}

bool ComputePlanning(const PowerQuestion& question, const std::atomic<bool>& cancelled, PlanningOutcome& outcome)
{
    // Starts from a blank outcome, so a cancelled run leaves no points from an earlier run.
    outcome = {};
    outcome.answer = SolvePowerQuestion(question);
    // The flag is checked only after the solve, since the solve itself does not read the flag.
    if (cancelled.load())
        return false;
    const CurvePlan plan = PlanCurve(question, outcome.answer);
    PowerCurve& curve = outcome.curve;
    curve.nLast = plan.nLast;
    curve.logAxis = plan.logAxis;
    curve.limit = outcome.answer.limit;
    // A question with n set asks for the power, so no target line is drawn (-1).
    curve.target = question.n > 0 ? -1 : question.target;
    curve.markedN = outcome.answer.n;
    curve.markedPower = outcome.answer.power;
    for (const int n : plan.ns) {
        if (cancelled.load())
            return false;
        // At the answer's n the answer's power is reused rather than computed again, so the marked
        // point lies exactly on the curve.
        const double power = n == outcome.answer.n ? outcome.answer.power : PowerAt(question, n);
        curve.points.push_back({n, power});
    }
    return true;
}

PlanningShown ShowPlanning(const PowerQuestion& q, const PowerAnswer& answer, char decimal)
{
    PlanningShown shown;
    const std::string limit = FormatPower(answer.limit, decimal);
    const std::string power = FormatPower(answer.power, decimal);
    const std::string n = ShowInteger(answer.n);
    const std::string limitCaption = "Limite della potenza al crescere dei controlli:";
    // q.n > 0 means the power at a given n; otherwise the smallest n for the target was sought.
    if (q.n > 0) {
        shown.rows = {{"Potenza:", power}, {limitCaption, limit}};
        shown.summary = "Con " + n + " controlli la potenza \xC3\xA8 " + power
                        + ": la probabilit\xC3\xA0 che il test rilevi l'effetto atteso.";
    } else {
        const std::string target = ShowFigure(q.target, decimal);
        if (answer.n > 0) {
            shown.rows = {{"Controlli necessari:", n}, {"Potenza:", power}, {limitCaption, limit}};
            shown.summary = "Servono almeno " + n + " controlli per la potenza desiderata " + target + ": con " + n
                            + " controlli la potenza \xC3\xA8 " + power + ".";
        } else {
            shown.rows = {{"Controlli necessari:", "nessuno"}, {limitCaption, limit}};
            const std::string largest = ShowInteger(LargestSampleSize());
            // A target above the limit is never reached; otherwise the power reaches it only past
            // LargestSampleSize.
            if (q.target > answer.limit)
                shown.summary = "La potenza desiderata " + target
                                + " non \xC3\xA8 raggiungibile: al crescere dei controlli la potenza tende a " + limit
                                + ", e nessun numero di controlli da 3 a " + largest + " arriva a " + target + ".";
            else
                shown.summary = "La potenza desiderata " + target + " non \xC3\xA8 raggiunta con " + largest
                                + " controlli o meno: la potenza si avvicina al suo limite, " + limit
                                + ", troppo lentamente.";
        }
    }
    shown.scenario = Scenario(q, decimal);
    return shown;
}

double SampleSizePosition(const PowerCurve& curve, double n)
{
    // A range of zero or less gives 0 and avoids dividing by zero.
    if (curve.nLast <= curve.nFirst)
        return 0;
    if (curve.logAxis)
        return std::log(n / curve.nFirst) / std::log(static_cast<double>(curve.nLast) / curve.nFirst);
    // On a linear axis from 3 to 80, n = 41.5 gives 0.5.
    return (n - curve.nFirst) / (curve.nLast - curve.nFirst);
}

std::vector<AxisTick> SampleSizeTicks(const PowerCurve& curve)
{
    std::vector<int> ns;
    if (curve.logAxis) {
        // Takes every 1, 2 or 5 times a power of ten inside [nFirst, nLast]; the loop over decades
        // stops at LargestSampleSize.
        for (int decade = 1; decade <= LargestSampleSize(); decade *= 10)
            for (const int m : {1, 2, 5})
                if (decade * m >= curve.nFirst && decade * m <= curve.nLast)
                    ns.push_back(decade * m);
        // nFirst is always the first tick, even when it is not a round value.
        if (ns.empty() || ns.front() != curve.nFirst)
            ns.insert(ns.begin(), curve.nFirst);
    } else {
        // A step of 1, 2 or 5 times a power of ten giving at most 8 ticks.
        const int range = std::max(1, curve.nLast - curve.nFirst);
        int step = 1;
        for (int decade = 1;; decade *= 10) {
            // For the span 3 to 80 (range 77): at decade 1 the range is over 40; at decade 10 it
            // is at most 80, so the step is 10.
            const int m = range <= 8 * decade ? 1 : range <= 16 * decade ? 2 : range <= 40 * decade ? 5 : 0;
            if (m > 0) {
                step = m * decade;
                break;
            }
        }
        ns.push_back(curve.nFirst);
        for (int n = step; n <= curve.nLast; n += step)
            if (n - curve.nFirst >= step / 2.0)
                ns.push_back(n);
    }
    std::vector<AxisTick> ticks;
    for (const int n : ns)
        ticks.push_back({SampleSizePosition(curve, n), ShowInteger(n)});
    return ticks;
}

std::vector<AxisTick> PowerTicks(char decimal)
{
    std::vector<AxisTick> ticks;
    // The power axis runs from 0 to 1, so each of the six ticks is placed at its own value.
    for (int i = 0; i <= 5; ++i)
        ticks.push_back({i / 5.0, text::FormatGeneral6(i / 5.0, decimal)});
    return ticks;
}

} // namespace analysis
