// The planning tab's model: the answers are nalf_it-power's for the same
// scenario (its run as a library call, on the same row), every bad field is
// refused beside itself with the reason, the curve's range and axis, the
// shown words, and the state's keys.

#include <QtTest>

#include <atomic>
#include <charconv>
#include <string>
#include <vector>

#include "analysis/planning_model.h"
#include "power/power_options.h"
#include "power/power_run.h"
#include "support/memory_io.h"

using analysis::PlanningField;
using analysis::PlanningGoal;
using analysis::PlanningInputs;
using analysis::PlanningTest;

// Registers PlanningInputs with Qt's meta-type system, which QTest::addColumn and QFETCH need in
// order to carry it as a data column.
Q_DECLARE_METATYPE(PlanningInputs)

namespace {

// The cells of one power-command result row that the tests compare; n and power stay 0 when their
// cells are empty.
struct CommandAnswer {
    int n = 0;
    double power = 0;
    double limit = 0;
    std::string note;
};

// nalf_it-power's answer to one CSV row (its columns named in header).
CommandAnswer RunCommand(const std::string& header, const std::string& row)
{
    // The command reads the header and one data row from memory, writes its CSV into sink, and
    // collects its diagnostics in messages.
    command::MemorySource source(header + "\n" + row + "\n", 64);
    command::MemorySink sink;
    command::RecordedMessages messages;
    power::Run(power::Options{}, source, "test", sink, messages);
    std::string out = sink.Bytes();
    out = out.substr(out.find('\n') + 1);  // line,test,...,n,power,limit,error
    // Splitting starts with one empty field and skips newlines, so an empty cell becomes an empty
    // string and fields[i] is column i of the layout above: 8 is n, 9 power, 10 limit, 11 the
    // error note.
    std::vector<std::string> fields(1);
    for (const char c : out)
        if (c == ',')
            fields.emplace_back();
        else if (c != '\n')
            fields.back() += c;
    CommandAnswer answer;
    // std::from_chars leaves value unchanged when the text does not parse, so a bad cell reads as
    // the default 0.
    const auto number = [](const std::string& text, auto& value) {
        std::from_chars(text.data(), text.data() + text.size(), value);
    };
    // n and power may be empty and then stay 0; limit is parsed unconditionally, and a row ending
    // at limit gets an empty note.
    if (!fields[8].empty())
        number(fields[8], answer.n);
    if (!fields[9].empty())
        number(fields[9], answer.power);
    number(fields[10], answer.limit);
    answer.note = fields.size() > 11 ? fields[11] : "";
    return answer;
}

// Builds the inputs as typed text; alpha defaults to the comma form, matching the ',' separator
// that most tests read with.
PlanningInputs Inputs(PlanningTest test, const char* x, const char* y, const char* r, int tails, bool fixed,
                      PlanningGoal goal, const char* n, const char* target, const char* alpha = "0,05")
{
    PlanningInputs in;
    in.test = test;
    in.effectX = x;
    in.effectY = y;
    in.r = r;
    in.alpha = alpha;
    in.tails = tails;
    in.fixedCase = fixed;
    in.goal = goal;
    in.n = n;
    in.target = target;
    return in;
}

} // namespace

class TestPlanningModel : public QObject {
    Q_OBJECT
private slots:
    void answersAreTheCommands_data();
    void answersAreTheCommands();
    void refusals_data();
    void refusals();
    void curveRange_data();
    void curveRange();
    void ticks();
    void cancelledBeforeTheCurve();
    void shownWords();
    void stateKeepsTheInputs();
};

void TestPlanningModel::answersAreTheCommands_data()
{
    QTest::addColumn<PlanningInputs>("inputs");
    QTest::addColumn<QString>("row");  // the same scenario in the command's columns
    QTest::addColumn<QString>("shownPower");  // the command's power rounded by hand

    const auto D = PlanningTest::Deficit, F = PlanningTest::Difference;
    const auto P = PlanningGoal::Power, S = PlanningGoal::SampleSize;
    // Row cells follow RunCommand's header: test, effect_x, effect_y, r, n, target_power, alpha,
    // tails, case. The inputs give the same values with comma decimals; for example, effect -2
    // with n 20 and no target asks for power.
    QTest::newRow("deficit power at 20") << Inputs(D, "-2", "", "", 1, false, P, "20", "")
                                         << "deficit,-2,,,20,,0.05,1,random" << "0,5936";
    QTest::newRow("deficit smallest n") << Inputs(D, "-2", "", "", 1, false, S, "", "0,6")
                                        << "deficit,-2,,,,0.6,0.05,1,random" << "0,6013";
    // An empty shownPower skips the displayed-power check; this row also gives alpha as the point
    // form '0.01' under the comma separator.
    QTest::newRow("deficit fixed two-tailed") << Inputs(D, "1.5", "", "", 2, true, P, "12", "", "0.01")
                                              << "deficit,1.5,,,12,,0.01,2,fixed" << "";
    QTest::newRow("difference random power") << Inputs(F, "-1", "0", "0,5", 2, false, P, "45", "")
                                             << "difference,-1,0,0.5,45,,0.05,2,random" << "0,1611";
    QTest::newRow("difference fixed smallest n") << Inputs(F, "-2", "0,5", "0,3", 2, true, S, "", "0,9")
                                                 << "difference,-2,0.5,0.3,,0.9,0.05,2,fixed" << "";
    // Effect -1 cannot reach 0.8 (shownWords gives this scenario's limit as about 0.2595), so n is
    // 0 and the command writes a note.
    QTest::newRow("unreachable target") << Inputs(D, "-1", "", "", 1, false, S, "", "0,8")
                                        << "deficit,-1,,,,0.8,0.05,1,random" << "";
}

void TestPlanningModel::answersAreTheCommands()
{
    QFETCH(PlanningInputs, inputs);
    QFETCH(QString, row);
    QFETCH(QString, shownPower);

    const analysis::PlanningRead read = analysis::ReadPlanning(inputs, ',');
    // Every row must read without refusals, and ComputePlanning returns true when it is not
    // cancelled, so an outcome exists to compare.
    QVERIFY(read.refusals.empty());
    std::atomic<bool> cancelled{false};
    analysis::PlanningOutcome outcome;
    QVERIFY(analysis::ComputePlanning(read.question, cancelled, outcome));

    const CommandAnswer command =
        RunCommand("test,effect_x,effect_y,r,n,target_power,alpha,tails,case", row.toStdString());
    QCOMPARE(outcome.answer.n, command.n);
    // QCOMPARE compares doubles with Qt's relative fuzzy comparison, not exact equality.
    QCOMPARE(outcome.answer.power, command.power);
    QCOMPARE(outcome.answer.limit, command.limit);
    // The command writes a note exactly when the model finds no n, so an empty note must go with n
    // > 0.
    QCOMPARE(command.note.empty(), outcome.answer.n > 0);

    const analysis::PlanningShown shown = analysis::ShowPlanning(read.question, outcome.answer, ',');
    // The displayed power is found by its caption 'Potenza:' and must appear at least once with
    // the hand-rounded text.
    if (!shownPower.isEmpty()) {
        bool found = false;
        for (const analysis::ShownRow& r : shown.rows)
            if (r.caption == "Potenza:") {
                QCOMPARE(QString::fromStdString(r.value), shownPower);
                found = true;
            }
        QVERIFY(found);
    }
    // The curve passes through the answer, and its other points are the
    // command's powers at their n.
    const analysis::PowerCurve& curve = outcome.curve;
    QVERIFY(!curve.points.empty());
    // Every curve starts at n 3 and ends at nLast; when an answer exists, the curve extends beyond
    // it and marks it.
    QCOMPARE(curve.points.front().n, 3);
    QCOMPARE(curve.points.back().n, curve.nLast);
    if (outcome.answer.n > 0) {
        QVERIFY(curve.nLast > outcome.answer.n);
        QCOMPARE(curve.markedN, outcome.answer.n);
    }
    // The middle point is checked on its own: the row is split into cells, n is set to the point's
    // n and target_power is cleared, so the command computes the power at that n.
    const analysis::PowerCurvePoint middle = curve.points[curve.points.size() / 2];
    std::string asked = row.toStdString();
    std::vector<std::string> cells(1);
    for (const char c : asked)
        if (c == ',')
            cells.emplace_back();
        else
            cells.back() += c;
    cells[4] = std::to_string(middle.n);
    cells[5].clear();
    std::string at;
    // Rejoins the cells with commas, with no comma before the first.
    for (std::size_t i = 0; i < cells.size(); ++i)
        at += (i ? "," : "") + cells[i];
    QCOMPARE(middle.power, RunCommand("test,effect_x,effect_y,r,n,target_power,alpha,tails,case", at).power);
}

void TestPlanningModel::refusals_data()
{
    QTest::addColumn<PlanningInputs>("inputs");
    QTest::addColumn<char>("decimal");
    QTest::addColumn<QStringList>("expected");  // "field: text", in the fields' order

    const auto D = PlanningTest::Deficit, F = PlanningTest::Difference;
    const auto P = PlanningGoal::Power, S = PlanningGoal::SampleSize;
    // The field numbers in the expected texts are PlanningField values cast to int; the messages
    // show 0 as effect on X, 2 as r, 3 as alpha, 4 as n and 5 as the target.
    QTest::newRow("all good, comma") << Inputs(D, "-2", "", "", 1, false, P, "20", "") << ',' << QStringList{};
    // A point is accepted as the decimal mark under the comma separator, but the reverse is
    // refused (the row 'comma under a point').
    QTest::newRow("point accepted under a comma")
        << Inputs(F, "-1.5", "0.5", "0.25", 2, false, P, "20", "", "0.05") << ',' << QStringList{};
    QTest::newRow("minus sign and spaces")
        << Inputs(D, " \xE2\x88\x92" "2 ", "", "", 1, false, P, " 20", "") << ',' << QStringList{};
    // A deficit test asking for power reads neither effect Y nor the target, so 'abc' and 'x'
    // there raise nothing.
    QTest::newRow("unused fields are not read")
        << Inputs(D, "-2", "abc", "", 1, false, P, "20", "x", "0.05") << '.' << QStringList{};
    QTest::newRow("missing effect") << Inputs(D, "", "", "", 1, false, P, "20", "") << ','
                                    << QStringList{
                                           "0: Manca l'effetto atteso su X, in deviazioni standard (per esempio -1)."};
    QTest::newRow("not a number") << Inputs(D, "due", "", "", 1, false, P, "20", "") << ','
                                  << QStringList{"0: 'due' non \xC3\xA8 un numero."};
    QTest::newRow("comma under a point") << Inputs(D, "-2", "", "", 1, false, P, "20", "", "0,05") << '.'
                                         << QStringList{"3: '0,05': il separatore decimale \xC3\xA8 il punto."};
    // A number holding both a point and a comma is refused rather than read as having a thousands
    // mark.
    QTest::newRow("both marks") << Inputs(D, "-1.000,5", "", "", 1, false, P, "20", "") << ','
                                << QStringList{"0: '-1.000,5': usare un solo separatore decimale."};
    QTest::newRow("effect too large")
        << Inputs(D, "12", "", "", 1, false, P, "20", "") << ','
        << QStringList{"0: L'effetto deve essere compreso tra -10 e 10 deviazioni standard."};
    QTest::newRow("r of one") << Inputs(F, "-1", "0", "1", 2, false, P, "20", "") << ','
                              << QStringList{"2: La correlazione deve essere strettamente compresa tra -1 e 1."};
    QTest::newRow("n not whole")
        << Inputs(D, "-2", "", "", 1, false, P, "2,5", "") << ','
        << QStringList{"4: La numerosit\xC3\xA0 dei controlli deve essere un intero da 3 a 100000."};
    QTest::newRow("target of one")
        << Inputs(D, "-2", "", "", 1, false, S, "", "1") << ','
        << QStringList{"5: La potenza voluta deve essere strettamente compresa tra 0 e 1."};
    // There is one refusal per bad field, in field order: missing effect X, r -1,2, alpha 2 and
    // target 0. Effect Y 0 is valid, and n is not read for a sample-size goal.
    QTest::newRow("every bad field at once")
        << Inputs(F, "", "0", "-1,2", 2, false, S, "", "0", "2") << ','
        << QStringList{"0: Manca l'effetto atteso su X, in deviazioni standard (per esempio -1).",
                       "2: La correlazione deve essere strettamente compresa tra -1 e 1.",
                       "3: Il livello deve essere strettamente compreso tra 0 e 1.",
                       "5: La potenza voluta deve essere strettamente compresa tra 0 e 1."};
    // Each missing-value message gives its example with the separator in use, here the point.
    QTest::newRow("missing figures say an example with the separator")
        << Inputs(F, "-1", "0", "", 2, false, S, "", "", "") << '.'
        << QStringList{"2: Manca la correlazione tra X e Y nei controlli (per esempio 0.5).",
                       "3: Manca il livello alfa (per esempio 0.05).",
                       "5: Manca la potenza desiderata (per esempio 0.80)."};
}

void TestPlanningModel::refusals()
{
    QFETCH(PlanningInputs, inputs);
    QFETCH(char, decimal);
    QFETCH(QStringList, expected);
    const analysis::PlanningRead read = analysis::ReadPlanning(inputs, decimal);
    QStringList got;
    for (const analysis::PlanningRefusal& r : read.refusals)
        got << QString::number(static_cast<int>(r.field)) + ": " + QString::fromStdString(r.text);
    QCOMPARE(got, expected);
    // Only accepted rows that used the minus sign check the parsed value.
    if (expected.isEmpty() && inputs.effectX.find("\xE2\x88\x92") != std::string::npos)
        QCOMPARE(read.question.effectX, -2.0);
}

void TestPlanningModel::curveRange_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("nLast");
    QTest::addColumn<bool>("logAxis");
    QTest::addColumn<int>("count");  // -1: not checked beyond the bound

    // With answer 10 the curve runs to 30 and has every n from 3 to 30, which is 28 points.
    QTest::newRow("small answer: every n") << 10 << 30 << false << 28;
    // In these rows nLast is twice the answer: 100 keeps a linear axis, while 102 switches to a
    // logarithmic one.
    QTest::newRow("linear, thinned") << 50 << 100 << false << -1;
    QTest::newRow("wide range: log") << 51 << 102 << true << -1;
    // With no answer the curve runs to 1000 on a log axis; a large answer is capped at the
    // search's end, 100000.
    QTest::newRow("none found") << 0 << 1000 << true << -1;
    QTest::newRow("capped at the search's end") << 90000 << 100000 << true << -1;
}

void TestPlanningModel::curveRange()
{
    QFETCH(int, answer);
    QFETCH(int, nLast);
    QFETCH(bool, logAxis);
    QFETCH(int, count);
    analysis::PowerAnswer a;
    a.n = answer;
    // PlanCurve gets an empty question and an answer with only n set, so these rows exercise the
    // range through n alone.
    const analysis::CurvePlan plan = analysis::PlanCurve({}, a);
    QCOMPARE(plan.nLast, nLast);
    QCOMPARE(plan.logAxis, logAxis);
    QCOMPARE(plan.ns.front(), 3);
    QCOMPARE(plan.ns.back(), nLast);
    // The planned ns must be strictly increasing, at most 102 of them, and must include the answer
    // when there is one.
    QVERIFY(std::is_sorted(plan.ns.begin(), plan.ns.end()));
    QVERIFY(std::adjacent_find(plan.ns.begin(), plan.ns.end()) == plan.ns.end());
    QVERIFY(plan.ns.size() <= 102);
    if (count >= 0)
        QCOMPARE(static_cast<int>(plan.ns.size()), count);
    if (answer > 0)
        QVERIFY(std::binary_search(plan.ns.begin(), plan.ns.end(), answer));
}

void TestPlanningModel::ticks()
{
    analysis::PowerCurve curve;
    curve.nLast = 30;
    QStringList labels;
    for (const analysis::AxisTick& t : analysis::SampleSizeTicks(curve))
        labels << QString::fromStdString(t.label);
    // Linear ticks start at the first n, 3, then run in steps of 5 from 10 up to nLast 30.
    QCOMPARE(labels, (QStringList{"3", "10", "15", "20", "25", "30"}));

    curve.nLast = 1000;
    curve.logAxis = true;
    labels.clear();
    const std::vector<analysis::AxisTick> log = analysis::SampleSizeTicks(curve);
    for (const analysis::AxisTick& t : log)
        labels << QString::fromStdString(t.label);
    // Log ticks go 5, 10, 20, 50 and so on after the first n, 3, with their positions running from
    // 0 at n 3 to 1 at nLast.
    QCOMPARE(labels, (QStringList{"3", "5", "10", "20", "50", "100", "200", "500", "1000"}));
    QCOMPARE(log.front().at, 0.0);
    QCOMPARE(log.back().at, 1.0);
    // 10 lies log(10/3) / log(1000/3) along the axis.
    QVERIFY(std::abs(log[2].at - 0.207255) < 1e-6);

    labels.clear();
    for (const analysis::AxisTick& t : analysis::PowerTicks(','))
        labels << QString::fromStdString(t.label);
    // Power ticks are fixed at steps of 0.2 and use the given decimal separator; 0 and 1 are
    // written without decimals.
    QCOMPARE(labels, (QStringList{"0", "0,2", "0,4", "0,6", "0,8", "1"}));
}

void TestPlanningModel::cancelledBeforeTheCurve()
{
    const analysis::PlanningRead read = analysis::ReadPlanning(
        Inputs(PlanningTest::Difference, "-1", "0", "0,5", 2, false, PlanningGoal::Power, "20", ""), ',');
    // The flag is set before the call, so ComputePlanning returns false and leaves the curve
    // without points.
    std::atomic<bool> cancelled{true};
    analysis::PlanningOutcome outcome;
    QVERIFY(!analysis::ComputePlanning(read.question, cancelled, outcome));
    QVERIFY(outcome.curve.points.empty());
}

void TestPlanningModel::shownWords()
{
    // The limit 0.259511022841444 of a random case one SD below (the command's).
    const analysis::PlanningRead read = analysis::ReadPlanning(
        Inputs(PlanningTest::Deficit, "-1", "", "", 1, false, PlanningGoal::SampleSize, "", "0,8"), ',');
    // The answer's n stays 0, which shows as 'nessuno'; the limit shows to four decimals with a
    // comma, 0,2595.
    analysis::PowerAnswer answer;
    answer.limit = 0.259511022841444;
    const analysis::PlanningShown shown = analysis::ShowPlanning(read.question, answer, ',');
    QCOMPARE(shown.rows.size(), std::size_t(2));
    QCOMPARE(shown.rows[0].caption, std::string("Controlli necessari:"));
    QCOMPARE(shown.rows[0].value, std::string("nessuno"));
    QCOMPARE(shown.rows[1].value, std::string("0,2595"));
    QCOMPARE(shown.summary, std::string("La potenza desiderata 0,8 non \xC3\xA8 raggiungibile: al crescere dei "
                                        "controlli la potenza tende a 0,2595, e nessun numero di controlli da 3 "
                                        "a 100000 arriva a 0,8."));
    // The scenario line writes the negative effect with the Unicode minus sign and names the
    // one-tailed direction as the effect's.
    QCOMPARE(shown.scenario, std::string("Test del deficit su X; effetto atteso \xE2\x88\x92" "1 DS (sotto la media "
                                         "dei controlli); alfa 0,05, unilaterale nella direzione dell'effetto; "
                                         "caso casuale."));

    const analysis::PlanningRead difference = analysis::ReadPlanning(
        Inputs(PlanningTest::Difference, "0", "-1,5", "0,5", 2, true, PlanningGoal::Power, "20", ""), '.');
    // Under a point separator the commas in -1,5 and 0,5 are refused, so the point-decimal inputs
    // are read again for the scenario check.
    QVERIFY(difference.refusals.empty() == false);  // a comma under a point
    const analysis::PlanningRead d = analysis::ReadPlanning(
        Inputs(PlanningTest::Difference, "0", "-1.5", "0.5", 2, true, PlanningGoal::Power, "20", "", "0.05"), '.');
    QVERIFY(d.refusals.empty());
    QCOMPARE(analysis::ShowPlanning(d.question, answer, '.').scenario,
             std::string("Test della differenza tra X e Y; effetti attesi 0 DS su X e \xE2\x88\x92" "1.5 DS su Y (Y "
                         "\xC3\xA8 il test pi\xC3\xB9 debole); r = 0.5; alfa 0.05, bilaterale; caso fisso."));
    // 0.99996, which rounds to 1 at four decimals, shows as '> 0,9999' and 0.00004 as '< 0,0001',
    // while exactly 1 shows as 1,0000.
    QCOMPARE(analysis::FormatPower(0.99996, ','), std::string("> 0,9999"));
    QCOMPARE(analysis::FormatPower(0.00004, ','), std::string("< 0,0001"));
    QCOMPARE(analysis::FormatPower(1.0, ','), std::string("1,0000"));
}

void TestPlanningModel::stateKeepsTheInputs()
{
    const PlanningInputs typed = Inputs(PlanningTest::Difference, "-1,5", "0,25", "0,4", 2, true,
                                        PlanningGoal::SampleSize, "33", "0,9", "0,01");
    // A round trip through the state map with the same separator must give back every typed text
    // unchanged.
    const PlanningInputs back = analysis::PlanningInputsFromState(analysis::PlanningInputsToState(typed), ',');
    QCOMPARE(back.test, typed.test);
    QCOMPARE(back.effectX, typed.effectX);
    QCOMPARE(back.effectY, typed.effectY);
    QCOMPARE(back.r, typed.r);
    QCOMPARE(back.alpha, typed.alpha);
    QCOMPARE(back.tails, 2);
    QVERIFY(back.fixedCase);
    QCOMPARE(back.goal, PlanningGoal::SampleSize);
    QCOMPARE(back.n, typed.n);
    QCOMPARE(back.target, typed.target);

    // Read back under a point separator, the commas become points; damaged
    // or missing values take the defaults.
    std::map<std::string, std::string> state = analysis::PlanningInputsToState(typed);
    // An unknown test name falls back to Deficit, a damaged n to 20, and an alpha missing from the
    // key 'alfa' to 0.05.
    state["test"] = "qualcosa";
    state["n"] = std::string("\xFF\xFE");
    state.erase("alfa");
    const PlanningInputs point = analysis::PlanningInputsFromState(state, '.');
    QCOMPARE(point.test, PlanningTest::Deficit);
    // Stored comma decimals are rewritten with the point when read back under '.', so -1,5 becomes
    // -1.5.
    QCOMPARE(point.effectX, std::string("-1.5"));
    QCOMPARE(point.n, std::string("20"));
    QCOMPARE(point.alpha, std::string("0.05"));
}

// Runs the tests without creating a QApplication, which these model-only tests do not use.
QTEST_APPLESS_MAIN(TestPlanningModel)
#include "tst_analysis_planning.moc"
