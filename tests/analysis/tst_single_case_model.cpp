// The single case's model without a window: its CSV row against the batch
// command's whole run on the same figures and options (the command's own
// reader, threads and writer), its shown numbers against an independent
// computation over Boost.Math, the refusals beside their fields, and the
// report's notation. Run under the point and the comma.

#include <QTest>

#include <boost/math/distributions/students_t.hpp>

#include <charconv>
#include <cmath>

#include "analysis/single_case_model.h"
#include "batch/batch_run.h"
#include "batch/options.h"
#include "platform/system_locale.h"
#include "support/memory_io.h"

namespace {

using Figures = std::array<std::string, 8>;

// The figures as this user types them: the point turned into the separator.
Figures Typed(const QStringList& figures, char separator)
{
    Figures typed;
    for (int i = 0; i < 8 && i < figures.size(); ++i) {
        typed[static_cast<std::size_t>(i)] = figures[i].toStdString();
        for (char& c : typed[static_cast<std::size_t>(i)])
            if (c == '.')
                c = separator;
    }
    return typed;
}

// What nalf_it-batch --estimates --bayes --verdict [args] writes for the
// figures on line 1 of a file in the separator's convention.
std::string BatchCsv(const Figures& figures, char separator, const QStringList& args)
{
    // The three output flags and a single job come first; each data row's own options follow, so
    // the command is given the same settings that the inputs carry.
    std::vector<std::string> texts = {"--estimates", "--bayes", "--verdict", "--jobs", "1"};
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    batch::Options options;
    const std::string usage =
        batch::ParseOptions(std::vector<std::string_view>(texts.begin(), texts.end()), options);
    // A non-empty usage text means the options were refused. Returning it under a prefix that no
    // CSV starts with makes the comparison fail with the reason in plain view.
    if (!usage.empty())
        return "usage: " + usage;
    // Semicolons between quoted figures under the comma, as a spreadsheet
    // saves them (the reader takes the first comma, semicolon or tab outside
    // a quoted first field as the separator).
    std::string line;
    // Under the comma the figures are quoted and joined by semicolons: 100 and 0,6 give
    // "100";"0,6". Under the point they are joined bare by commas: 100,0.6.
    for (const std::string& f : figures) {
        if (!line.empty())
            line += separator == ',' ? ';' : ',';
        line += separator == ',' ? '"' + f + '"' : f;
    }
    // One line and no header: the command reads it as its first and only case.
    command::MemorySource source(line + "\n");
    command::MemorySink sink;
    command::RecordedMessages messages;
    // The caller's separator goes to the run, as it goes to ComputeSingleCase, so both sides
    // format under one convention.
    batch::Run(options, source, "standard input", sink, messages, separator);
    // The whole output, header line and row, is compared verbatim with the model's text.
    return sink.Bytes();
}

// A shown number read back: the separator and the minus sign undone.
double ReadShown(std::string text, char separator)
{
    // The shown minus is a multibyte sign that from_chars does not take. Only a leading one is
    // swapped for '-'; rfind at position 0 is a prefix test.
    const std::string minus = "\xE2\x88\x92";
    if (text.rfind(minus, 0) == 0)
        text.replace(0, minus.size(), "-");
    // from_chars reads only the point, so "2,49" becomes "2.49". Under the point separator nothing
    // changes.
    for (char& c : text)
        if (c == separator)
            c = '.';
    // Trims the sign and any spaces before it, so "1,52 %" becomes "1.52".
    if (!text.empty() && text.back() == '%')
        text.erase(text.find_last_not_of(" %") + 1);
    // If the text does not parse, for example "< 0,0001" starting with '<', from_chars leaves the
    // value as NaN, and no expected number compares equal to it.
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Read from the system at each call; the suite is run once under the point and once under the
// comma.
char Separator() { return platform::SystemDecimalSeparator(); }

} // namespace

class TestSingleCaseModel : public QObject {
    Q_OBJECT

private slots:
    void csvIsTheBatchCommands_data();
    void csvIsTheBatchCommands();
    void taskNumbersAgreeWithStudentT_data();
    void taskNumbersAgreeWithStudentT();
    void refusalsBesideTheirFields_data();
    void refusalsBesideTheirFields();
    void mixedMarksAreAccepted();
    void reportUsesTheUsualNotation();
    void higherIsWorseTurnsTheWording();
};

void TestSingleCaseModel::csvIsTheBatchCommands_data()
{
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<bool>("xHigherIsWorse");
    QTest::addColumn<bool>("yHigherIsWorse");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<bool>("standardPrior");
    QTest::addColumn<QStringList>("args");  // the same options on the command line

    // The eight figures in the order the test uses: X mean, X SD, Y mean, Y SD, correlation,
    // number of controls, case's X score, case's Y score.
    const QStringList dissociation = {"100", "15", "50", "10", "0.6", "28", "62", "49"};
    // Empty level and alpha leave the model's defaults, and no extra arguments leave the
    // command's.
    QTest::newRow("defaults") << dissociation << false << false << "" << "" << false << QStringList{};
    // The model takes the level as a percentage ("90") and the command as a proportion ("0.9");
    // the row carries both spellings of one setting.
    QTest::newRow("level, alpha, standard prior")
        << dissociation << false << false << "90" << "0.1" << true
        << QStringList{"--level", "0.9", "--alpha", "0.1", "--prior", "standard"};
    QTest::newRow("higher is worse on X")
        << QStringList{"20", "4", "50", "10", "0.4", "12", "31", "52"} << true << false << "" << "" << false
        << QStringList{"--higher-worse", "X"};
    QTest::newRow("higher is worse on both")
        << QStringList{"20", "4", "30", "5", "-0.2", "40", "12", "45"} << true << true << "97.5" << "" << false
        << QStringList{"--higher-worse", "XY", "--level", "0.975"};
    // Three controls is the smallest sample shown computing; the "two controls" row below is
    // refused.
    QTest::newRow("three controls, calibrated prior")
        << QStringList{"10", "2", "10", "2", "0.5", "3", "4", "11"} << false << false << "" << "" << false
        << QStringList{};
    QTest::newRow("three controls, standard prior")
        << QStringList{"10", "2", "10", "2", "0.5", "3", "4", "11"} << false << false << "" << "" << true
        << QStringList{"--prior", "standard"};
    // Decimals in every field, so each separator conversion, in Typed and in the line written for
    // the command, is exercised.
    QTest::newRow("decimals") << QStringList{"0.52", "0.11", "12.5", "3.25", "0.35", "20", "0.21", "13.1"} << false
                              << false << "" << "" << false << QStringList{};
    // The refused rows still compare the whole CSV: a refusal must be written the same way by both
    // sides.
    QTest::newRow("refused: standard deviation 0")
        << QStringList{"100", "0", "50", "10", "0.6", "28", "62", "49"} << false << false << "" << "" << false
        << QStringList{};
    QTest::newRow("refused: not a number")
        << QStringList{"100", "15", "5x.5", "10", "0.6", "28", "62", "49"} << false << false << "" << "" << false
        << QStringList{};
    QTest::newRow("refused: correlation 1")
        << QStringList{"100", "15", "50", "10", "1", "28", "62", "49"} << false << false << "" << "" << false
        << QStringList{};
    QTest::newRow("refused: empty score")
        << QStringList{"100", "15", "50", "10", "0.6", "28", "62", ""} << false << false << "" << "" << false
        << QStringList{};
    QTest::newRow("refused: two controls")
        << QStringList{"100", "15", "50", "10", "0.6", "2", "62", "49"} << false << false << "" << "" << false
        << QStringList{};
}

void TestSingleCaseModel::csvIsTheBatchCommands()
{
    QFETCH(QStringList, figures);
    QFETCH(bool, xHigherIsWorse);
    QFETCH(bool, yHigherIsWorse);
    QFETCH(QString, level);
    QFETCH(QString, alpha);
    QFETCH(bool, standardPrior);
    QFETCH(QStringList, args);
    const char separator = Separator();
    analysis::SingleCaseInputs inputs;
    inputs.figures = Typed(figures, separator);
    inputs.xHigherIsWorse = xHigherIsWorse;
    inputs.yHigherIsWorse = yHigherIsWorse;
    // The level is set only when given, but alpha is always assigned, so an empty alpha reaches
    // the model as an empty text.
    if (!level.isEmpty())
        inputs.level = Typed({level}, separator)[0];
    inputs.alpha = Typed({alpha}, separator)[0];
    inputs.standardPrior = standardPrior;
    const analysis::SingleCaseResult result = analysis::ComputeSingleCase(inputs, separator);
    // The command receives the figures already in the user's convention, as a file saved under
    // that separator would hold them.
    const std::string expected = BatchCsv(inputs.figures, separator, args);
    QCOMPARE(QString::fromStdString(result.csv), QString::fromStdString(expected));
    // A refused case says the batch command's reason, its error column.
    if (!result.computed) {
        // Skips the header line. Without a newline, find gives npos, and npos + 1 wraps to 0, so
        // the whole text is searched.
        const std::string row = expected.substr(expected.find('\n') + 1);
        QVERIFY2(row.find(result.refusal) != std::string::npos, result.refusal.c_str());
    }
}

void TestSingleCaseModel::taskNumbersAgreeWithStudentT_data()
{
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("score");
    QTest::newRow("below, n 28") << 100.0 << 15.0 << 28 << 62.0;
    QTest::newRow("above, n 10") << 50.0 << 10.0 << 10 << 71.0;
    // A large sample close to the mean: t near zero and p near one half.
    QTest::newRow("near the mean, n 150") << 20.0 << 4.0 << 150 << 19.5;
    QTest::newRow("far below, n 6") << 30.0 << 2.0 << 6 << 10.0;
}

// t = (score - mean) / (sd sqrt((n + 1) / n)) with n - 1 degrees of freedom,
// its one-tailed p towards lower scores and the percentage below, computed
// here over Boost.Math and compared with the shown, rounded strings.
void TestSingleCaseModel::taskNumbersAgreeWithStudentT()
{
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(int, n);
    QFETCH(double, score);
    const char separator = Separator();
    // to_chars writes the shortest text that reads back exactly, so 100.0 becomes "100", 28
    // becomes "28" and 19.5 becomes "19,5" under the comma.
    const auto text = [separator](double v) {
        std::array<char, 64> buffer{};
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
        std::string s(buffer.data(), end);
        for (char& c : s)
            if (c == '.')
                c = separator;
        return s;
    };
    analysis::SingleCaseInputs inputs;
    // Y is fixed at mean 10, SD 2, score 10 and correlation 0.3; only the X column is checked.
    inputs.figures = {text(mean), text(sd), "10", "2", "0" + std::string(1, separator) + "3", text(n), text(score), "10"};
    const analysis::SingleCaseResult result = analysis::ComputeSingleCase(inputs, separator);
    QVERIFY2(result.computed, result.refusal.c_str());
    // For the first row: -38 / (15 × 1.0177) = -2.4893, shown as -2.49.
    const double t = (score - mean) / (sd * std::sqrt((n + 1.0) / n));
    const boost::math::students_t student(n - 1);
    // Always the lower tail, whatever side the score falls on: for 71 against 50 with n 10, t is
    // about 2.00 and the shown p about 0.96.
    const double below = boost::math::cdf(student, t);
    QCOMPARE(ReadShown(result.x.t, separator), std::round(t * 100) / 100);
    QCOMPARE(result.x.df, std::to_string(n - 1));
    // p is shown to four decimals, so it may differ by half a unit in the last place. Below 0.0001
    // the bound is shown instead, in the user's mark.
    if (below >= 0.0001)
        QVERIFY(std::fabs(ReadShown(result.x.p, separator) - below) <= 0.00005 + 1e-12);
    else
        QCOMPARE(result.x.p, "< 0" + std::string(1, separator) + "0001");
    const double percent = ReadShown(result.x.percent, separator);
    // Percentages are shown to two decimals. Those under 0.005 are not checked, since they round
    // to zero.
    if (100 * below >= 0.005)
        QVERIFY(std::fabs(percent - 100 * below) <= 0.005 + 1e-9);
    // The plain z of the controls, without the sample-size correction: -38 / 15 = -2.53 for the
    // first row.
    QCOMPARE(ReadShown(result.x.zCc, separator), std::round((score - mean) / sd * 100) / 100);
}

void TestSingleCaseModel::refusalsBesideTheirFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each message is a substring of the expected Italian text, so changes to wording around it do
    // not break the test.
    QTest::newRow("empty mean") << int(analysis::MeanX) << "" << "I dati non sono stati inseriti in questo campo.";
    QTest::newRow("letters") << int(analysis::ScoreY) << "abc" << "Inserire solo dati numerici.";
    QTest::newRow("negative SD") << int(analysis::SdY) << "-3" << "Le deviazioni standard devono avere un valore positivo.";
    QTest::newRow("correlation -1") << int(analysis::Correlation) << "-1" << "La correlazione deve avere valore";
    QTest::newRow("fractional n") << int(analysis::SampleSize) << "12.5" << "numero intero maggiore di 2";
    // Holds both marks, so it is refused whatever the system separator.
    QTest::newRow("both marks") << int(analysis::MeanY) << "1.000,5" << "sia il punto sia la virgola";
    QTest::newRow("level 100") << int(analysis::Level) << "100" << "tra 0 e 100";
    QTest::newRow("level text") << int(analysis::Level) << "alto" << "tra 0 e 100";
    QTest::newRow("alpha 1") << int(analysis::Alpha) << "1" << "tra 0 e 1";
    QTest::newRow("alpha negative") << int(analysis::Alpha) << "-0.05" << "tra 0 e 1";
}

void TestSingleCaseModel::refusalsBesideTheirFields()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const char separator = Separator();
    analysis::SingleCaseInputs inputs;
    // Every other figure is valid, so only the field under test can carry an error.
    inputs.figures = Typed({"100", "15", "50", "10", "0.6", "28", "62", "49"}, separator);
    // "1.000,5" keeps both marks under either separator.
    const std::string typed = text.contains(',') ? text.toStdString() : Typed({text}, separator)[0];
    // Indices below eight name a figure; the data rows use only Level and Alpha beyond them.
    if (field < 8)
        inputs.figures[static_cast<std::size_t>(field)] = typed;
    else if (field == analysis::Level)
        inputs.level = typed;
    else
        inputs.alpha = typed;
    const analysis::SingleCaseResult result = analysis::ComputeSingleCase(inputs, separator);
    QVERIFY(!result.computed);
    // Every other field must be free of error, so one bad entry never marks its neighbours.
    for (int i = 0; i < analysis::FieldCount; ++i) {
        const std::string& error = result.fieldErrors[static_cast<std::size_t>(i)];
        if (i == field)
            QVERIFY2(error.find(message.toStdString()) != std::string::npos, error.c_str());
        else
            QVERIFY2(error.empty(), error.c_str());
    }
    QVERIFY(!result.refusal.empty());
    // A refused case gives no report text.
    QVERIFY(result.report.empty());
}

// One field with a point, another with a comma: each field is read with its
// own mark, and the case is the one with points alone.
void TestSingleCaseModel::mixedMarksAreAccepted()
{
    analysis::SingleCaseInputs mixed;
    // A comma in the X mean and in the correlation, points elsewhere.
    mixed.figures = {"100,5", "15.5", "50", "10", "0,6", "28", "62.25", "49"};
    // Copied, so the two inputs differ only in their figures.
    analysis::SingleCaseInputs points = mixed;
    points.figures = {"100.5", "15.5", "50", "10", "0.6", "28", "62.25", "49"};
    const char separator = Separator();
    const analysis::SingleCaseResult a = analysis::ComputeSingleCase(mixed, separator);
    const analysis::SingleCaseResult b = analysis::ComputeSingleCase(points, separator);
    QVERIFY2(a.computed, a.refusal.c_str());
    // Both the CSV and the report must match, so each mark was read to the same value.
    QCOMPARE(QString::fromStdString(a.csv), QString::fromStdString(b.csv));
    QCOMPARE(QString::fromStdString(a.report), QString::fromStdString(b.report));
}

void TestSingleCaseModel::reportUsesTheUsualNotation()
{
    const char separator = Separator();
    analysis::SingleCaseInputs inputs;
    inputs.figures = Typed({"100", "15", "50", "10", "0.6", "28", "62", "49"}, separator);
    inputs.nameX = "Memoria di prosa";
    inputs.nameY = "Fluenza fonemica";
    const analysis::SingleCaseResult result = analysis::ComputeSingleCase(inputs, separator);
    QVERIFY2(result.computed, result.refusal.c_str());
    const QString report = QString::fromStdString(result.report);
    // t = -38 / (15 sqrt(29/28)) = -2.4893 with 27 degrees of freedom; its
    // one-tailed p, from Boost, to three decimals.
    const double t = -38 / (15 * std::sqrt(29.0 / 28));
    const double p = boost::math::cdf(boost::math::students_t(27), t);
    const QChar sep = QLatin1Char(separator);
    // A Unicode minus before the magnitude, t to two decimals and p to three, both in the user's
    // mark.
    const QString expected = QStringLiteral("t(27) = \u2212") + QString::number(-t, 'f', 2).replace(QLatin1Char('.'), sep)
                             + QStringLiteral("; p unilaterale = ") + QString::number(p, 'f', 3).replace(QLatin1Char('.'), sep);
    QVERIFY2(report.contains(expected), qPrintable(expected + "\n" + report));
    for (const char* words : {"Memoria di prosa", "Fluenza fonemica", "test t modificato per il caso singolo",
                              "test della differenza standardizzata", "test bayesiano", "prior calibrato",
                              "p bilaterale", "intervallo di credibilità", "Conclusione (alfa = 0"})
        QVERIFY2(report.contains(QString::fromUtf8(words)), words);
    // The verdict is matched from its second character, so its first may differ where it closes
    // the report.
    QVERIFY(report.endsWith(QString::fromStdString(result.verdict).mid(1)));
    QVERIFY(!report.contains('\n'));
    // One decimal mark: the user's. No figure in it carries the other.
    const QChar other = separator == ',' ? QLatin1Char('.') : QLatin1Char(',');
    // A mark between two digits is taken as a decimal; a thousands separator in the other mark
    // would fail too.
    for (qsizetype i = 1; i + 1 < report.size(); ++i)
        QVERIFY2(!(report[i] == other && report[i - 1].isDigit() && report[i + 1].isDigit()),
                 qPrintable(report.mid(i - 10, 20)));
}

void TestSingleCaseModel::higherIsWorseTurnsTheWording()
{
    const char separator = Separator();
    analysis::SingleCaseInputs inputs;
    // Errors on X: 31 against 20 (SD 4) is far worse.
    inputs.figures = Typed({"20", "4", "50", "10", "0.4", "12", "31", "52"}, separator);
    inputs.xHigherIsWorse = true;
    const analysis::SingleCaseResult result = analysis::ComputeSingleCase(inputs, separator);
    QVERIFY2(result.computed, result.refusal.c_str());
    QCOMPARE(result.x.percentCaption, std::string("Controlli con punteggio più alto"));
    QVERIFY(result.x.position.find("sopra la media") != std::string::npos);
    QVERIFY(result.x.position.find("nella direzione del deficit") != std::string::npos);
    QVERIFY(result.difference.weaker.find("peggiore a X") != std::string::npos);
    // The percentage of controls above is 100 minus that below, and small.
    QVERIFY(ReadShown(result.x.percent, separator) < 1.5);
    QVERIFY(QString::fromStdString(result.verdict).contains(QStringLiteral("deficit a X"), Qt::CaseInsensitive));
}

// No widgets are needed: the model runs without a window under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSingleCaseModel)
#include "tst_single_case_model.moc"
