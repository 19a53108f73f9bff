// The single case's model with a control file: its CSV header and row
// against the batch command's whole run with --controls on the same control
// file and a patients' file of one row (the command's own reader, threads
// and writer), the shown figures against the run's columns, the file's and
// the row's refusals as the command words them, and the report's naming of
// the covariates. Run under the point and the comma.

#include <QTest>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/single_case_model.h"
#include "batch/batch_run.h"
#include "batch/options.h"
#include "command/csv_reader.h"
#include "platform/system_locale.h"
#include "support/memory_io.h"

namespace {

// Twelve controls: age, years of schooling, naming, fluency.
const char* const RawControls = "age,school,naming,fluency\n"
                                "61,8,31.5,40\n77,5,22.25,33\n70,13,35,45\n83,3,18,31\n58,17,40.75,52\n"
                                "66,11,30,41\n72,8,27.5,38\n79,5,21,36\n64,13,36.25,47\n69,10,29,43.5\n"
                                "75,6,24.5,35.25\n60,18,39,50\n";

// A summary in Italian with decimal commas, three variables.
const char* const SummaryControls = "Variabile;N;Media;DS;memoria;fluenza;eta\n"
                                    "memoria;20;100;15;1;0,6;-0,4\n"
                                    "fluenza;20;50;10;0,6;1;-0,3\n"
                                    "eta;20;70;8;-0,4;-0,3;1\n";

// Converts a number written with '.' into the form a user would type under the given decimal
// separator: "42.5" becomes "42,5" when the separator is ','.
std::string Typed(const QString& text, char separator)
{
    std::string typed = text.toStdString();
    for (char& c : typed)
        if (c == '.')
            c = separator;
    return typed;
}

// The batch command's two outputs kept apart: the bytes written to its CSV sink and the text of
// its messages.
struct BatchOutput {
    std::string csv;
    std::string messages;
};

// nalf_it-batch --controls 'controlli.csv' --task X --task Y [--covariate C]...
// --estimates --bayes --verdict [args] on a patients' file of the tasks'
// and covariates' columns and one row, in the separator's convention.
BatchOutput BatchRun(const std::string& controls, const QStringList& tasks, const QStringList& covariates,
                     const QStringList& values, char separator, const QStringList& args)
{
    // One job keeps the run single-threaded; the controls' display name given here is also the
    // name Inputs gives, so refusal messages can be compared word for word.
    std::vector<std::string> texts = {"--controls", "controlli.csv", "--estimates", "--bayes", "--verdict",
                                      "--jobs", "1"};
    for (const QString& task : tasks)
        texts.insert(texts.end(), {"--task", task.toStdString()});
    for (const QString& covariate : covariates)
        texts.insert(texts.end(), {"--covariate", covariate.toStdString()});
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    batch::Options options;
    const std::string usage =
        batch::ParseOptions(std::vector<std::string_view>(texts.begin(), texts.end()), options);
    // An option error is returned in the csv field behind "usage: ", so the CSV comparison in the
    // caller fails and shows the reason.
    if (!usage.empty())
        return {"usage: " + usage, {}};
    // With a decimal comma the fields are separated by ';', otherwise by ',', so a typed decimal
    // never splits a field.
    const char fieldSeparator = separator == ',' ? ';' : ',';
    std::string header, row;
    for (const QString& name : tasks + covariates)
        header += (header.empty() ? "" : std::string(1, fieldSeparator)) + name.toStdString();
    for (const QString& value : values)
        row += (row.empty() ? "" : std::string(1, fieldSeparator)) + Typed(value, separator);
    command::MemorySource controlSource(controls);
    command::MemorySource input(header + "\n" + row + "\n");
    command::MemorySink sink;
    command::RecordedMessages messages;
    // The controls and patients are in-memory sources and the output an in-memory sink, so the
    // command's whole reading, computing and writing path runs without files.
    batch::Run(options, controlSource, "'controlli.csv'", input, "'pazienti.csv'", sink, messages, separator);
    return {sink.Bytes(), messages.text};
}

// Builds the window's inputs from the same data as BatchRun: values[0] and values[1] are the X and
// Y scores, and values[2 + c] is covariate c's value.
analysis::SingleCaseInputs Inputs(const std::string& controls, const QStringList& tasks, const QStringList& covariates,
                                  const QStringList& values, char separator)
{
    analysis::SingleCaseInputs in;
    // QStringList::value returns an empty string when the index is out of range, so a shorter list
    // gives empty fields rather than failing.
    in.figures[analysis::ScoreX] = Typed(values.value(0), separator);
    in.figures[analysis::ScoreY] = Typed(values.value(1), separator);
    in.controls.used = true;
    in.controls.bytes = controls;
    in.controls.name = "'controlli.csv'";
    in.controls.taskX = tasks.value(0).toStdString();
    in.controls.taskY = tasks.value(1).toStdString();
    for (qsizetype c = 0; c < covariates.size(); ++c) {
        in.controls.covariates.push_back(covariates[c].toStdString());
        in.controls.covariateValues.push_back(Typed(values.value(2 + c), separator));
    }
    return in;
}

// The CSV's second line split, by the header's names.
std::map<std::string, std::string> Row(const std::string& csv, char separator)
{
    // Must match the field separator BatchRun chose for the same decimal separator.
    const char fieldSeparator = separator == ',' ? ';' : ',';
    const std::size_t first = csv.find('\n');
    std::vector<std::string> names, fields;
    command::SplitFields(csv.substr(0, first), fieldSeparator, names);
    // The second line runs up to the next newline; the count is taken from the first newline so
    // the header is excluded.
    command::SplitFields(csv.substr(first + 1, csv.find('\n', first + 1) - first - 1), fieldSeparator, fields);
    std::map<std::string, std::string> row;
    // Names and fields are paired only as far as the shorter list goes, so a short row leaves the
    // later columns absent from the map.
    for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i)
        row[names[i]] = fields[i];
    return row;
}

// A shown number or a CSV field read back: the separator and the minus sign
// undone.
double Read(std::string text, char separator)
{
    // Only a leading minus sign is turned into '-', which is where the shown numbers place it.
    const std::string minus = "\xE2\x88\x92";
    if (text.rfind(minus, 0) == 0)
        text.replace(0, minus.size(), "-");
    for (char& c : text)
        if (c == separator)
            c = '.';
    // The value stays NaN when from_chars cannot read a number, so a text that is not a number
    // makes any comparison with it fail.
    double value = std::nan("");
    // from_chars ignores the locale and reads only '.', which is why the separator was turned back
    // to a point above.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The tests take the system's decimal separator, so the same test checks whichever convention the
// run is under.
char Separator() { return platform::SystemDecimalSeparator(); }

} // namespace

class TestSingleCaseControls : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheBatchRun_data();
    void sameAsTheBatchRun();
    void withoutCovariatesAsTheTypedFigures();
    void refusals_data();
    void refusals();
    void fileListedForTheChoices();
    void reportNamesTheCovariates();
};

void TestSingleCaseControls::sameAsTheBatchRun_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("covariates");
    QTest::addColumn<QStringList>("values");  // X, Y, then each covariate's
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("higherWorseY");
    QTest::addColumn<bool>("standardPrior");

    const QString raw = QString::fromLatin1(RawControls);
    const QString summary = QString::fromLatin1(SummaryControls);
    // Each values list gives X, Y, then the covariates; the args give the batch run the same
    // choices that the higherWorseY and standardPrior columns give the window.
    QTest::newRow("raw, two covariates") << raw << QStringList{"naming", "fluency"} << QStringList{"age", "school"}
                                         << QStringList{"15", "35", "78", "5"} << QStringList{} << false << false;
    QTest::newRow("raw, one covariate, standard prior, decimals")
        << raw << QStringList{"fluency", "naming"} << QStringList{"school"} << QStringList{"42.5", "29.5", "10.5"}
        << QStringList{"--prior", "standard"} << false << true;
    QTest::newRow("raw, no covariate") << raw << QStringList{"naming", "fluency"} << QStringList{}
                                       << QStringList{"15", "35"} << QStringList{} << false << false;
    QTest::newRow("summary, covariate, Y higher is worse")
        << summary << QStringList{"memoria", "fluenza"} << QStringList{"eta"} << QStringList{"70", "68", "81"}
        << QStringList{"--higher-worse", "y"} << true << false;
    QTest::newRow("summary, no covariate") << summary << QStringList{"fluenza", "memoria"} << QStringList{}
                                           << QStringList{"38", "71.5"} << QStringList{} << false << false;
}

void TestSingleCaseControls::sameAsTheBatchRun()
{
    QFETCH(QString, controls);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, covariates);
    QFETCH(QStringList, values);
    QFETCH(QStringList, args);
    QFETCH(bool, higherWorseY);
    QFETCH(bool, standardPrior);
    const char separator = Separator();
    const std::string bytes = controls.toStdString();

    analysis::SingleCaseInputs in = Inputs(bytes, tasks, covariates, values, separator);
    in.yHigherIsWorse = higherWorseY;
    in.standardPrior = standardPrior;
    // The window's model and the batch command get the same controls, tasks, covariates and typed
    // values; only the options' form differs.
    const analysis::SingleCaseResult r = analysis::ComputeSingleCase(in, separator);
    const BatchOutput batch = BatchRun(bytes, tasks, covariates, values, separator, args);
    // On failure the message shown is the model's own refusal text.
    QVERIFY2(r.computed, r.refusal.c_str());
    // The model's CSV must equal the command's byte for byte, header and row, with the same column
    // set for the same options.
    QCOMPARE(QString::fromStdString(r.csv), QString::fromStdString(batch.csv));

    // The shown figures are the run's columns, rounded.
    const std::map<std::string, std::string> row = Row(batch.csv, separator);
    QCOMPARE(r.covariates, !covariates.isEmpty());
    // The predicted X is shown with four decimals: the run's column rounded to 1e-4 must give
    // exactly the shown value.
    QCOMPARE(Read(r.predictedX, separator), std::round(Read(row.at("x_predicted"), separator) * 1e4) / 1e4);
    // Two decimals are shown, so the tolerance is half of the last shown digit.
    QVERIFY(std::abs(Read(r.x.zCc, separator) - Read(row.at("x_z_cc"), separator)) <= 0.005);
    QVERIFY(std::abs(Read(r.y.zCc, separator) - Read(row.at("y_z_cc"), separator)) <= 0.005);
    QVERIFY(std::abs(Read(r.x.t, separator) - Read(row.at("x_t"), separator)) <= 0.005);
    QVERIFY(std::abs(Read(r.difference.zDcc, separator) - Read(row.at("z_dcc"), separator)) <= 0.005);
    // The Bayesian p is shown with four decimals, hence the tolerance of 5e-5.
    QVERIFY(std::abs(Read(r.difference.bayesP, separator) - Read(row.at("bayes_p_two_tailed"), separator)) <= 5e-5);
    QVERIFY(!r.verdict.empty());
    // With covariates the worksheet's test is gone and the verdict's basis said.
    QCOMPARE(row.count("t"), std::size_t(covariates.isEmpty() ? 1 : 0));
    QCOMPARE(r.difference.t.empty(), !covariates.isEmpty());
    QCOMPARE(r.basis.find("bayesiano") != std::string::npos, !covariates.isEmpty());
    // The deficit tests' degrees of freedom: n - 1 - k.
    const long long n = static_cast<long long>(Read(r.controlFigures[analysis::SampleSize], separator));
    // Each covariate removes one degree of freedom: the raw file's 12 controls with two covariates
    // give 12 - 1 - 2 = 9.
    QCOMPARE(r.x.df, std::to_string(n - 1 - covariates.size()));
}

void TestSingleCaseControls::withoutCovariatesAsTheTypedFigures()
{
    // The summary's figures typed give what the file gives.
    const char separator = Separator();
    analysis::SingleCaseInputs fromFile =
        Inputs(SummaryControls, {"memoria", "fluenza"}, {}, {"70", "41.25"}, separator);
    analysis::SingleCaseInputs typed;
    // The typed figures restate the summary's values: memoria mean 100 and SD 15, fluenza mean 50
    // and SD 10, their correlation 0.6, N 20, then the patient's 70 and 41.25.
    const QStringList figures = {"100", "15", "50", "10", "0.6", "20", "70", "41.25"};
    for (int i = 0; i < 8; ++i)
        typed.figures[static_cast<std::size_t>(i)] = Typed(figures[i], separator);
    typed.nameX = "memoria";
    typed.nameY = "fluenza";
    const analysis::SingleCaseResult a = analysis::ComputeSingleCase(fromFile, separator);
    const analysis::SingleCaseResult b = analysis::ComputeSingleCase(typed, separator);
    QVERIFY2(a.computed, a.refusal.c_str());
    // The results must agree as shown texts, report and verdict included, not merely as numbers
    // close to each other.
    for (const auto& [x, y] : {std::pair{a.x.t, b.x.t}, std::pair{a.y.p, b.y.p}, std::pair{a.x.zCcInterval, b.x.zCcInterval},
                               std::pair{a.difference.t, b.difference.t}, std::pair{a.difference.bayesP, b.difference.bayesP},
                               std::pair{a.verdict, b.verdict}, std::pair{a.report, b.report}})
        QCOMPARE(QString::fromStdString(x), QString::fromStdString(y));
    // The correlation read from the file is shown as the file gives it, 0.6, under the current
    // separator.
    QCOMPARE(QString::fromStdString(a.controlFigures[analysis::Correlation]),
             QString::fromStdString(std::string("0") + separator + "6"));
}

void TestSingleCaseControls::refusals_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("covariates");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("fileRefused");  // else the row is

    const QString raw = QString::fromLatin1(RawControls);
    // The file refusals cover an empty cell, only two controls, a correlation matrix with 0.5 on
    // one side and 0.4 on the other, and a task also named as a covariate; the other rows are
    // refused only for the patient's values.
    QTest::newRow("empty cell") << QStringLiteral("a,b,c\n1,2,3\n4,,6\n7,8,9\n") << QStringList{"a", "b"}
                                << QStringList{} << QStringList{"1", "2"} << true;
    QTest::newRow("two controls") << QStringLiteral("a,b\n1,2\n3,5\n") << QStringList{"a", "b"} << QStringList{}
                                  << QStringList{"1", "2"} << true;
    QTest::newRow("not symmetric") << QStringLiteral("variable,n,mean,sd,a,b\na,10,1,1,1,0.5\nb,10,1,1,0.4,1\n")
                                   << QStringList{"a", "b"} << QStringList{} << QStringList{"1", "2"} << true;
    QTest::newRow("task as covariate") << raw << QStringList{"naming", "fluency"} << QStringList{"naming"}
                                       << QStringList{"15", "35", "3"} << true;
    QTest::newRow("covariate value missing") << raw << QStringList{"naming", "fluency"} << QStringList{"age"}
                                             << QStringList{"15", "35", ""} << false;
    QTest::newRow("covariate value a text") << raw << QStringList{"naming", "fluency"} << QStringList{"age"}
                                            << QStringList{"15", "35", "anni"} << false;
    QTest::newRow("score a text") << raw << QStringList{"naming", "fluency"} << QStringList{"age"}
                                  << QStringList{"quindici", "35", "70"} << false;
}

void TestSingleCaseControls::refusals()
{
    QFETCH(QString, controls);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, covariates);
    QFETCH(QStringList, values);
    QFETCH(bool, fileRefused);
    const char separator = Separator();
    const std::string bytes = controls.toStdString();
    // Both sides get the same inputs, and the batch run gets no extra options, so any refusal
    // comes from the data alone.
    const analysis::SingleCaseResult r =
        analysis::ComputeSingleCase(Inputs(bytes, tasks, covariates, values, separator), separator);
    const BatchOutput batch = BatchRun(bytes, tasks, covariates, values, separator, {});
    QVERIFY(!r.computed);
    if (fileRefused) {
        // The command's message, after its name.
        QVERIFY(!r.controlRefusal.empty());
        // The command prints its name before the message; the model's file refusal must be exactly
        // the rest of that line.
        QCOMPARE(QString::fromStdString(batch.messages).trimmed(),
                 QStringLiteral("nalf_it-batch: ") + QString::fromStdString(r.controlRefusal));
        // When the file is refused no CSV is produced at all.
        QVERIFY(r.csv.empty());
    } else {
        QVERIFY(r.controlRefusal.empty());
        // A row refusal still yields a CSV, the same as the batch command's, with the reason in
        // its error column.
        QCOMPARE(QString::fromStdString(r.csv), QString::fromStdString(batch.csv));
        // at() throws if the error column is missing, so the row must carry that column.
        const std::string error = Row(batch.csv, separator).at("error");
        QCOMPARE(QString::fromStdString(r.refusal), QString::fromStdString(error));
        // The same reason beside the field it concerns.
        std::vector<std::string> besides = r.covariateErrors;
        besides.push_back(r.fieldErrors[analysis::ScoreX]);
        QCOMPARE(std::count_if(besides.begin(), besides.end(),
                               [&](const std::string& e) { return !e.empty() && error.find(e) != std::string::npos; }),
                 1);
    }
}

void TestSingleCaseControls::fileListedForTheChoices()
{
    const char separator = Separator();
    const analysis::ControlFileShown file = analysis::ReadControlFileShown(SummaryControls, "'controlli.csv'");
    QVERIFY(file.refusal.empty());
    QCOMPARE(file.names, (std::vector<std::string>{"memoria", "fluenza", "eta"}));
    QCOMPARE(QString::fromStdString(file.description),
             QStringLiteral("File di dati riassuntivi: 20 controlli, 3 variabili."));
    // Index 2 is eta and index 0 memoria, so the six figures are eta's mean 70 and SD 8, memoria's
    // 100 and 15, their correlation -0.4 and N 20.
    const std::array<std::string, 6> figures = analysis::ControlFiguresShown(file, 2, 0, separator);
    const std::string minus = "\xE2\x88\x92";
    QCOMPARE(figures, (std::array<std::string, 6>{"70", "8", "100", "15", minus + "0" + separator + "4", "20"}));

    const analysis::ControlFileShown raw = analysis::ReadControlFileShown(RawControls, "'controlli.csv'");
    // A raw file is counted by rows: 12 controls in 4 columns.
    QCOMPARE(QString::fromStdString(raw.description), QStringLiteral("File di dati grezzi: 12 controlli, 4 variabili."));

    // The header alone: the reader's own refusal, naming the file.
    const analysis::ControlFileShown none = analysis::ReadControlFileShown("a,b\n", "'controlli.csv'");
    QVERIFY(none.names.empty());
    QVERIFY(none.refusal.find("'controlli.csv'") != std::string::npos);
}

void TestSingleCaseControls::reportNamesTheCovariates()
{
    const char separator = Separator();
    analysis::SingleCaseInputs in =
        Inputs(RawControls, {"naming", "fluency"}, {"age", "school"}, {"15", "35", "78", "5"}, separator);
    const analysis::SingleCaseResult r = analysis::ComputeSingleCase(in, separator);
    QVERIFY(r.computed);
    // The phrase joins two names with "e", and with three or more uses commas with "e" before the
    // last.
    QCOMPARE(QString::fromStdString(analysis::CovariatePhrase({"età", "scolarità"})),
             QStringLiteral("di pari età e scolarità"));
    QCOMPARE(QString::fromStdString(analysis::CovariatePhrase({"età", "sesso", "scolarità"})),
             QStringLiteral("di pari età, sesso e scolarità"));
    const QString report = QString::fromStdString(r.report);
    // The covariates' names are used as written in the file, followed by the patient's own values
    // for them.
    QVERIFY(report.contains(QStringLiteral("rispetto ai controlli di pari age e school (paziente: age = 78; school = 5)")));
    QVERIFY(report.contains(QStringLiteral("test del deficit con covariate")));
    // With 12 controls and two covariates the deficit test has 9 degrees of freedom.
    QVERIFY(report.contains(QStringLiteral("t(9) = ")));
    QVERIFY(report.contains(QStringLiteral("test bayesiano della differenza standardizzata con covariate")));
    // With covariates the verdict states that it rests on the Bayesian test, and the test of the
    // standardized difference used without covariates does not appear.
    QVERIFY(report.contains(QStringLiteral("si basa sul test bayesiano")));
    QVERIFY(!report.contains(QStringLiteral("test della differenza standardizzata, che")));
}

QTEST_GUILESS_MAIN(TestSingleCaseControls)
#include "tst_single_case_controls.moc"
