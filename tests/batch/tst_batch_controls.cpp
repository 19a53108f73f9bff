// The batch run with a control sample (--controls), as the library call the
// command makes: without covariates, two tasks give the very output of the
// eight figures (the controls' summary and the two scores) after the
// predicted scores; with covariates or one task, each row's columns are the
// covariate test's (normative/covariate_test.h, checked there against an
// independent computation and a simulation); the control file's, the
// patients' header's and the rows' refusals with their exit statuses; and
// the usage errors of the options that go with it.

#include <QTest>

#include <algorithm>
#include <cmath>
#include <variant>

#include "batch/batch_output.h"
#include "batch/batch_run.h"
#include "command/csv_reader.h"
#include "batch/options.h"
#include "bayes/bayes_difference.h"
#include "normative/control_sample.h"
#include "normative/covariate_test.h"
#include "verdict/verdict.h"
#include "support/memory_io.h"

namespace {

struct Result {
    int status = -1;  // -1: a usage error
    QByteArray out;
    QByteArray err;
};

// Converts the Qt arguments and parses them exactly as the command would. A non-empty usage text
// ends the call with status -1 and that text in err. Otherwise both inputs are served from memory
// in reads of chunk bytes, so a small chunk splits rows across reads. Without --controls, the
// one-input overload treats the patients' bytes as standard input and ignores the controls. With
// --controls, the two-input overload gets the display names that its messages quote.
Result Run(const QStringList& args, const QByteArray& controls, const QByteArray& patients, std::size_t chunk = 1 << 20)
{
    // The string_views built from texts point into these strings, so texts must outlive the
    // ParseOptions call.
    std::vector<std::string> texts;
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    batch::Options options;
    Result r;
    // An empty returned text means the arguments were accepted and options is filled.
    const std::string usage = batch::ParseOptions(std::vector<std::string_view>(texts.begin(), texts.end()), options);
    if (!usage.empty()) {
        r.err = QByteArray::fromStdString(usage);
        return r;
    }
    // Both sources are built even when only the patients' one is read, so the branch below only
    // chooses the overload.
    command::MemorySource controlSource(controls.toStdString(), chunk);
    command::MemorySource input(patients.toStdString(), chunk);
    command::MemorySink sink;
    command::RecordedMessages messages;
    if (options.controls.empty())
        r.status = batch::Run(options, input, "standard input", sink, messages);
    else
        r.status = batch::Run(options, controlSource, "'controlli.csv'", input, "'pazienti.csv'", sink, messages);
    // out collects what the run wrote and err its messages; a refused file leaves out empty.
    r.out = QByteArray::fromStdString(sink.Bytes());
    r.err = QByteArray::fromStdString(messages.text);
    return r;
}

// The output's rows split into fields (the batch reader's own splitting).
std::vector<std::vector<std::string>> Rows(const QByteArray& csv, char separator)
{
    // Splits on newline and skips empty pieces, including the one after the final newline, so each
    // element is one non-empty output line split by the separator.
    std::vector<std::vector<std::string>> rows;
    for (const QByteArray& line : csv.split('\n')) {
        if (line.isEmpty())
            continue;
        std::vector<std::string> fields;
        command::SplitFields(line.toStdString(), separator, fields);
        rows.push_back(fields);
    }
    return rows;
}

// Formats value through the library's own shortest-form writer with the given decimal mark, so
// expected text matches what the run writes character for character.
std::string Shortest(double value, char mark = '.')
{
    std::string out;
    command::AppendShortest(out, value, mark);
    return out;
}

// Twelve controls: age, years of schooling, naming, fluency.
const QByteArray RawControls = "age,school,naming,fluency\n"
                               "61,8,31.5,40\n77,5,22.25,33\n70,13,35,45\n83,3,18,31\n58,17,40.75,52\n"
                               "66,11,30,41\n72,8,27.5,38\n79,5,21,36\n64,13,36.25,47\n69,10,29,43.5\n"
                               "75,6,24.5,35.25\n60,18,39,50\n";

// A summary file with semicolons and decimal commas: name, n, mean, sd, then one correlation
// column per variable. Both rows give n 20, and the naming–fluency correlation is 0,6 on both
// sides of the diagonal.
const QByteArray SummaryControls = "Variabile;N;Media;DS;naming;fluency\n"
                                   "naming;20;100;15;1;0,6\n"
                                   "fluency;20;50;10;0,6;1\n";

// Patients, the columns in another order than the tasks', with others.
const QByteArray Patients = "code,Fluency,Naming,Age,School,note\n"
                            "P1,35,15,78,5,x\n"
                            "P2,42,29.5,69,10,\n"
                            "P3,48.25,60,70,12,\n";

normative::ControlSample Sample(const QByteArray& controls)
{
    std::vector<normative::TextRow> rows;
    command::CsvReader reader;
    reader.Feed(controls.toStdString(), [&](const command::InputRow& c) { rows.push_back({c.line, c.fields}); });
    reader.Finish([&](const command::InputRow& c) { rows.push_back({c.line, c.fields}); });
    rows.insert(rows.begin(), {1, reader.Header()});
    return std::get<normative::ControlSample>(normative::ReadControlSample(rows, '\0'));
}

} // namespace

// Qt data-driven tests: each *_data slot adds named rows, and the slot with the same name runs
// once per row, fetching the columns by name.
class TestBatchControls : public QObject {
    Q_OBJECT

private slots:
    void eightFigures_data();
    void eightFigures();
    void covariates_data();
    void covariates();
    void summaryOfRawGivesTheSameRun_data();
    void summaryOfRawGivesTheSameRun();
    void covariateBayes_data();
    void covariateBayes();
    void refusedRows_data();
    void refusedRows();
    void refusedFiles_data();
    void refusedFiles();
    void usage_data();
    void usage();
};

// Four option sets, each run once with the raw file and once with the Italian summary, so both
// control formats must agree with the eight-figure path.
void TestBatchControls::eightFigures_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<QStringList>("options");

    for (const auto& [name, controls] : {std::pair{"raw", RawControls}, std::pair{"Italian summary", SummaryControls}}) {
        QTest::addRow("%s", name) << controls << QStringList{};
        QTest::addRow("%s, estimates", name) << controls << QStringList{"--estimates"};
        QTest::addRow("%s, all", name) << controls
                                       << QStringList{"--estimates", "--bayes", "--prior", "standard", "--verdict",
                                                      "--level", "0.9"};
        QTest::addRow("%s, report", name) << controls << QStringList{"--report"};
    }
}

// Two tasks and no covariates: the patients' rows give the rows of the
// eight-figure input built from the controls' summary, each figure in its
// shortest exact form, the patient's scores as written.
void TestBatchControls::eightFigures()
{
    QFETCH(QByteArray, controls);
    QFETCH(QStringList, options);

    // The tasks are looked up in lower case, while the run below names the first task NAMING, so
    // the run must match task names case-insensitively.
    const normative::ControlSample s = Sample(controls);
    const std::size_t x = s.Find("naming");
    const std::size_t y = s.Find("fluency");
    // The controls' part of an eight-figure row in its column order: mean x, sd x, mean y, sd y,
    // r, n. The trailing comma lets the patient's two scores follow.
    const std::string summary = Shortest(s.means[x]) + "," + Shortest(s.sds[x]) + "," + Shortest(s.means[y]) + ","
                                + Shortest(s.sds[y]) + "," + Shortest(s.Correlation(x, y)) + ","
                                + std::to_string(s.n) + ",";
    QByteArray eight = "mean x,sd x,mean y,sd y,r,n,x,y\n";
    // Patients columns are code, Fluency, Naming, Age, School, note, so row[2] is the x score and
    // row[1] the y score. P1 becomes summary + "15,35". The header row is skipped by its first
    // field.
    for (const auto& row : Rows(Patients, ',')) {
        if (row[0] == "code")
            continue;
        eight += QByteArray::fromStdString(summary + row[2] + "," + row[1] + "\n");
    }
    // No --controls and no control bytes, so this takes the one-input path with the eight-figure
    // text as standard input.
    const Result expected = Run(options, {}, eight);
    const Result got = Run(QStringList{"--controls", "c", "--task", "NAMING", "--task", "fluency"} + options, controls,
                           Patients);
    QCOMPARE(got.status, expected.status);
    QCOMPARE(got.err, expected.err);
    // The report is compared whole, since it has no per-row predicted columns to remove.
    if (options.contains("--report")) {
        QCOMPARE(got.out, expected.out);
        return;
    }
    const auto want = Rows(expected.out, ',');
    const auto rows = Rows(got.out, ',');
    QCOMPARE(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // With no covariates the predicted score is the controls' mean, written as two extra
        // fields right after the first. Erasing fields 1 and 2 must leave exactly the eight-figure
        // run's row, header included.
        std::vector<std::string> row = rows[i];
        QVERIFY(row.size() == want[i].size() + 2);
        if (i == 0) {
            QCOMPARE(row[1], std::string("x_predicted"));
            QCOMPARE(row[2], std::string("y_predicted"));
        } else {
            QCOMPARE(row[1], Shortest(s.means[x]));
            QCOMPARE(row[2], Shortest(s.means[y]));
        }
        row.erase(row.begin() + 1, row.begin() + 3);
        QCOMPARE(row, want[i]);
    }
}

// Covariate names are given in mixed case ("Age") against the lower-case control header, and one
// row has one task and no covariate at all.
void TestBatchControls::covariates_data()
{
    QTest::addColumn<QStringList>("covariates");
    QTest::addColumn<int>("tasks");
    QTest::addColumn<double>("level");

    QTest::newRow("age and schooling") << QStringList{"Age", "school"} << 2 << 0.95;
    QTest::newRow("age, level 0.9") << QStringList{"age"} << 2 << 0.9;
    QTest::newRow("one task, schooling") << QStringList{"school"} << 1 << 0.95;
    QTest::newRow("one task, no covariate") << QStringList{} << 1 << 0.95;
}

// Each row's numbers are the covariate test's on the same sample, in the
// order of the header, which names them.
void TestBatchControls::covariates()
{
    QFETCH(QStringList, covariates);
    QFETCH(int, tasks);
    QFETCH(double, level);

    // --id-column CODE names the code column by name, in another case than the patients' header.
    QStringList args = {"--controls", "c", "--task", "naming", "--id-column", "CODE", "--level", QString::number(level)};
    if (tasks == 2)
        args << "--task" << "fluency";
    for (const QString& c : covariates)
        args << "--covariate" << c;
    // Reads of 7 bytes split most rows across reads, so the output must not depend on where reads
    // end; the run must also succeed with no messages.
    const Result got = Run(args, RawControls, Patients, 7);
    QCOMPARE(got.status, 0);
    QCOMPARE(got.err, QByteArray());

    normative::VariableChoice choice{{"naming"}, {}};
    if (tasks == 2)
        choice.tasks.push_back("fluency");
    for (const QString& c : covariates)
        choice.covariates.push_back(c.toStdString());
    // An independent model on the same controls and the same task and covariate order, whose
    // per-case results are the expected figures.
    const auto model =
        std::get<normative::CovariateModel>(normative::CovariateModel::Make(Sample(RawControls), choice));

    const auto rows = Rows(got.out, ',');
    // Columns: line, code, then one predicted score per task, nine figures per task, z_dcc only
    // with two tasks, then error. That makes 24 columns for two tasks and 13 for one.
    std::vector<std::string> header = {"line", "code", "x_predicted"};
    if (tasks == 2)
        header.push_back("y_predicted");
    for (const char* task : tasks == 2 ? std::vector<const char*>{"x_", "y_"} : std::vector<const char*>{"x_"})
        for (const char* column : {"z_cc", "z_cc_lower", "z_cc_upper", "t", "p_one_tailed", "p_two_tailed",
                                   "percent_below", "percent_below_lower", "percent_below_upper"})
            header.push_back(std::string(task) + column);
    if (tasks == 2)
        header.push_back("z_dcc");
    header.push_back("error");
    QCOMPARE(rows.front(), header);
    // The header plus one row for each of the three patients.
    QCOMPARE(rows.size(), std::size_t(4));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Row i of the output and row i of the patients file line up, since both have their header
        // as row 0.
        const auto patient = Rows(Patients, ',')[i];
        std::vector<double> values;
        for (const QString& c : covariates)
            values.push_back(std::stod(patient[c.compare("age", Qt::CaseInsensitive) == 0 ? 3 : 4]));
        // The naming score is x and the fluency score y; y is passed even with one task, where
        // only the x figures are checked.
        const normative::CovariateCase c = model.Test(values, std::stod(patient[2]), std::stod(patient[1]), level);
        std::vector<std::string> expected = {std::to_string(i + 1), patient[0], Shortest(c.x.predicted)};
        if (tasks == 2)
            expected.push_back(Shortest(c.y.predicted));
        for (const stats::TaskEstimates* e : tasks == 2 ? std::vector{&c.x.estimates, &c.y.estimates}
                                                         : std::vector{&c.x.estimates})
            for (const double v : {e->zCc, e->zCcLower, e->zCcUpper, e->t, e->pOneTailed, e->pTwoTailed,
                                   e->percentBelow, e->percentBelowLower, e->percentBelowUpper})
                expected.push_back(Shortest(v));
        if (tasks == 2)
            expected.push_back(Shortest(c.zDcc));
        // An accepted row leaves the error field empty.
        expected.push_back("");
        QCOMPARE(rows[i], expected);
    }
}

// Three option sets for checking that a summary written from the raw file reproduces the raw run.
void TestBatchControls::summaryOfRawGivesTheSameRun_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("two tasks, covariates, Bayesian") << QStringList{"--task", "naming", "--task", "fluency",
                                                                    "--covariate", "age", "--covariate", "school",
                                                                    "--verdict"};
    QTest::newRow("two tasks, all") << QStringList{"--task", "naming", "--task", "fluency", "--estimates", "--bayes",
                                                   "--verdict"};
    QTest::newRow("one task, a covariate") << QStringList{"--task", "fluency", "--covariate", "school"};
}

// The raw file's figures written as a summary file (each number in its
// shortest exact form, Italian style) give the same output, byte for byte.
void TestBatchControls::summaryOfRawGivesTheSameRun()
{
    QFETCH(QStringList, options);

    QByteArray summary;
    // SummaryTable gives the raw sample's summary rows, here given ',' and joined with ';' to make
    // an Italian-style summary file like SummaryControls.
    for (const normative::TextRow& row : normative::SummaryTable(Sample(RawControls), ',')) {
        for (std::size_t i = 0; i < row.fields.size(); ++i)
            summary += (i ? ";" : "") + QByteArray::fromStdString(row.fields[i]);
        summary += '\n';
    }
    const Result raw = Run(QStringList{"--controls", "c"} + options, RawControls, Patients);
    const Result fromSummary = Run(QStringList{"--controls", "c"} + options, summary, Patients);
    // The raw run must succeed, and the summary run must then match its status, output and
    // messages byte for byte.
    QCOMPARE(raw.status, 0);
    QCOMPARE(fromSummary.status, raw.status);
    QCOMPARE(fromSummary.out, raw.out);
    QCOMPARE(fromSummary.err, raw.err);
}

// The run is repeated under both priors, each mapped below to the prior the expected computation
// uses.
void TestBatchControls::covariateBayes_data()
{
    QTest::addColumn<QString>("prior");
    QTest::newRow("calibrated") << "calibrated";
    QTest::newRow("standard") << "standard";
}

// With covariates the Bayesian columns are the test on the conditional
// sample, which the Bayesian library forms here from the case's scores, the
// predicted scores, the residual SSCP, n, k and h: its z scores and partial
// correlation must be the deficit tests' own. The verdict's difference is
// the Bayesian p.
void TestBatchControls::covariateBayes()
{
    QFETCH(QString, prior);

    // The covariates' Bayesian run with a verdict, at the default level that the check below
    // repeats as 0.95.
    const Result got = Run({"--controls", "c", "--task", "naming", "--task", "fluency", "--covariate", "age",
                            "--covariate", "school", "--verdict", "--prior", prior},
                           RawControls, Patients);
    QCOMPARE(got.status, 0);
    const auto rows = Rows(got.out, ',');
    const auto model = std::get<normative::CovariateModel>(
        normative::CovariateModel::Make(Sample(RawControls), {{"naming", "fluency"}, {"age", "school"}}));
    const stats::BayesPrior p = prior == "standard" ? stats::BayesPrior::Standard : stats::BayesPrior::Calibrated;
    const auto header = rows.front();
    // A column's index looked up by its header name, so the checks do not depend on column
    // positions.
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto patient = Rows(Patients, ',')[i];
        const double x = std::stod(patient[2]);
        const double y = std::stod(patient[1]);
        // The covariate values go in the model's order, age (field 3) then school (field 4).
        const normative::CovariateCase c = model.Test({std::stod(patient[3]), std::stod(patient[4])}, x, y, 0.95);
        const normative::ConditionalFigures& f = c.conditional;
        // The conditional sample rebuilt from the residual figures, with 2 as the count passed
        // alongside n and h.
        const stats::BayesSample sample = stats::BayesSampleFromResiduals(
            x, y, f.predictedX, f.predictedY, f.sscpXX, f.sscpXY, f.sscpYY, model.SampleSize(), 2, f.h);
        // Relative tolerance of 1e-13, scaled by max(1, |z|), so values below 1 are held to an
        // absolute 1e-13.
        QVERIFY(std::fabs(sample.zX - c.x.estimates.zCc) <= 1e-13 * std::max(1.0, std::fabs(sample.zX)));
        QVERIFY(std::fabs(sample.zY - c.y.estimates.zCc) <= 1e-13 * std::max(1.0, std::fabs(sample.zY)));
        QVERIFY(std::fabs(sample.correlation - f.partialCorrelation) <= 1e-13);
        // The base degrees of freedom must be the model's sample size less two.
        QCOMPARE(sample.dfBase, model.SampleSize() - 2);
        const stats::BayesDifference b = stats::ComputeBayesDifference(sample, 0.95, p);
        QCOMPARE(b.status, stats::BayesStatus::Computed);
        // Ten significant digits, as the column is written.
        const auto ten = [](double v) { return QByteArray::number(v, 'g', 10).toDouble(); };
        QCOMPARE(std::stod(rows[i][column("bayes_p_two_tailed")]), ten(b.pTwoTailed));
        QCOMPARE(std::stod(rows[i][column("bayes_z_dcc_lower")]), ten(b.zDccLower));
        QCOMPARE(std::stod(rows[i][column("bayes_percent_upper")]), ten(b.percentUpper));
        // The verdict from both deficit p values, the Bayesian p as the difference's p and both z
        // scores, at 0.05. An empty result fails the QVERIFY below.
        const auto verdict = rules::DecideVerdict(rules::DeficitP(c.x.estimates, false),
                                                  rules::DeficitP(c.y.estimates, false), b.pTwoTailed,
                                                  c.x.estimates.zCc, c.y.estimates.zCc, {}, 0.05);
        QVERIFY(verdict);
        QCOMPARE(rows[i][column("verdict")], std::string(rules::VerdictText(*verdict)));
    }
}

// Each row gives a control file, one patient row and options, plus a fragment that must appear in
// that row's error field.
void TestBatchControls::refusedRows_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<QByteArray>("patients");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    // Two tasks with age as covariate, shared by the first three cases.
    const QStringList two = {"--task", "naming", "--task", "fluency", "--covariate", "age"};
    QTest::newRow("missing value") << RawControls << QByteArray("naming,fluency,age\n20,30,\n") << two
                                   << "Valore mancante nella colonna \"age\".";
    QTest::newRow("text") << RawControls << QByteArray("naming,fluency,age\n20,30,ottanta\n") << two
                          << "\"ottanta\" della colonna \"age\" non è un numero";
    // The patients file uses semicolons, but its row mixes a decimal comma (20,5) with a decimal
    // point (30.5).
    QTest::newRow("other decimal mark") << RawControls << QByteArray("naming;fluency;age\n20,5;30.5;80\n") << two
                                        << "virgola";
    // Three controls and two covariates leave n - 1 - k = 3 - 1 - 2 = 0 residual degrees of
    // freedom.
    QTest::newRow("no residual df")
        << QByteArray("a,b,x,y\n1,2,3,4\n2,1,5,7\n4,4,1,2\n") << QByteArray("x,y,a,b\n1,2,3,4\n")
        << QStringList{"--task", "x", "--task", "y", "--covariate", "a", "--covariate", "b"} << "n - 1 - k";
    // In every control b is twice a, so the two covariates are collinear.
    QTest::newRow("collinear covariates")
        << QByteArray("a,b,x,y\n1,2,3,4\n2,4,5,7\n4,8,1,2\n3,6,2,2\n5,10,4,1\n") << QByteArray("x,y,a,b\n1,2,3,4\n")
        << QStringList{"--task", "x", "--task", "y", "--covariate", "a", "--covariate", "b"} << "singolare";
    // Four controls and one covariate give n - k = 3, below the 4 that the message asks for.
    QTest::newRow("Bayesian test, calibrated prior, n - k = 3")
        << QByteArray("a,x,y\n1,3,4\n2,5,7\n4,1,2\n3,2,1\n") << QByteArray("x,y,a\n1,2,3\n")
        << QStringList{"--task", "x", "--task", "y", "--covariate", "a", "--bayes"} << "n - k >= 4";
}

// The row is kept, with its line and error, and the run ends with status 1.
void TestBatchControls::refusedRows()
{
    QFETCH(QByteArray, controls);
    QFETCH(QByteArray, patients);
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    // A refused row still yields output, with exit status 1 rather than the 2 of a refused file.
    const Result got = Run(QStringList{"--controls", "c"} + options, controls, patients);
    QCOMPARE(got.status, 1);
    // The output is split with the patients' own separator, so a semicolon input must give
    // semicolon output.
    const auto rows = Rows(got.out, patients.contains(';') ? ';' : ',');
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[1].front(), std::string("2"));
    QCOMPARE(rows[1].size(), rows[0].size());
    QVERIFY2(QString::fromStdString(rows[1].back()).contains(error), rows[1].back().c_str());
}

void TestBatchControls::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<QByteArray>("patients");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty cell") << QByteArray("naming,fluency\n1,2\n3,\n5,6\n") << Patients
                                << "'controlli.csv', riga 3, campo 2: cella vuota (fluency).";
    QTest::newRow("two controls") << QByteArray("naming,fluency\n1,2\n3,4\n") << Patients
                                  << "riga 3: servono almeno 3 soggetti di controllo";
    QTest::newRow("not positive definite")
        << QByteArray("variable,n,mean,sd,naming,fluency,age\nnaming,10,0,1,1,0.9,0.9\n"
                      "fluency,10,0,1,0.9,1,-0.9\nage,10,0,1,0.9,-0.9,1\n")
        << Patients << "riga 4: la matrice di correlazione non è definita positiva";
    QTest::newRow("not symmetric")
        << QByteArray("variable,n,mean,sd,naming,fluency\nnaming,10,0,1,1,0.5\nfluency,10,0,1,0.4,1\n") << Patients
        << "riga 3, campo 5: la matrice di correlazione non è simmetrica";
    // "Naming" differs from "naming" only in case, yet counts as the same name.
    QTest::newRow("a name twice") << QByteArray("naming,fluency,Naming\n1,2,3\n") << Patients
                                  << "riga 1, campo 3: il nome \"Naming\" compare due volte";
    // A first line of numbers only is refused as a header.
    QTest::newRow("no header") << QByteArray("1,2\n3,4\n5,6\n") << Patients << "riga 1: la prima riga deve essere";
    QTest::newRow("task not in the controls") << QByteArray("naming,speed\n1,2\n3,4\n5,7\n") << Patients
                                              << "non ha la variabile \"fluency\"";
    // A file whose opening bytes the control reader refuses with a message naming a spreadsheet.
    QTest::newRow("spreadsheet") << QByteArray("PK\x03\x04zzzz") << Patients << "foglio di calcolo";
    // The patients' header is checked for every task before any row, and the message names the
    // patients' file.
    QTest::newRow("patients without the column") << RawControls << QByteArray("naming,age\n1,2\n")
                                                 << "'pazienti.csv': L'intestazione del file dei pazienti non ha la "
                                                    "colonna \"fluency\".";
    QTest::newRow("patients without a header") << RawControls << QByteArray("1,2,3\n")
                                               << "deve iniziare con un'intestazione";
}

// Exit status 2 and no output.
void TestBatchControls::refusedFiles()
{
    QFETCH(QByteArray, controls);
    QFETCH(QByteArray, patients);
    QFETCH(QString, message);

    // Every case uses the same two tasks with no covariates; a refused file gives status 2 and
    // writes nothing.
    const Result got = Run({"--controls", "c", "--task", "naming", "--task", "fluency"}, controls, patients);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.out, QByteArray());
    QVERIFY2(QString::fromUtf8(got.err).contains(message), got.err.constData());
    // Each file-level message starts with the program's name.
    QVERIFY(got.err.startsWith("nalf_it-batch: "));
}

void TestBatchControls::usage_data()
{
    QTest::addColumn<QStringList>("options");
    // Each row gives an argument list and a fragment that ParseOptions' text must contain.
    QTest::addColumn<QString>("error");  // empty: accepted

    QTest::newRow("task without controls") << QStringList{"--task", "x"} << "richiedono '--controls'";
    QTest::newRow("no task") << QStringList{"--controls", "c"} << "una o due opzioni '--task'";
    QTest::newRow("three tasks") << QStringList{"--controls", "c", "--task", "a", "--task", "b", "--task", "c"}
                                 << "una o due opzioni '--task'";
    QTest::newRow("report with covariates")
        << QStringList{"--controls", "c", "--task", "a", "--task", "b", "--covariate", "c", "--report"} << "'--report'";
    QTest::newRow("report with one task") << QStringList{"--controls", "c", "--task", "a", "--report"} << "'--report'";
    QTest::newRow("report, two tasks") << QStringList{"--controls", "c", "--task", "a", "--task", "b", "--report"}
                                       << "";
    QTest::newRow("bayes with one task") << QStringList{"--controls", "c", "--task", "a", "--bayes"} << "secondo '--task'";
    QTest::newRow("level with covariates")
        << QStringList{"--controls", "c", "--task", "a", "--task", "b", "--covariate", "c", "--level", "0.9"} << "";
    QTest::newRow("prior without bayes")
        << QStringList{"--controls", "c", "--task", "a", "--task", "b", "--covariate", "c", "--prior", "standard"}
        << "richiede '--bayes'";
    QTest::newRow("identifier by name") << QStringList{"--controls", "c", "--task", "a", "--id-column", "code"} << "";
    // A column named rather than numbered is accepted only with --controls.
    QTest::newRow("identifier by name without controls") << QStringList{"--id-column", "code"} << "un numero di colonna";
}

void TestBatchControls::usage()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    // As in Run, texts keeps the strings that the views point into alive through the parse.
    std::vector<std::string> texts;
    for (const QString& arg : options)
        texts.push_back(arg.toStdString());
    // Only the returned text is checked, not the parsed options.
    batch::Options parsed;
    const std::string got = batch::ParseOptions(std::vector<std::string_view>(texts.begin(), texts.end()), parsed);
    if (error.isEmpty())
        QCOMPARE(got, std::string());
    else
        QVERIFY2(QString::fromStdString(got).contains(error), got.c_str());
}

// Generates main without creating a Qt application object, which these tests do not need.
QTEST_APPLESS_MAIN(TestBatchControls)
#include "tst_batch_controls.moc"
