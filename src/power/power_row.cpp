/*
 * Turns one scenario's fields into a Question, and a Question into an Answer. MapColumns reads the
 * header once into a ColumnMap, and RowFields pairs each row's cells with those names.
 * ReadQuestion checks the fields in a fixed order: test, effects, r, alpha, tails, case, then n or
 * target_power. It returns only the first refusal, naming its field, so a row with several faults
 * reports one. Solve always computes the limit, then either the power at the given n or the
 * smallest n for the target through stats::SampleSize, with an explanatory note when no n is
 * found. Accented letters in the messages are written as UTF-8 bytes.
 */
#include "power/power_row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "command/ascii_case.h"
#include "command/command_io.h"
#include "command/csv_writer.h"
#include "text/number_format.h"

namespace power {
namespace {

// The largest effect accepted, in standard deviations: the range over which
// the computations are checked (and far beyond any deficit studied).
constexpr double MaxEffect = 10;

// Every space is removed and an absent field gives an empty string, so an absent column and a
// blank cell read alike: " 0.5 " gives "0.5", and "1 000" gives "1000". Only ' ' is removed, not
// tabs.
std::string Field(const std::map<std::string, std::string>& fields, const char* name)
{
    const auto found = fields.find(name);
    if (found == fields.end())
        return {};
    std::string text;
    for (char c : found->second)
        if (c != ' ')
            text += c;
    return text;
}

// Reads a number written with the input's mark; the refusal names the field.
std::string ReadNumber(const std::string& text, const char* name, const command::DecimalMark* mark, double& value)
{
    std::string pointText, refusal;
    // ToPoint rewrites the text with a decimal point, or gives the refusal. A null mark, the case
    // for command-line values, uses a default-constructed DecimalMark.
    if (!(mark ? *mark : command::DecimalMark()).ToPoint(text, pointText, refusal))
        return std::string(name) + ": " + refusal;
    const char* begin = pointText.data();
    const char* end = begin + pointText.size();
    const auto [at, error] = std::from_chars(begin, end, value);
    // from_chars must consume the whole text, and the value must be finite. So "1.5x" is refused,
    // as are "inf" and "nan", which from_chars accepts, and "1e400", which sets an out-of-range
    // error.
    if (error != std::errc() || at != end || !std::isfinite(value))
        return std::string(name) + ": '" + text + "' non \xC3\xA8 un numero.";
    return {};
}

std::string Between(const char* name, const char* what) { return std::string(name) + ": " + what; }

// An effect in standard deviations: given, a number, and within MaxEffect.
std::string ReadEffect(const std::string& text, const char* name, const char* task, const command::DecimalMark* mark,
                       double& value)
{
    if (text.empty())
        return std::string(name) + ": manca (l'effetto sul test " + task + " in deviazioni standard).";
    if (std::string e = ReadNumber(text, name, mark, value); !e.empty())
        return e;
    // The limit itself is allowed: -10 and 10 pass, and 10.01 is refused.
    if (std::fabs(value) > MaxEffect)
        return Between(name, "l'effetto deve essere compreso tra -10 e 10 deviazioni standard.");
    return {};
}

const char* ModelName(stats::CaseModel model) { return model == stats::CaseModel::Fixed ? "fixed" : "random"; }

// Why no n reaches the target: the model, the limit and what it means; for
// the random case, the n of the fixed case when it reaches the target.
std::string UnreachedNote(const Question& question, double limit, char decimal)
{
    const stats::PowerScenario& s = question.scenario;
    std::string limitText, target;
    command::AppendShortest(limitText, limit, decimal);
    command::AppendShortest(target, question.target, decimal);
    const std::string model = std::string("con il modello ") + ModelName(s.model) + " del caso";
    std::string note;
    // Two causes are told apart. A target above the limit can never be reached by any n. Otherwise
    // the limit lies at or above the target, but the power has not climbed to it by the largest n
    // searched.
    if (question.target > limit) {
        note = "potenza " + target + " non raggiungibile " + model + ": il suo limite, la potenza con infiniti "
               "controlli, \xC3\xA8 " + limitText;
        note += s.model == stats::CaseModel::Random
                    ? " (i punteggi del caso variano come quelli di una persona della popolazione, e nessun numero "
                      "di controlli toglie quella variabilit\xC3\xA0)"
                    : " (i punteggi del caso sono esattamente le medie spostate dell'effetto: con molti controlli il "
                      "test riconosce l'effetto sempre o mai)";
        note += ", e nessun n da 3 a 100000 arriva a " + target + ".";
    } else {
        note = "potenza " + target + " non raggiunta " + model + " con n fino a 100000: la potenza si avvicina al "
               "suo limite " + limitText + " troppo lentamente.";
    }
    // For the random model, a copy of the scenario under the fixed model is searched again. Its n
    // is added only when that search finds one, so this note can cost a second SampleSize search.
    if (s.model == stats::CaseModel::Random) {
        stats::PowerScenario fixed = s;
        fixed.model = stats::CaseModel::Fixed;
        const stats::SampleSizeResult found = stats::SampleSize(fixed, question.target);
        if (found.found)
            note += " Con il modello fixed (i punteggi del caso esattamente le medie spostate dell'effetto) la "
                    "potenza " + target + " si raggiunge con n = " + text::FormatInteger(found.n) + ".";
    }
    return note;
}

} // namespace

ColumnMap MapColumns(const std::vector<std::string>& header)
{
    ColumnMap map;
    for (const std::string& raw : header) {
        std::string name;
        // Names are folded to lower case with spaces removed, so " Effect_X " becomes "effect_x".
        for (const char c : command::AsciiLower(raw))
            if (c != ' ')
                name += c;
        bool known = false;
        for (const char* column : Columns)
            known = known || name == column;
        // An empty name is never counted as repeated, so several blank header cells are allowed.
        const bool repeated = !name.empty() && std::find(map.names.begin(), map.names.end(), name) != map.names.end();
        // Only the first error is kept, and an unknown name is reported before a repeat. Every row
        // is refused with that one message.
        if (map.error.empty() && !name.empty() && !known)
            map.error = command::Quoted(raw) + ": colonna sconosciuta (le colonne sono test, effect_x, effect_y, r, "
                        "n, target_power, alpha, tails, case).";
        else if (map.error.empty() && repeated)
            map.error = command::Quoted(raw) + ": colonna ripetuta nell'intestazione (ogni colonna va data una "
                        "volta sola).";
        // Every header cell is pushed, unknown and empty ones included, so names[i] stays the name
        // of cell i.
        map.names.push_back(name);
    }
    return map;
}

void RowFields(const ColumnMap& columns, const std::vector<std::string>& cells,
               std::map<std::string, std::string>& fields)
{
    fields.clear();
    // Cells past the header are dropped. A short row leaves its last fields absent, which read as
    // defaults. Fields are cleared first, so nothing is left over from the previous row.
    for (std::size_t i = 0; i < cells.size() && i < columns.names.size(); ++i)
        if (!columns.names[i].empty())
            fields[columns.names[i]] = cells[i];
}

std::string ReadQuestion(const std::map<std::string, std::string>& fields, const command::DecimalMark* mark,
                         Question& question)
{
    stats::PowerScenario& s = question.scenario;
    // The question is reset first, so fields left unread keep PowerScenario's defaults (alpha when
    // the cell is empty, for instance), and a refused row leaves no stale values.
    s = {};
    question.n = 0;
    question.target = 0;

    // The test name is matched case-insensitively, but the refusal quotes the field as given, with
    // spaces removed.
    const std::string test = command::AsciiLower(Field(fields, "test"));
    if (test.empty())
        return "test: manca (deficit o difference).";
    if (test == "deficit")
        s.test = stats::PowerTest::Deficit;
    else if (test == "difference")
        s.test = stats::PowerTest::Difference;
    else
        return "test: '" + Field(fields, "test") + "' non \xC3\xA8 un test noto (deficit o difference).";
    const bool difference = s.test == stats::PowerTest::Difference;

    if (std::string e = ReadEffect(Field(fields, "effect_x"), "effect_x", "X", mark, s.effectX); !e.empty())
        return e;

    const std::string effectY = Field(fields, "effect_y");
    const std::string r = Field(fields, "r");
    // A difference test requires effect_y and r. For deficit, giving either one is refused rather
    // than ignored.
    if (difference) {
        if (std::string e = ReadEffect(effectY, "effect_y", "Y", mark, s.effectY); !e.empty())
            return e;
        if (r.empty())
            return "r: manca (la correlazione tra X e Y nella popolazione).";
        if (std::string e = ReadNumber(r, "r", mark, s.rho); !e.empty())
            return e;
        // The interval is open: r of exactly -1 or 1 is refused.
        if (!(s.rho > -1 && s.rho < 1))
            return Between("r", "la correlazione deve essere strettamente compresa tra -1 e 1.");
    } else {
        if (!effectY.empty())
            return "effect_y: vale solo per il test difference.";
        if (!r.empty())
            return "r: vale solo per il test difference.";
    }

    const std::string alpha = Field(fields, "alpha");
    if (!alpha.empty()) {
        if (std::string e = ReadNumber(alpha, "alpha", mark, s.alpha); !e.empty())
            return e;
        if (!(s.alpha > 0 && s.alpha < 1))
            return Between("alpha", "il livello deve essere strettamente compreso tra 0 e 1.");
    }

    const std::string tails = Field(fields, "tails");
    // Tails default to 2 for difference and 1 for deficit. Only the exact texts "1" and "2" are
    // accepted, so "1.0" or "2,0" is refused.
    s.tails = difference ? 2 : 1;
    if (tails == "1" || tails == "2")
        s.tails = tails[0] - '0';
    else if (!tails.empty())
        return "tails: '" + tails + "' non va bene: le code sono 1 o 2.";

    const std::string model = command::AsciiLower(Field(fields, "case"));
    // The model is case-insensitive, and an empty case column means random.
    if (model == "fixed")
        s.model = stats::CaseModel::Fixed;
    else if (model.empty() || model == "random")
        s.model = stats::CaseModel::Random;
    else
        return "case: '" + Field(fields, "case") + "' non \xC3\xA8 un modello noto (random o fixed).";

    const std::string n = Field(fields, "n");
    const std::string target = Field(fields, "target_power");
    // Exactly one of n and target_power must be given: both empty and both given are each refused,
    // with different messages.
    if (n.empty() == target.empty())
        return n.empty() ? "n, target_power: ne va dato uno (la numerosit\xC3\xA0 o la potenza voluta)."
                         : "n, target_power: va dato uno solo dei due.";
    if (!n.empty()) {
        double value = 0;
        if (std::string e = ReadNumber(n, "n", mark, value); !e.empty())
            return e;
        // n must be whole and between 3 and stats::MaxSampleSize: "20.0" reads as 20, while "20.5"
        // and "2" are refused. The check comes before the cast, so the int conversion stays in
        // range.
        if (!(value >= 3 && value <= stats::MaxSampleSize) || value != std::floor(value))
            return Between("n", "la numerosit\xC3\xA0 dei controlli deve essere un intero da 3 a 100000.");
        question.n = static_cast<int>(value);
    } else {
        if (std::string e = ReadNumber(target, "target_power", mark, question.target); !e.empty())
            return e;
        if (!(question.target > 0 && question.target < 1))
            return Between("target_power", "la potenza voluta deve essere strettamente compresa tra 0 e 1.");
    }
    return {};
}

// The limit is computed for every question, so it is written even when no n is found. A positive n
// asks for the power at that n; otherwise the search runs, and its failure gives n 0 and a note.
Answer Solve(const Question& question, char decimal)
{
    Answer answer;
    answer.limit = stats::PowerLimit(question.scenario);
    if (question.n > 0) {
        answer.n = question.n;
        answer.power = stats::Power(question.scenario, question.n);
        return answer;
    }
    const stats::SampleSizeResult found = stats::SampleSize(question.scenario, question.target);
    if (found.found) {
        answer.n = found.n;
        answer.power = found.power;
        return answer;
    }
    answer.note = UnreachedNote(question, answer.limit, decimal);
    return answer;
}

}  // namespace power
