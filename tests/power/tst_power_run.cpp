// nalf_it-power's run as a library call: the CSV in and out, defaults,
// refusals naming the field, unreachable targets, the Italian convention,
// exit statuses, and the command line's options. Numbers are checked
// against published values or the normal table, never against the
// command's own earlier output.

#include <QtTest>

#include <cmath>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <string>
#include <vector>

#include "power/power_options.h"
#include "power/power_run.h"
#include "support/memory_io.h"

namespace {

// One run's exit status, its output bytes, and the text it sent to the message sink.
struct Result {
    int status = -1;
    std::string out;
    std::string messages;
};

// Runs with default options, naming the source "lo standard input", the name used when no file is
// given.
Result RunCsv(const std::string& input)
{
    command::MemorySource source(input, 7);  // small chunks: lines cross reads
    command::MemorySink sink;
    command::RecordedMessages messages;
    Result r;
    r.status = power::Run(power::Options{}, source, "lo standard input", sink, messages);
    r.out = sink.Bytes();
    r.messages = messages.text;
    return r;
}

// Splits at sep except inside double quotes, and the quotes stay in the parts. For example,
// a,"1,5",b gives a, "1,5" and b. Empty text gives one empty part, and a trailing sep gives an
// empty last part.
std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == sep && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The output's lines without their line ends.
std::vector<std::string> Lines(const std::string& out)
{
    std::vector<std::string> lines = Split(out, '\n');
    // A final line end leaves an empty last part, which is dropped here.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Strips one pair of enclosing quotes and turns every comma into a point, so "0,70" reads as 0.70.
// stod throws on text that is not a number, which fails the test.
double Number(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    for (char& c : text)
        if (c == ',')
            c = '.';
    return std::stod(text);
}

// The comma-separated header without its line end, compared with the first of Lines().
const std::string Header = "line,test,effect_x,effect_y,r,alpha,tails,case,n,power,limit,error";

} // namespace

class TestPowerRun : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void refusals_data();
    void refusals();
    void unreachableTargetIsAnAnswer();
    void unreachableNamesTheFixedCasesN();
    void italianInputItalianOutput();
    void noHeaderIsAUsageError();
    void headerColumnRefused_data();
    void headerColumnRefused();
    void emptyInputWritesTheHeader();
    void progressCountsScenarios();
    void scenarioFromOptions();
    void options_data();
    void options();
};

// A negative tolerance turns off the closeness check. Those rows then get only range checks,
// except "sample size", which checks that the power found reaches the target.
void TestPowerRun::answers_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("echo");  // line,test,...,case,n as written back
    QTest::addColumn<double>("power");
    QTest::addColumn<double>("tolerance");
    // The echo shows alpha as given, one tail by default and the random case.
    QTest::newRow("published deficit") << "test,effect_x,n,alpha\ndeficit,-2,10,0.1\n"
                                       << "2,deficit,-2,,,0.1,1,random,10" << 0.7039033 << 5e-8;
    // The columns may come in any order; the echo follows the output's fixed order.
    QTest::newRow("published two-tailed") << "alpha,tails,n,effect_x,test\n0.05,2,16,-2,deficit\n"
                                          << "2,deficit,-2,,,0.05,2,random,16" << 0.4428042 << 5e-8;
    QTest::newRow("difference defaults to two tails")
        << "test,effect_x,effect_y,r,n\ndifference,-2,-0.5,0.5,10\n"
        << "2,difference,-2,-0.5,0.5,0.05,2,random,10" << 0.2410 << 5e-5;
    QTest::newRow("fixed case") << "test,effect_x,effect_y,r,n,case\ndifference,-2,-0.5,0.5,10,fixed\n"
                                << "2,difference,-2,-0.5,0.5,0.05,2,fixed,10" << 0.1191 << 5e-5;
    QTest::newRow("header in any case, empty cells take the defaults")
        << "TEST,Effect_X,N,Alpha,Tails,CASE\ndeficit,-2,10,,,\n"
        << "2,deficit,-2,,,0.05,1,random,10" << 0.0 << -1.0;
    // target_power of 0.6 makes the command find n (24 here) and report the power reached at that
    // n.
    QTest::newRow("sample size") << "test,effect_x,target_power\ndeficit,-2,0.6\n"
                                 << "2,deficit,-2,,,0.05,1,random,24" << 0.6 << -1.0;
}

void TestPowerRun::answers()
{
    QFETCH(QString, input);
    QFETCH(QString, echo);
    QFETCH(double, power);
    QFETCH(double, tolerance);
    const Result r = RunCsv(input.toStdString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.messages, std::string());
    const std::vector<std::string> lines = Lines(r.out);
    QCOMPARE(int(lines.size()), 2);
    QCOMPARE(lines[0], Header);
    const std::vector<std::string> fields = Split(lines[1], ',');
    // Every answer line has the header's twelve fields.
    QCOMPARE(int(fields.size()), 12);
    // Fields 0 to 8 rejoined with commas must equal echo.
    std::string start = fields[0];
    for (int i = 1; i <= 8; ++i)
        start += "," + fields[i];
    QCOMPARE(QString::fromStdString(start), echo);
    const double value = Number(fields[9]);
    QVERIFY(value > 0 && value < 1);
    // The limit column must hold a figure from 0 to 1.
    QVERIFY(Number(fields[10]) >= 0 && Number(fields[10]) <= 1);
    QCOMPARE(fields[11], std::string());
    // Rows with a positive tolerance are checked against their published value. The sample-size
    // row only needs a power of at least its target.
    if (tolerance > 0)
        QVERIFY2(std::fabs(value - power) <= tolerance, fields[9].c_str());
    else if (QByteArray(QTest::currentDataTag()) == "sample size")
        QVERIFY(value >= power);
}

void TestPowerRun::refusals_data()
{
    // Each row's cells follow the header the test builds in refusals(), in the order test,
    // effect_x, effect_y, r, n, target_power, alpha, tails, case.
    QTest::addColumn<QString>("row");      // under the header below
    QTest::addColumn<QString>("message");  // the error column
    const QString header = "test,effect_x,effect_y,r,n,target_power,alpha,tails,case\n";
    QTest::newRow("n below 3") << "deficit,-2,,,2,,,," << "n: la numerosità dei controlli deve essere un intero da 3 a 100000.";
    QTest::newRow("n fractional") << "deficit,-2,,,10.5,,,," << "n: la numerosità dei controlli deve essere un intero da 3 a 100000.";
    QTest::newRow("r at 1") << "difference,-2,0,1,10,,,," << "r: la correlazione deve essere strettamente compresa tra -1 e 1.";
    QTest::newRow("r below -1") << "difference,-2,0,-1.5,10,,,," << "r: la correlazione deve essere strettamente compresa tra -1 e 1.";
    QTest::newRow("alpha 0") << "deficit,-2,,,10,,0,," << "alpha: il livello deve essere strettamente compreso tra 0 e 1.";
    QTest::newRow("alpha 1") << "deficit,-2,,,10,,1,," << "alpha: il livello deve essere strettamente compreso tra 0 e 1.";
    QTest::newRow("target 1") << "deficit,-2,,,,1,,," << "target_power: la potenza voluta deve essere strettamente compresa tra 0 e 1.";
    // An n and a target together are refused rather than one being chosen.
    QTest::newRow("both n and target") << "deficit,-2,,,10,0.8,,," << "n, target_power: va dato uno solo dei due.";
    QTest::newRow("neither n nor target") << "deficit,-2,,,,,,," << "n, target_power: ne va dato uno (la numerosità o la potenza voluta).";
    QTest::newRow("missing effect") << "deficit,,,,10,,,," << "effect_x: manca (l'effetto sul test X in deviazioni standard).";
    QTest::newRow("missing effect_y") << "difference,-2,,0.5,10,,,," << "effect_y: manca (l'effetto sul test Y in deviazioni standard).";
    QTest::newRow("missing r") << "difference,-2,0,,10,,,," << "r: manca (la correlazione tra X e Y nella popolazione).";
    QTest::newRow("r for a deficit") << "deficit,-2,,0.5,10,,,," << "r: vale solo per il test difference.";
    QTest::newRow("not a number") << "deficit,abc,,,10,,,," << "effect_x: 'abc' non è un numero.";
    QTest::newRow("effect too large") << "deficit,-12,,,10,,,," << "effect_x: l'effetto deve essere compreso tra -10 e 10 deviazioni standard.";
    QTest::newRow("unknown test") << "ratio,-2,,,10,,,," << "test: 'ratio' non è un test noto (deficit o difference).";
    QTest::newRow("tails 3") << "deficit,-2,,,10,,,3," << "tails: '3' non va bene: le code sono 1 o 2.";
    QTest::newRow("unknown case") << "deficit,-2,,,10,,,,mixed" << "case: 'mixed' non è un modello noto (random o fixed).";
}

void TestPowerRun::refusals()
{
    // The refused row, then a good one that is still computed; exit status 1.
    QFETCH(QString, row);
    QFETCH(QString, message);
    const std::string input = "test,effect_x,effect_y,r,n,target_power,alpha,tails,case\n" + row.toStdString()
                              + "\ndeficit,-2,,,10,,,,\n";
    const Result r = RunCsv(input);
    QCOMPARE(r.status, 1);
    const std::vector<std::string> lines = Lines(r.out);
    QCOMPARE(int(lines.size()), 3);
    const std::vector<std::string> refused = Split(lines[1], ',');
    // A refused row still has twelve fields: its line number, ten empty fields, and the message.
    QCOMPARE(int(refused.size()), 12);
    QCOMPARE(refused[0], std::string("2"));
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(refused[i], std::string());
    std::string error = refused[11];
    if (error.size() >= 2 && error.front() == '"')  // quoted when it holds a comma
        error = error.substr(1, error.size() - 2);
    QCOMPARE(QString::fromStdString(error), message);
    // rfind(prefix, 0) == 0 is a starts-with test: the good row is written with its defaults
    // filled in.
    QVERIFY(lines[2].rfind("3,deficit,-2,,,0.05,1,random,10,", 0) == 0);
}

void TestPowerRun::unreachableTargetIsAnAnswer()
{
    // The limit of a random case with d = -2, one-tailed .05: Phi(2 - 1.6448536) = 0.63876.
    const Result r = RunCsv("test,effect_x,target_power\ndeficit,-2,0.7\n");
    QCOMPARE(r.status, 0);
    const std::vector<std::string> fields = Split(Lines(r.out)[1], ',');
    // With the target out of reach, n and power stay empty, and the limit field carries the
    // highest power reachable.
    QCOMPARE(fields[8], std::string());
    QCOMPARE(fields[9], std::string());
    QVERIFY(std::fabs(Number(fields[10]) - 0.6387600313) < 1e-9);
    QVERIFY(fields[11].find("non raggiungibile") != std::string::npos);
    // The note quotes the limit to seven figures.
    QVERIFY(fields[11].find("0.6387600") != std::string::npos);
}

// Beyond the random case's limit, the note names the model and what the
// limit is, and gives the n the fixed case needs for the target. That n is
// checked against Boost's noncentral t: for a fixed case d SDs out, t sqrt(n
// + 1) is noncentral t with n - 1 df and noncentrality d sqrt(n), so the
// one-tailed power at n is its distribution at -t(1 - alpha, n - 1) sqrt(n + 1).
void TestPowerRun::unreachableNamesTheFixedCasesN()
{
    // A target of 0.8 lies above the 0.63876 limit of the random case with d = -2.
    const Result r = RunCsv("test,effect_x,target_power\ndeficit,-2,0.8\n");
    QCOMPARE(r.status, 0);
    // Split keeps quoted commas, so the note, which contains commas and is quoted, is the last
    // field.
    const std::string note = Split(Lines(r.out)[1], ',').back();
    QVERIFY2(note.find("non raggiungibile con il modello random del caso") != std::string::npos, note.c_str());
    // Its accented letters are UTF-8 once: "è", "variabilità".
    QVERIFY2(note.find("la potenza con infiniti controlli, \xC3\xA8 ") != std::string::npos, note.c_str());
    QVERIFY2(note.find("variabilit\xC3\xA0)") != std::string::npos, note.c_str());
    const std::string marker = "Con il modello fixed";
    QVERIFY2(note.find(marker) != std::string::npos, note.c_str());
    const std::size_t at = note.find("si raggiunge con n = ");
    QVERIFY2(at != std::string::npos, note.c_str());
    // stoi reads the digits after the marker and stops at the first non-digit.
    const int n = std::stoi(note.substr(at + std::string("si raggiunge con n = ").size()));
    // critical is the one-tailed .05 point of t with n - 1 df. The noncentrality is -2 sqrt(n)
    // because d is -2, as in the comment above.
    const auto fixedPower = [](int controls) {
        const double df = controls - 1;
        const double critical = boost::math::quantile(boost::math::students_t(df), 0.95);
        return boost::math::cdf(boost::math::non_central_t(df, -2 * std::sqrt(double(controls))),
                                -critical * std::sqrt(controls + 1.0));
    };
    // n is the smallest size that works: n reaches 0.8 and n - 1 falls short.
    QVERIFY2(fixedPower(n) >= 0.8, note.c_str());
    QVERIFY2(fixedPower(n - 1) < 0.8, note.c_str());

    // A fixed case whose target lies beyond its own limit gets no such n.
    const Result fixed = RunCsv("test,effect_x,target_power,case\ndeficit,-1,0.99,fixed\n");
    const std::string fixedNote = Split(Lines(fixed.out)[1], ',').back();
    QVERIFY2(fixedNote.find("con il modello fixed del caso") != std::string::npos, fixedNote.c_str());
    QVERIFY2(fixedNote.find("si raggiunge con") == std::string::npos, fixedNote.c_str());
}

void TestPowerRun::italianInputItalianOutput()
{
    // Semicolon-separated input with a decimal comma is read as Italian, and the output follows
    // it.
    const Result r = RunCsv("test;effect_x;n;alpha;tails\ndeficit;-2;16;0,05;2\n");
    QCOMPARE(r.status, 0);
    const std::vector<std::string> lines = Lines(r.out);
    QCOMPARE(lines[0], std::string("line;test;effect_x;effect_y;r;alpha;tails;case;n;power;limit;error"));
    const std::vector<std::string> fields = Split(lines[1], ';');
    // figures with a decimal comma are quoted, so that a reader splitting at
    // commas (Calc's default import) keeps each whole
    QCOMPARE(fields[5], std::string("\"0,05\""));
    // The power of about 0.4428042 is written quoted, with a decimal comma.
    QVERIFY(fields[9].rfind("\"0,442804", 0) == 0);
    QVERIFY(std::fabs(Number(fields[9]) - 0.4428042) < 5e-8);
    // decimal commas alone, in a comma-separated file (quoted), also make it Italian
    const Result quoted = RunCsv("test,effect_x,n,alpha\ndeficit,\"-1,5\",10,\"0,1\"\n");
    QCOMPARE(quoted.status, 0);
    QVERIFY(quoted.out.rfind("line;test;", 0) == 0);
    QVERIFY(Lines(quoted.out)[1].rfind("2;deficit;\"-1,5\";;;\"0,1\";1;random;10;", 0) == 0);
}

// A header column that is unknown, or named twice (in any case), refuses
// every row with a message naming it; nothing is taken silently.
void TestPowerRun::headerColumnRefused_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("message");
    // The unknown column's message lists every known column.
    QTest::newRow("unknown") << "test,effect_x,efect_y,n"
                             << "'efect_y': colonna sconosciuta (le colonne sono test, effect_x, effect_y, r, n, "
                                "target_power, alpha, tails, case).";
    QTest::newRow("repeated") << "test,effect_x,effect_x,n"
                              << "'effect_x': colonna ripetuta nell'intestazione (ogni colonna va data una volta "
                                 "sola).";
    QTest::newRow("repeated in another case") << "test,effect_x,n,Effect_X"
                                              << "'Effect_X': colonna ripetuta nell'intestazione (ogni colonna va "
                                                 "data una volta sola).";
}

void TestPowerRun::headerColumnRefused()
{
    QFETCH(QString, header);
    QFETCH(QString, message);
    // Two data rows, so the test can show that every row gets the header's message, not just the
    // first.
    const Result r = RunCsv(header.toStdString() + "\ndeficit,-2,-1,10\ndeficit,-2,-1,12\n");
    QCOMPARE(r.status, 1);
    const std::vector<std::string> lines = Lines(r.out);
    // The header plus the two refused rows; status 1, as for any refused row.
    QCOMPARE(int(lines.size()), 3);
    for (int i = 1; i <= 2; ++i) {
        std::string error = Split(lines[i], ',').back();
        if (error.size() >= 2 && error.front() == '"')  // quoted when it holds a comma
            error = error.substr(1, error.size() - 2);
        QCOMPARE(QString::fromStdString(error), message);
    }
}

void TestPowerRun::noHeaderIsAUsageError()
{
    // Without a header the first line's cells cannot be read as column names. The run stops with
    // status 2 and a message that mentions the header.
    const Result r = RunCsv("deficit,-2,10\n");
    QCOMPARE(r.status, 2);
    QVERIFY(r.messages.find("intestazione") != std::string::npos);
}

void TestPowerRun::emptyInputWritesTheHeader()
{
    // Empty input still gives the header line and status 0.
    const Result r = RunCsv("");
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, Header + "\n");
}

// A file's run reports the scenarios written and the bytes read so far, for
// the progress line: both only grow, and end at every row and the whole input.
void TestPowerRun::progressCountsScenarios()
{
    const std::string input = "test,effect_x,n\ndeficit,-2,10\ndeficit,-1,20\ndeficit,-3,5\n";
    // Reads in chunks of 9 bytes and records a pair for each progress report: the scenarios
    // written so far and the bytes read so far.
    const command::MemoryRun run = command::RunOnMemory(
        input,
        [](command::ByteSource& in, command::ByteSink& out, command::MessageSink& messages) {
            return power::Run(power::Options{}, in, "lo standard input", out, messages);
        },
        9);
    QCOMPARE(run.status, 0);
    QCOMPARE(int(run.progress.size()), 3);
    for (std::size_t i = 0; i < run.progress.size(); ++i) {
        // There is one report per scenario, counting 1, 2, 3.
        QCOMPARE(run.progress[i].first, static_cast<long long>(i + 1));
        // The bytes read grow strictly from one report to the next.
        QVERIFY(i == 0 || run.progress[i].second > run.progress[i - 1].second);
    }
    // The last report has read the whole input.
    QCOMPARE(run.progress.back().second, std::uint64_t(input.size()));
}

void TestPowerRun::scenarioFromOptions()
{
    power::Options options;
    // ParseOptions returns an empty string on success and the message otherwise.
    QCOMPARE(power::ParseOptions({"--test=deficit", "--effect-x", "-2", "--n=16", "--tails", "2"}, options),
             std::string());
    command::MemorySource nothing("");
    command::MemorySink sink;
    command::RecordedMessages messages;
    QCOMPARE(power::Run(options, nothing, "lo standard input", sink, messages), 0);
    const std::vector<std::string> lines = Lines(sink.Bytes());
    QCOMPARE(int(lines.size()), 2);
    QVERIFY(lines[1].rfind("1,deficit,-2,,,0.05,2,random,16,0.442804", 0) == 0);

    // a refused scenario: exit status 1
    power::Options bad;
    // r = 1 passes parsing. It is refused only by Run, which returns 1 and writes the message into
    // the output.
    QCOMPARE(power::ParseOptions({"--test", "difference", "--effect-x", "-2", "--effect-y", "0", "--r", "1",
                                  "--n", "10"}, bad),
             std::string());
    command::MemorySink badSink;
    QCOMPARE(power::Run(bad, nothing, "lo standard input", badSink, messages), 1);
    QVERIFY(badSink.Bytes().find("r: la correlazione") != std::string::npos);

    // Each value on the command line may have the point or the comma, as in
    // nalf_it-batch: the same answer as with points alone.
    const auto run = [](std::vector<std::string_view> args) {
        power::Options o;
        if (!power::ParseOptions(args, o).empty())
            return command::MemoryRun{};
        return command::RunOnMemory("", [&](command::ByteSource& in, command::ByteSink& out, command::MessageSink& m) {
            return power::Run(o, in, "lo standard input", out, m);
        });
    };
    const command::MemoryRun points = run({"--test=difference", "--effect-x=-2", "--effect-y=0", "--r=0.6",
                                           "--alpha=0.05", "--n=10"});
    // The comma in "0,6" makes the output Italian. That is why mixed's line is split at ';' while
    // points' line is split at ','.
    const command::MemoryRun mixed = run({"--test=difference", "--effect-x=-2", "--effect-y=0", "--r=0,6",
                                          "--alpha=0.05", "--n=10"});
    QCOMPARE(points.status, 0);
    QCOMPARE(mixed.status, 0);
    QCOMPARE(Number(Split(Lines(mixed.out)[1], ';')[9]), Number(Split(Lines(points.out)[1], ',')[9]));
    // A figure with both a point and a comma parses, but Run refuses it with status 1.
    const command::MemoryRun both = run({"--test=deficit", "--effect-x=-1,5.0", "--n=10"});
    QCOMPARE(both.status, 1);
    QVERIFY(both.out.find("effect_x: Il numero contiene sia il punto sia la virgola") != std::string::npos);
}

void TestPowerRun::options_data()
{
    QTest::addColumn<QStringList>("args");
    // The error column holds only a fragment, matched with find.
    QTest::addColumn<QString>("error");  // a part of the usage error; empty: none
    QTest::newRow("file") << QStringList{"cases.csv"} << "";
    QTest::newRow("help") << QStringList{"--help"} << "";
    QTest::newRow("unknown option") << QStringList{"--power=3"} << "opzione sconosciuta '--power'";
    QTest::newRow("missing value") << QStringList{"--test", "deficit", "--n"} << "manca il valore";
    QTest::newRow("twice") << QStringList{"--n=3", "--n=4"} << "due volte";
    QTest::newRow("file and options") << QStringList{"--n=3", "cases.csv"} << "non entrambi";
    QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << "al massimo un FILE";
}

void TestPowerRun::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    // The strings are kept in storage because the string_views built next point into them.
    std::vector<std::string> storage;
    for (const QString& arg : args)
        storage.push_back(arg.toStdString());
    const std::vector<std::string_view> views(storage.begin(), storage.end());
    power::Options options;
    const std::string message = power::ParseOptions(views, options);
    if (error.isEmpty())
        QCOMPARE(message, std::string());
    else
        QVERIFY2(message.find(error.toStdString()) != std::string::npos, message.c_str());
}

QTEST_APPLESS_MAIN(TestPowerRun)
#include "tst_power_run.moc"
