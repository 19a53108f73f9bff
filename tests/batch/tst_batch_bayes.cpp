// The Bayesian test's and the verdict's columns in the batch run, called in
// the test's own process: their place among the other columns, a refused
// case, the calibrated prior with three controls, the Italian CSV, the
// deficit direction and the job count. The figures themselves are
// tst_stats_bayes_difference's; here the published worked example only
// shows that the columns carry them.

#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "support/batch_in_memory.h"

namespace {

// The published worked example in standard units: 28 controls, r = 0.584064.
const QByteArray Example = "0,1,0,1,0.584064,28,-1.7548574,-0.7836956\n";
// Three controls (the calibrated prior refuses them).
const QByteArray ThreeControls = "0,1,0,1,0.5,3,-2,-1\n";
// A standard deviation of 0: the entry rules refuse the case.
const QByteArray Refused = "0,0,0,1,0.5,20,-2,-1\n";
// A deficit on X only (z -4 against 20 controls), Y normal, the difference
// significant.
const QByteArray DeficitOnX = "0,1,0,1,0.5,20,-4,0.5\n";

// A check on one field of a row: its text equal to `text`, or, with a
// tolerance, a number within it of `value`; `contains` for a part of it.
struct FieldCheck {
    QByteArray name;
    QByteArray text;
    double value = 0;
    double tolerance = -1;
    bool contains = false;
};
FieldCheck Is(const char* name, const char* text) { return {name, text}; }
FieldCheck Near(const char* name, double value, double tolerance) { return {name, {}, value, tolerance}; }
FieldCheck Holds(const char* name, const char* part) { return {name, part, 0, -1, true}; }

// The fields of a CSV line, a quoted field unquoted.
QList<QByteArray> SplitCsv(const QByteArray& line, char separator)
{
    QList<QByteArray> fields(1);
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else
                quoted = !quoted;
        } else if (c == separator && !quoted) {
            fields.append(QByteArray());
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

Q_DECLARE_METATYPE(QList<FieldCheck>)

class TestBatchBayes : public QObject {
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void rows_data();
    void rows();
    void sameForEveryJobCount();
    void noteStaysOnItsRow_data();
    void noteStaysOnItsRow();
};

// The optional columns come before error: the estimates', the Bayesian
// test's, the verdict.
void TestBatchBayes::header_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("header");

    const QByteArray plain = "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,";
    const QByteArray bayes = "bayes_p_one_tailed,bayes_p_two_tailed,bayes_percent,bayes_percent_lower,"
                             "bayes_percent_upper,bayes_z_dcc_lower,bayes_z_dcc_upper,";
    const QByteArray estimates = "x_z_cc,x_z_cc_lower,x_z_cc_upper,x_t,x_p_one_tailed,x_p_two_tailed,"
                                 "x_percent_below,x_percent_below_lower,x_percent_below_upper,"
                                 "y_z_cc,y_z_cc_lower,y_z_cc_upper,y_t,y_p_one_tailed,y_p_two_tailed,"
                                 "y_percent_below,y_percent_below_lower,y_percent_below_upper,z_dcc,";
    QTest::newRow("bayes") << QStringList{"--bayes"} << plain + bayes + "error";
    QTest::newRow("verdict") << QStringList{"--verdict"} << plain + "verdict,error";
    QTest::newRow("all three") << QStringList{"--verdict", "--bayes", "--estimates"}
                               << plain + estimates + bayes + "verdict,error";
}

void TestBatchBayes::header()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, header);
    const BatchRun run = RunBatchInMemory(args, Example);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.left(run.out.indexOf('\n')), header);
}

void TestBatchBayes::rows_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<FieldCheck>>("checks");

    // The standard prior's published figures, to the digits published.
    QTest::newRow("worked example, standard prior")
        << QStringList{"--bayes", "--prior", "standard"} << Example << 0
        << QList<FieldCheck>{Near("bayes_percent", 15.33, 0.005), Near("bayes_p_two_tailed", 0.3066, 0.00005),
                             Near("bayes_percent_lower", 4.316, 0.0005), Near("bayes_percent_upper", 32.441, 0.0005),
                             Near("bayes_z_dcc_lower", -1.7152, 0.00005), Near("bayes_z_dcc_upper", -0.4554, 0.00005),
                             Is("error", "")};
    QTest::newRow("worked example, calibrated prior, level 0.95 given")
        << QStringList{"--bayes", "--level=0.95"} << Example << 0
        << QList<FieldCheck>{Near("bayes_percent", 16.082, 0.0005), Near("bayes_percent_lower", 4.554, 0.0005),
                             Near("bayes_percent_upper", 33.757, 0.0005), Near("bayes_z_dcc_lower", -1.6897, 0.00005),
                             Near("bayes_z_dcc_upper", -0.4191, 0.00005)};
    // Three controls: the test's columns stay, the Bayesian ones are empty,
    // error says why, and the run's status counts the case as refused.
    QTest::newRow("three controls, calibrated prior")
        << QStringList{"--bayes"} << ThreeControls << 1
        << QList<FieldCheck>{Is("z_x", "-2"), Is("df", "2"), Is("bayes_p_one_tailed", ""), Is("bayes_percent", ""),
                             Is("bayes_z_dcc_upper", ""), Holds("error", "almeno 4 soggetti di controllo")};
    QTest::newRow("three controls, standard prior")
        << QStringList{"--bayes", "--prior=standard"} << ThreeControls << 0
        << QList<FieldCheck>{Is("error", ""), Near("bayes_p_two_tailed", 0.5, 0.5)};
    QTest::newRow("three controls, verdict beside the refusal")
        << QStringList{"--bayes", "--verdict"} << ThreeControls << 1
        << QList<FieldCheck>{Is("verdict", "nessun deficit"), Holds("error", "prior calibrato")};
    QTest::newRow("refused case") << QStringList{"--bayes", "--verdict"} << Refused << 1
                                  << QList<FieldCheck>{Is("z_x", ""), Is("bayes_p_one_tailed", ""),
                                                       Is("bayes_z_dcc_lower", ""), Is("verdict", ""),
                                                       Holds("error", "Deviazione standard")};
    QTest::newRow("verdict, classical dissociation")
        << QStringList{"--verdict"} << DeficitOnX << 0
        << QList<FieldCheck>{Is("verdict", "dissociazione classica: deficit a X, Y nella norma")};
    // Scored as errors, X's low score is no deficit; at alpha 0.001 the
    // difference (p about 0.0006) still counts.
    QTest::newRow("verdict, X higher is worse")
        << QStringList{"--verdict", "--higher-worse", "X", "--alpha", "0.001"} << DeficitOnX << 0
        << QList<FieldCheck>{Is("verdict", "nessun deficit (differenza significativa)")};
    QTest::newRow("verdict, Y higher is worse")
        << QStringList{"--verdict", "--higher-worse=Y"} << DeficitOnX << 0
        << QList<FieldCheck>{Is("verdict", "dissociazione classica: deficit a X, Y nella norma")};
    // The Italian style: semicolons, decimal commas, as the other columns.
    QTest::newRow("Italian CSV")
        << QStringList{"--bayes", "--prior", "standard", "--verdict"} << QByteArray(Example).replace(',', ';').replace('.', ',')
        << 0 << QList<FieldCheck>{Holds("bayes_percent", "15,33"), Holds("bayes_z_dcc_lower", "-1,715"),
                                  Is("verdict", "deficit a X (differenza non significativa)")};
}

void TestBatchBayes::rows()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QList<FieldCheck>, checks);

    const BatchRun run = RunBatchInMemory(args, input);
    QCOMPARE(run.exitCode, exitCode);
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 3);  // header, one row, the empty rest after the last LF
    const char separator = lines[0].contains(';') ? ';' : ',';
    const QList<QByteArray> names = lines[0].split(separator);
    const QList<QByteArray> fields = SplitCsv(lines[1], separator);
    QCOMPARE(fields.size(), names.size());
    // The Bayesian figures are written to ten significant digits at most.
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (!names[k].startsWith("bayes_"))
            continue;
        const QByteArray mantissa = fields[k].left(fields[k].indexOf('e'));
        QByteArray digits;
        for (const char c : mantissa)
            if (c >= '0' && c <= '9' && !(digits.isEmpty() && c == '0'))
                digits += c;
        QVERIFY2(digits.size() <= 10, fields[k].constData());
    }
    for (const FieldCheck& check : checks) {
        const qsizetype at = names.indexOf(check.name);
        QVERIFY2(at >= 0, check.name.constData());
        const QByteArray& field = fields[at];
        const QByteArray shown = check.name + ": " + field;
        if (check.tolerance >= 0) {
            const double value = QByteArray(field).replace(',', '.').toDouble();
            QVERIFY2(std::fabs(value - check.value) <= check.tolerance, shown.constData());
        } else if (check.contains) {
            QVERIFY2(field.contains(check.text), shown.constData());
        } else {
            QVERIFY2(field == check.text, shown.constData());
        }
    }
}

// The Bayesian test runs on the worker threads: the job count changes no
// byte of the output.
void TestBatchBayes::sameForEveryJobCount()
{
    QByteArray input;
    for (int k = 0; k < 12; ++k)
        input += "100,15,50,10,0." + QByteArray::number(k % 9) + "," + QByteArray::number(4 + 3 * k) + ","
                 + QByteArray::number(70 + 5 * k) + "," + QByteArray::number(40 + k) + "\n";
    input += ThreeControls;
    const QStringList args{"--bayes", "--verdict", "--estimates"};
    const BatchRun one = RunBatchInMemory(args + QStringList{"--jobs", "1"}, input);
    QCOMPARE(one.exitCode, 1);  // the three controls
    QCOMPARE(one.out.count('\n'), 14);
    for (const char* jobs : {"2", "3"}) {
        const BatchRun many = RunBatchInMemory(args + QStringList{"--jobs", QString::fromLatin1(jobs)}, input);
        QVERIFY2(many == one, jobs);
    }
}

// The calibrated prior's refusal of three controls is that row's alone: the
// cases after it, computed in the same reused block, have an empty error and
// their Bayesian figures.
void TestBatchBayes::noteStaysOnItsRow_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::newRow("one job") << "1";
    QTest::newRow("two jobs") << "2";
}

void TestBatchBayes::noteStaysOnItsRow()
{
    QFETCH(QString, jobs);
    const BatchRun run = RunBatchInMemory({"--bayes", "--jobs", jobs}, ThreeControls + Example + Example);
    QCOMPARE(run.exitCode, 1);
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 5);
    const QList<QByteArray> names = lines[0].split(',');
    const qsizetype error = names.indexOf("error");
    const qsizetype percent = names.indexOf("bayes_percent");
    QVERIFY(SplitCsv(lines[1], ',')[error].contains("almeno 4 soggetti di controllo"));
    for (const int row : {2, 3}) {
        const QList<QByteArray> fields = SplitCsv(lines[row], ',');
        QVERIFY2(fields[error].isEmpty(), fields[error].constData());
        QVERIFY2(fields[percent].startsWith("16.08"), fields[percent].constData());
    }
}

QTEST_GUILESS_MAIN(TestBatchBayes)
#include "tst_batch_bayes.moc"
