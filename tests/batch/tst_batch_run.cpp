// The batch run as the library call the command makes (batch/batch_run.h),
// in the test's own process: the tables of inputs, options and outputs. The
// command's outward behaviour (exit statuses through the process, standard
// streams, the terminal, the locale) is tst_batch_command's.

#include <QTest>

#include <QStringDecoder>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "batch/batch_output.h"
#include "batch/batch_run.h"
#include "batch/case_evaluation.h"
#include "command/csv_reader.h"
#include "batch/options.h"
#include "rules/report.h"
#include "stats/discrepancy.h"
#include "estimates/estimates.h"
#include "support/batch_cases.h"
#include "support/batch_expected.h"
#include "support/batch_in_memory.h"
#include "support/batch_process.h"
#include "support/memory_io.h"
#include "support/string_report_target.h"
#include "text/code_page.h"

namespace {

// Directory of the fixture files, fixed when the test is built; the tests add "/cases.csv" or
// "/cases.expected.csv" to it.
const QString Fixtures = QStringLiteral(NALF_BATCH_FIXTURES);

using Run = BatchRun;

// Reads args as the command line gives them; false on a usage error.
bool Parse(const QStringList& args, batch::Options& options)
{
    // The strings own the bytes that the string_views passed below point into, so they must
    // outlive the ParseOptions call. Views built from temporary QString conversions would dangle.
    std::vector<std::string> texts;
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    // ParseOptions returns an empty result when it accepts the arguments. Anything else counts as
    // a usage error here, and the caller's QVERIFY fails.
    return batch::ParseOptions(std::vector<std::string_view>(texts.begin(), texts.end()), options).empty();
}

// The run with args on input handed over `chunk` bytes at a time, with the
// reports' and warnings' decimal separator; exit code -1 on a usage error.
Run RunBatch(const QStringList& args, const QByteArray& input = {}, char separator = '.',
             std::size_t chunk = std::size_t(-1))
{
    // The default chunk, size_t(-1), is the largest size_t, so the whole input is handed over in
    // one read. The default separator '.' is the decimal mark used in reports and warnings.
    return RunBatchInMemory(args, input, separator, chunk);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a missing fixture shows up as a failed
    // comparison of outputs rather than as an exception.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double ParseDouble(const QByteArray& text)
{
    double value = 0;
    // from_chars reads in the general format and always with a point, whatever the locale, so it
    // can read back the point CSV exactly.
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // The field must be consumed to its last byte. "2.5" gives 2.5, but "2,5" stops at the comma,
    // and an empty field fails outright. Both give -12345.0, so a bit comparison reports them
    // instead of accepting a prefix.
    return ec == std::errc() && end == text.constData() + text.size() ? value : -12345.0;
}

// Input lines and the figures the worksheet's parser reads from them; the
// first `count` of them.
std::pair<QByteArray, std::vector<stats::DiscrepancyInputs>> KnownCases(std::size_t count = 8)
{
    // Each entry pairs an input line with the figures the parser must produce from it, in header
    // order: mean_x, sd_x, mean_y, sd_y, r, n, x, y. The r values of ±0.9999 and the n values from
    // 3 to 999999 test the ends of the ranges.
    const std::pair<const char*, stats::DiscrepancyInputs> cases[] = {
        {"100,15,50,10,0.6,20,70,55", {100, 15, 50, 10, 0.6, 20, 70, 55}},
        {"20,4,35,6,-0.2,11,26,29", {20, 4, 35, 6, -0.2, 11, 26, 29}},
        {"100,15,50,10,-0.9999,200,70,55", {100, 15, 50, 10, -0.9999, 200, 70, 55}},
        {"100,15,50,10,0.9999,20,70,55", {100, 15, 50, 10, 0.9999, 20, 70, 55}},
        // as the worksheet's parser reads these texts: digit by digit
        {"100.1,15.3,50.7,10.9,0.61,5000,70.3,55.1", {100.1, 15.3, 50.7, 10.9, 0.61, 5000, 70.3, 55.1}},
        {"100,15,50,10,0.6,3,70,55", {100, 15, 50, 10, 0.6, 3, 70, 55}},
        {"100,15,50,10,0.6,999999,70,55", {100, 15, 50, 10, 0.6, 999999, 70, 55}},
        {"100,15,50,10,0.6,20,100,50", {100, 15, 50, 10, 0.6, 20, 100, 50}},
    };
    std::pair<QByteArray, std::vector<stats::DiscrepancyInputs>> out;
    // count is clamped to the table's eight entries, so KnownCases(5) gives five lines and five
    // inputs, and KnownCases(100) still gives eight.
    for (std::size_t i = 0; i < count && i < std::size(cases); ++i) {
        // Each line gets '\n' so the text reads as separate rows; out.second stays index-aligned
        // with those rows.
        out.first += QByteArray(cases[i].first) + '\n';
        out.second.push_back(cases[i].second);
    }
    return out;
}

// Three thousand lines (or `lines`) of every kind: good cases with sample
// sizes from 3 to 200,000 (so blocks hold from one case to hundreds),
// refused entries, results that are not finite, empty lines, all three line
// ends.
QByteArray GeneratedCases(int lines = 3000)
{
    // The header uses semicolons, so the first line fixes the semicolon convention and the whole
    // output uses ItalianHeader. The figures below still use points.
    QByteArray text = "mean_x;sd_x;mean_y;sd_y;r;n;x;y\r\n";
    const char* lineEnds[] = {"\n", "\r\n", "\r"};
    for (int i = 1; i <= lines; ++i) {
        // Sample sizes: multiples of 400 get 200000 - i (400 gives 199600). Other multiples of 50
        // get 5000 + i (50 gives 5050). The rest get 3 + i % 40, from 3 to 42. The check for 400
        // must come first, since every multiple of 400 is also a multiple of 50.
        const QByteArray n = QByteArray::number(i % 400 == 0 ? 200000 - i : i % 50 == 0 ? 5000 + i : 3 + i % 40);
        // The first test that matches decides the line. Multiples of 13 get the refused "7O"
        // field, multiples of 29 a subnormal standard deviation (1e-316) whose z cannot be finite,
        // and multiples of 31 stay empty. So 377 = 13·29 is a refusal, and 403 = 13·31 is not
        // empty.
        if (i % 13 == 0)
            text += "100;15;50;10;0.6;" + n + ";7O;55";
        else if (i % 29 == 0)
            text += "0;0." + QByteArray(315, '0') + "1;0;1;0.5;" + n + ";1;1";
        else if (i % 31 != 0)
            text += QByteArray::number(90 + i % 37) + ";" + QByteArray::number(10 + i % 7) + ".25;"
                    + QByteArray::number(45 + i % 23) + ";8;" + (i % 2 ? "0." : "-0.") + QByteArray::number(i % 10) + ";"
                    + n + ";" + QByteArray::number(60 + i % 61) + ";" + QByteArray::number(30 + i % 41);
        // The line end is added after empty lines as well, so every empty line still takes up a
        // line number.
        text += lineEnds[i % 3];
    }
    return text;
}

// The fields of a CSV row of numbers and empty fields (no quoting).
QList<QByteArray> Fields(const QByteArray& row) { return row.split(','); }

// The rows of a CSV output after its header, which must be `header`.
QList<QByteArray> Rows(const QByteArray& out, const QByteArray& header)
{
    // A wrong header or a missing final line break gives an empty list, so the row-count
    // comparison that follows fails instead of parsing misaligned text.
    if (!out.startsWith(header) || !out.endsWith('\n'))
        return {};
    // chopped(1) drops the final '\n' before splitting, so no empty last row is produced.
    return out.mid(header.size()).chopped(1).split('\n');
}

// The mark's warning after a figure's caption and text, as the CSV shows it
// (quoted: its reasons hold commas).
QByteArray MarkRefusal(const char* caption, const char* text, const char* reason)
{
    // The result is "Errore di input (  " caption "  " text "  ) " reason, with two spaces inside
    // the parentheses and one before the reason. CsvField then encodes it as one CSV field.
    return CsvField(QByteArray("Errore di input (  ") + caption + "  " + text + "  ) " + reason);
}
// The reason given when a figure in a file whose decimal mark is the comma contains a point, as in
// "1.250" among "0,6".
const char* const OtherThanComma = "In questo file il separatore decimale \xC3\xA8 la virgola, non il punto "
                                   "(il separatore delle migliaia non va scritto).";
// The reason given when a figure in a file whose decimal mark is the point contains a comma, as
// with a quoted "1,5".
const char* const OtherThanPoint = "In questo file il separatore decimale \xC3\xA8 il punto, non la virgola "
                                   "(il separatore delle migliaia non va scritto).";

} // namespace

// QtTest runs each private slot as a test. A slot named X_data adds rows, and X then runs once per
// row, reading the row with QFETCH.
class TestBatchRun : public QObject {
    Q_OBJECT
private slots:
    void fixture();
    void numbersKeepTheirBits();
    void input_data();
    void input();
    void resultsNotFinite_data();
    void resultsNotFinite();
    void windows1252Input();
    void sameOutputForEveryJobCount();
    void estimateColumns_data();
    void estimateColumns();
    void estimatesAreTheLibrarys_data();
    void estimatesAreTheLibrarys();
    void estimatesLeaveTheTestAlone();
    void estimateNotComputable();
    void estimatesSameForEveryJobCount();
    void decimalMark_data();
    void decimalMark();
    void outputConvention_data();
    void outputConvention();
    void italianNumbersReadBack();
    void idColumn_data();
    void idColumn();
    void spreadsheetFileRefused_data();
    void spreadsheetFileRefused();
    void utf16Input_data();
    void utf16Input();
    void readFailure_data();
    void readFailure();
    void writeFailure_data();
    void writeFailure();
    void progressReported();
};

// Good and bad rows together: every case is answered, a refused one with the
// worksheet's warning, and the refusals give status 1.
void TestBatchRun::fixture()
{
    // The fixture file is run with no options and compared byte for byte with its saved expected
    // output.
    const Run run = RunBatch({}, ReadFile(Fixtures + QStringLiteral("/cases.csv")));
    // Status 1 because the fixture holds refused rows. In CSV mode a refusal goes into the row's
    // error column, which is why standard error must stay empty.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ReadFile(Fixtures + QStringLiteral("/cases.expected.csv")));
    QCOMPARE(run.err, QByteArray());
}

// Every number read back from the CSV is the double the core computes, bit for bit.
void TestBatchRun::numbersKeepTheirBits()
{
    // The first five known cases are used, all of them accepted, so status 0 is expected.
    const auto [input, inputs] = KnownCases(5);
    const Run run = RunBatch({}, input);
    QCOMPARE(run.exitCode, 0);
    // Splitting at '\n' leaves the header without its line break first, hence the appended '\n',
    // and an empty last element because the output ends with one.
    QList<QByteArray> rows = run.out.split('\n');
    QCOMPARE(rows.takeFirst() + '\n', Header);
    QCOMPARE(rows.takeLast(), QByteArray());
    QCOMPARE(rows.size(), qsizetype(inputs.size()));

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const QList<QByteArray> f = rows[qsizetype(i)].split(',');
        // Nine fields: line, z_x, z_y, t, df, p_two_tailed, p_one_tailed, percent_larger, error.
        QCOMPARE(f.size(), 9);
        const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(inputs[i]);
        // Index k maps to field k + 1. Slot 3 is a placeholder, because df is compared as text
        // (field 4) rather than as a double.
        const double expected[] = {r.zX, r.zY, r.t, 0, r.pTwoTailed, r.pOneTailed, r.percentLarger};
        for (int k = 0; k < 7; ++k) {
            if (k == 3) {
                QCOMPARE(f[4], QByteArray::number(r.df));
                continue;
            }
            const double got = ParseDouble(f[k + 1]);
            // Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0. So the text
            // written must read back to the very same double the core computed.
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected[k]))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3").arg(i + 1).arg(k + 2)
                                     .arg(QString::fromLatin1(f[k + 1]))));
        }
        // An accepted case leaves the error column empty.
        QCOMPARE(f[8], QByteArray());
    }
}

void TestBatchRun::input_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("header");  // the CSV header expected
    QTest::addColumn<QByteArray>("rows");    // standard output after the CSV header
    QTest::addColumn<int>("exitCode");

    // The expected rows start with the case's line number. FirstExample is the rest of the row for
    // the case 100,15,50,10,0.6,20,70,55 in the point convention, and ItalianFirstExample the same
    // in the semicolon convention.
    QTest::newRow("comma") << QByteArray("100,15,50,10,0.6,20,70,55\n") << Header << "1" + FirstExample << 0;
    QTest::newRow("semicolon: the Italian convention")
        << QByteArray("100;15;50;10;0.6;20;70;55\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("tab") << QByteArray("100\t15\t50\t10\t0.6\t20\t70\t55\n") << Header
                         << "1" + FirstExample << 0;
    QTest::newRow("tab, decimal commas: the Italian convention")
        << QByteArray("100\t15\t50\t10\t0,6\t20\t70\t55\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("header, counted in line numbers")
        << QByteArray("Media X;DS X;Media Y;DS Y;r;n;X;Y\n100;15;50;10;0.6;20;70;55\n")
        << ItalianHeader << "2" + ItalianFirstExample << 0;
    QTest::newRow("quoted fields")
        << QByteArray("\"100\";\"15\";\"50\";\"10\";\"0.6\";\"20\";\"70\";\"55\"\n")
        << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("CR LF, empty lines, no final line break")
        << QByteArray("\r\n100,15,50,10,0.6,20,70,55\r\n\r\n100,15,50,10,0.6,20,70,55")
        << Header << "2" + FirstExample + "4" + FirstExample << 0;
    QTest::newRow("lone CR line ends, as older spreadsheets export")
        << QByteArray("mean_x,sd_x,mean_y,sd_y,r,n,x,y\r100,15,50,10,0.6,20,70,55\r\r"
                      "100,15,50,10,0.6,20,70,55\r")
        << Header << "2" + FirstExample + "4" + FirstExample << 0;
    QTest::newRow("byte-order mark and header")
        << QByteArray("\xEF\xBB\xBF" "mean_x,sd_x,mean_y,sd_y,r,n,x,y\r\n100,15,50,10,0.6,20,70,55\r\n")
        << Header << "2" + FirstExample << 0;
    QTest::newRow("spreadsheet padding after the eighth field")
        << QByteArray("100;15;50;10;0.6;20;70;55;;;\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("empty sheet rows skipped, still counted")
        << QByteArray("mean_x,sd_x,mean_y,sd_y,r,n,x,y\n,,,,,,,\n100,15,50,10,0.6,20,70,55\n , ,\t,\"\",,,,,,,,\n"
                      "100,15,50,10,0.6,20,70,55,,,\n")
        << Header << "3" + FirstExample + "5" + FirstExample << 0;
    QTest::newRow("empty sheet rows before the header")
        << QByteArray(";;;;;;;\r\nMedia X;DS X;Media Y;DS Y;r;n;X;Y\r\n100;15;50;10;0,6;20;70;55\r\n")
        << ItalianHeader << "3" + ItalianFirstExample << 0;
    QTest::newRow("longer than the worksheet's six characters")
        << QByteArray("100.000,15.0000,50.0000,10.0000,0.600000,20.0000,70.0000,55.0000\n")
        << Header << "1" + FirstExample << 0;
    QTest::newRow("decimal comma, quoted in a comma file: the Italian convention")
        << QByteArray("\"100,0\",15,50,10,\"0,6\",20,70,55\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    // Inside quotes "" is one quote, so the figure is 1"0 and is refused. In the output the quote
    // is doubled again and the whole error field is quoted.
    QTest::newRow("quote in a refused text doubled in the output")
        << QByteArray("\"1\"\"0\",15,50,10,0.6,20,70,55\n") << Header
        << QByteArray("1,,,,,,,,\"Errore di input (  Media del campione di controllo al Test X:  "
                      "1\"\"0  )  Inserire solo dati numerici.\"\n")
        << 1;
    // The case missing its eighth field is refused with the message for an empty Y score. The good
    // case that follows is still computed, but a single refusal makes the status 1.
    QTest::newRow("missing field, then a good case")
        << QByteArray("100,15,50,10,0.6,20,70\n100,15,50,10,0.6,20,70,55\n")
        << Header << "1" + EmptyScoreY + "2" + FirstExample << 1;
    // sd_x = 0 is refused first, and the impossible r = 1.5, n = 2 and empty scores are never
    // looked at. The refused figure is echoed with three decimals.
    QTest::newRow("first bad field stops the case")
        << QByteArray("100,0,50,10,1.5,2,,\n") << Header
        << QByteArray("1,,,,,,,,Errore di input (  Deviazione standard del campione di controllo "
                      "al Test X:  0.000  ) Le deviazioni standard devono avere un valore positivo.\n")
        << 1;
    QTest::newRow("sample size not whole")
        << QByteArray("100,15,50,10,0.6,-5,,\n") << Header
        << QByteArray("1,,,,,,,,Errore di input (  Numerosit\xC3\xA0 del campione di controllo:  "
                      "-5.000  ) Il calore per la numerosit\xC3\xA0 del campione deve essere un numero "
                      "intero maggiore di 2.\n")
        << 1;
    // Without --id-column a ninth field is refused rather than ignored. Only empty trailing
    // fields, as in the padding row above, are accepted.
    QTest::newRow("nine fields")
        << QByteArray("100,15,50,10,0.6,20,70,55,1\n") << Header
        << QByteArray("1,,,,,,,,Errore di input La riga ha 9 campi: un caso ne ha 8 (con --id-column N la "
                      "colonna N contiene l'identificativo del caso).\n")
        << 1;
    // After the semicolon first line, the comma line is a single field. Read as a figure it holds
    // both marks, and its refusal is quoted because it contains commas.
    QTest::newRow("the first line decides the separator")
        << QByteArray("100;15;50;10;0.6;20;70;55\n100,15,50,10,0.6,20,70,55\n") << ItalianHeader
        << "1" + ItalianFirstExample
               + "2;;;;;;;;\"Errore di input (  Media del campione di controllo al Test X:  "
                 "100,15,50,10,0.6,20,70,55  ) Il numero contiene sia il punto sia la virgola: in questo "
                 "file il separatore decimale \xC3\xA8 il punto e il separatore delle migliaia non va scritto.\"\n"
        << 1;
    QTest::newRow("typo in the first row")
        << QByteArray("10O,15,50,10,0.6,20,70,55\n100,15,50,10,0.6,20,70,55\n") << Header
        << "1,,,,,,,,Errore di input (  Media del campione di controllo al Test X:  10O  )  "
           "Inserire solo dati numerici.\n2" + FirstExample
        << 1;
    // Exponent notation is refused in input figures, although --level accepts "9e-1".
    QTest::newRow("exponent in the first row")
        << QByteArray("1e3,15,50,10,0.6,20,70,55\n") << Header
        << QByteArray("1,,,,,,,,Errore di input (  Media del campione di controllo al Test X:  1e3  )  "
                      "Inserire solo dati numerici.\n")
        << 1;
    // Even an empty input gets the header, with status 0.
    QTest::newRow("empty input") << QByteArray() << Header << QByteArray() << 0;
    // A header-only file still decides the convention: commas give Header, semicolons
    // ItalianHeader.
    QTest::newRow("only a header") << QByteArray("a,b,c,d,e,f,g,h\n") << Header << QByteArray() << 0;
    QTest::newRow("only a header, semicolons") << QByteArray("a;b;c;d;e;f;g;h\n") << ItalianHeader << QByteArray() << 0;
}

// The same input whole, a byte at a time (every CR LF, quote and
// byte-order mark split between reads) and in chunks of seven bytes.
void TestBatchRun::input()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rows);
    QFETCH(int, exitCode);

    // Every chunk size must give identical output. The reader has to carry partial lines, open
    // quotes and half of a CR LF pair from one read to the next.
    for (const std::size_t chunk : {std::size_t(-1), std::size_t(1), std::size_t(7)}) {
        const Run run = RunBatch({}, input, '.', chunk);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, header + rows);
        QCOMPARE(run.err, QByteArray());
    }
}

void TestBatchRun::resultsNotFinite_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("named");  // the result and how it is shown

    // 300 nines is about 1e300, which is finite. Divided by the standard deviation 1e-10 it gives
    // about 1e310, above the largest double (about 1.8e308), so z is infinite.
    const QByteArray digits300(300, '9');
    QTest::newRow("both z infinite, t undefined")
        << "0,0.0000000001,0,0.0000000001,0.5,20," + digits300 + "," + digits300
        << QByteArray("Punteggio del soggetto al test X espresso in punti z:  infinito");
    // The standard deviation is 1e-316, a subnormal double. z = 1 / 1e-316 = 1e316 overflows to
    // infinity.
    QTest::newRow("subnormal standard deviation")
        << "0,0." + QByteArray(315, '0') + "1,0,1,0.5,20,1,1"
        << QByteArray("Punteggio del soggetto al test X espresso in punti z:  infinito");
    // The same subnormal deviation, on Y, with a negative score gives minus infinity.
    QTest::newRow("negative infinity")
        << "0,1,0,0." + QByteArray(315, '0') + "1,0.5,20,1,-1"
        << QByteArray("Punteggio del soggetto al test Y espresso in punti z:  -infinito");
    // x is 1e200 with deviation 1, so z_x = 1e200 stays finite and only the t result is named as
    // infinite.
    QTest::newRow("finite z, infinite t")
        << "0,1,0,1,0.5,20,1" + QByteArray(200, '0') + ",1" << QByteArray("t:  infinito");
}

// Figures far beyond the worksheet's six characters can make a result
// infinite or not a number: the case is refused, in CSV and in --report,
// and never shown as "inf", "nan" or "nan%".
void TestBatchRun::resultsNotFinite()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, named);
    // The same warning text appears in the CSV error column, in the report and on standard error.
    const QByteArray warning = "Errore di calcolo (  " + named + "  ) Il risultato non \xC3\xA8 un numero "
                               "finito: i dati contengono valori troppo grandi o deviazioni standard "
                               "troppo piccole.";
    const QByteArray good = "100,15,50,10,0.6,20,70,55\n";

    const Run csv = RunBatch({}, line + "\n" + good);
    QCOMPARE(csv.exitCode, 1);
    QCOMPARE(csv.out, Header + "1,,,,,,,," + warning + "\n2" + FirstExample);
    QCOMPARE(csv.err, QByteArray());

    const Run report = RunBatch({QStringLiteral("--report")}, line + "\n" + good);
    QCOMPARE(report.exitCode, 1);
    // The report uses CR LF line ends and Windows-1252, hence the conversion of the UTF-8 warning.
    // After the refused block and its dashes comes exactly the report of the good case run alone,
    // so a refusal leaves later cases unchanged.
    QCOMPARE(report.out, "\r\n Riga 1: caso non calcolato.\r\n "
                             + QByteArray::fromStdString(text::Utf8ToCp1252(warning.toStdString()))
                             + "\r\n------------------------------------\r\n"
                             + RunBatch({QStringLiteral("--report")}, good).out);
    // Under --report each refusal is also written to standard error, prefixed with the program
    // name and its line number. Unlike the report, this text stays in UTF-8.
    QCOMPARE(report.err, "nalf_it-batch: riga 1: " + warning + "\n");
}

// A file as an Italian spreadsheet saves it (Windows-1252, CR LF, a header
// with accented captions, an en dash typed for a minus): what is echoed in
// the CSV and on standard error is valid UTF-8, the report stays
// Windows-1252.
void TestBatchRun::windows1252Input()
{
    // Single-byte Windows-1252 characters: \xE0 in the header, and \x96, the en dash the row's
    // comment mentions, before a score.
    const QByteArray input = "Media X;DS X;Media Y;DS Y;Correlazione;Numerosit\xE0;X;Y\r\n"
                             "100;15;50;10;0.6;20;\x96" "30;55\r\n"
                             "100;15;50;10;0.6;20;70;55\r\n";
    // The echoed figure carries the en dash as its three-byte UTF-8 form, so the warning holds no
    // single-byte Windows-1252 character.
    const QByteArray warning = "Errore di input (  Punteggio del soggetto al test X:  \xE2\x80\x93" "30  )  "
                               "Inserire solo dati numerici.";
    // Decodes the bytes as UTF-8 and reports whether any invalid sequence was met. The decoded
    // text itself is not used.
    const auto isUtf8 = [](const QByteArray& bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        return !decoder.hasError();
    };

    const Run csv = RunBatch({}, input);
    QCOMPARE(csv.exitCode, 1);
    QCOMPARE(csv.out, ItalianHeader + "2;;;;;;;;" + warning + "\n3" + ItalianFirstExample);
    QVERIFY(isUtf8(csv.out));

    const Run report = RunBatch({QStringLiteral("--report")}, input);
    QCOMPARE(report.exitCode, 1);
    QCOMPARE(report.err, "nalf_it-batch: riga 2: " + warning + "\n");
    QVERIFY(isUtf8(report.err));
    // The report's own caption keeps the single byte \xE0, so reports stay in Windows-1252 while
    // the CSV and standard error are UTF-8.
    QVERIFY(report.out.contains(" Numerosit\xE0 del campione di controllo= 20\r\n"));
}

// The number of jobs changes how the work is shared, never a byte of the
// output, in CSV or in --report, on standard output or standard error; and
// the CSV is the rows the evaluator gives line by line, in input order.
void TestBatchRun::sameOutputForEveryJobCount()
{
    const QByteArray input = GeneratedCases();

    // Semicolons between the fields: the Italian convention.
    std::string expected(ItalianHeader.toStdString());
    {
        // The reference output is built serially: the rows in order, one evaluator, the Test
        // analysis only, and the semicolon convention that the generated header requires. It is
        // independent of how BatchRun shares out the work.
        batch::CaseEvaluator evaluator('.');
        for (const command::InputRow& c : command::ReadRowsOf(input.toStdString()))
            batch::AppendCsvRow(expected, c.line, batch::Evaluate(evaluator, c.fields), {batch::AnalysisId::Test},
                                 command::ItalianCsv);
    }

    // Both CSV and --report are run at every job count. Only the CSV is compared with the serial
    // reference; reports are compared with the first run.
    for (const bool report : {false, true}) {
        // A default Run has a negative exitCode, which marks that no run has been stored yet.
        // Every run here must exit with 1.
        Run first;
        for (const char* jobs : {"1", "2", "3", "8"}) {
            QStringList args = {QStringLiteral("--jobs"), QString::fromLatin1(jobs)};
            if (report)
                args.prepend(QStringLiteral("--report"));
            const Run run = RunBatch(args, input);
            QCOMPARE(run.exitCode, 1);
            if (!report)
                QCOMPARE(run.out, QByteArray::fromStdString(expected));
            if (first.exitCode < 0) {
                first = run;
                QVERIFY(!run.out.isEmpty());
                // CSV mode leaves standard error empty. Under --report the generated refusals
                // write messages, so it is not empty.
                QCOMPARE(run.err.isEmpty(), !report);
                continue;
            }
            QVERIFY2(run.out == first.out, jobs);
            QVERIFY2(run.err == first.err, jobs);
        }
    }
}

void TestBatchRun::estimateColumns_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("decimals");

    const auto row = [](int line, const char* column, double expected, int decimals) {
        QTest::addRow("line %d %s", line, column) << line << QByteArray(column) << expected << decimals;
    };
    row(1, "x_z_cc", 2.00, 2);
    row(1, "x_z_cc_lower", 1.37, 2);
    row(1, "x_z_cc_upper", 2.62, 2);
    row(1, "x_t", 1.967, 3);
    row(1, "x_p_one_tailed", 0.029, 3);
    row(1, "x_p_two_tailed", 0.059, 3);
    row(1, "x_percent_below", 97.06, 2);
    row(1, "x_percent_below_lower", 91.45, 2);
    row(1, "x_percent_below_upper", 99.56, 2);
    row(1, "y_z_cc", 0, 17);
    row(1, "y_t", 0, 17);
    row(1, "y_p_one_tailed", 0.5, 17);
    row(1, "y_p_two_tailed", 1, 17);
    row(1, "y_percent_below", 50, 17);
    row(1, "z_dcc", 2.236, 3);  // 2 / sqrt(0.8)
    row(2, "x_z_cc", 0.5, 17);
    row(2, "y_z_cc", -2, 17);
    row(2, "y_t", -1.9518, 4);
    row(2, "y_percent_below", 3.293, 3);
    row(2, "y_percent_below_lower", 0.289, 3);
    row(2, "y_percent_below_upper", 11.07, 2);
    row(2, "z_dcc", 2.795, 3);
}

void TestBatchRun::estimateColumns()
{
    QFETCH(int, line);
    QFETCH(QByteArray, column);
    QFETCH(double, expected);
    QFETCH(int, decimals);

    // Static: the run is done once, on the first data row, and reused by every later row.
    static const Run run = RunBatch({QStringLiteral("--estimates")},
                                    "100,15,50,10,0.6,30,130,50\n50,10,100,15,0.6,20,55,70\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> rows = Rows(run.out, EstimatesHeader);
    QCOMPARE(rows.size(), 2);
    const QList<QByteArray> fields = Fields(rows[line - 1]);
    // at > 0 rejects both a missing column (-1) and the line column (0).
    const qsizetype at = Fields(EstimatesHeader.trimmed()).indexOf(column);
    QVERIFY(at > 0);
    // 28 fields: the line, the 7 test results, 19 estimates (9 for each task plus z_dcc) and the
    // error.
    QCOMPARE(fields.size(), 28);
    QCOMPARE(fields[0], QByteArray::number(line));
    const double got = ParseDouble(fields[at]);
    // A tolerance of half a unit in the last decimal: 2 decimals allow 0.005. With 17 decimals the
    // tolerance is 5e-18, below the spacing of doubles at 0.5, 1 or 50, so those must be exact; a
    // 0 must be within 5e-18.
    QVERIFY2(std::fabs(got - expected) <= 0.5 * std::pow(10.0, -decimals), fields[at].constData());
}

void TestBatchRun::estimatesAreTheLibrarys_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("level");
    QTest::addColumn<char>("separator");  // the regional decimal separator

    QTest::newRow("default level") << QStringList{"--estimates"} << 0.95 << '.';
    QTest::newRow("--level 0.99") << QStringList{"--estimates", "--level", "0.99"} << 0.99 << '.';
    QTest::newRow("--level=0.5 first") << QStringList{"--level=0.5", "--estimates"} << 0.5 << '.';
    // --level accepts an exponent, unlike figures in the input.
    QTest::newRow("exponent") << QStringList{"--estimates", "--level", "9e-1"} << 0.9 << '.';
    // With ',' as the regional separator, a level written with a point must still read as 0.8.
    QTest::newRow("the point under Italian settings")
        << QStringList{"--estimates", "--level", "0.8"} << 0.8 << ',';
}

// Every estimate written is the double the statistics compute, at the level
// asked for, bit for bit; the test's own columns are those of a run without
// the estimates.
void TestBatchRun::estimatesAreTheLibrarys()
{
    QFETCH(QStringList, args);
    QFETCH(double, level);
    QFETCH(char, separator);

    const auto [input, inputs] = KnownCases();
    const Run run = RunBatch(args, input, separator);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> rows = Rows(run.out, EstimatesHeader);
    // A run without options gives the reference for the test's own columns.
    const QList<QByteArray> plainRows = Rows(RunBatch({}, input).out, Header);
    QCOMPARE(rows.size(), qsizetype(inputs.size()));
    QCOMPARE(plainRows.size(), qsizetype(inputs.size()));

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const QList<QByteArray> f = Fields(rows[qsizetype(i)]);
        const QList<QByteArray> plain = Fields(plainRows[qsizetype(i)]);
        QCOMPARE(f.size(), 28);
        // Fields 0 to 7 (line and test results) and the last field (error) must equal the plain
        // run's fields 0 to 7 and 8.
        QCOMPARE(f.mid(0, 8), plain.mid(0, 8));
        QCOMPARE(f[27], plain[8]);

        const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(inputs[i]);
        // The estimates take the core's z values, the case's r and its n as an int, at the level
        // being tested.
        const stats::CaseEstimates e = stats::EstimateCase(r.zX, r.zY, inputs[i].correlation,
                                             static_cast<int>(inputs[i].sampleSize), level);
        std::vector<double> expected;
        // The expected order is X's nine estimates, then Y's nine, then z_dcc, in fields 8 to 26.
        for (const stats::TaskEstimates& task : {e.x, e.y})
            expected.insert(expected.end(), {task.zCc, task.zCcLower, task.zCcUpper, task.t, task.pOneTailed,
                                             task.pTwoTailed, task.percentBelow, task.percentBelowLower,
                                             task.percentBelowUpper});
        expected.push_back(e.zDcc);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const QByteArray& field = f[qsizetype(k) + 8];
            // A non-finite expectation fails explicitly here instead of being compared as bits.
            QVERIFY2(std::isfinite(expected[k]), "every estimate of these cases can be computed");
            const double got = ParseDouble(field);
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected[k]))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3").arg(i + 1).arg(k + 9)
                                     .arg(QString::fromLatin1(field))));
        }
    }
}

// With the estimates, taking their columns out leaves the output without
// them, refusals and exit status included.
void TestBatchRun::estimatesLeaveTheTestAlone()
{
    const Run run = RunBatch({QStringLiteral("--estimates")}, ReadFile(Fixtures + QStringLiteral("/cases.csv")));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.startsWith(EstimatesHeader));
    QByteArray without = Header;
    for (const QByteArray& row : Rows(run.out, EstimatesHeader)) {
        // The first 27 commas end the fields before the error, which may hold more.
        qsizetype ends[27];
        qsizetype at = -1;
        for (qsizetype& end : ends) {
            at = row.indexOf(',', at + 1);
            QVERIFY(at >= 0);
            end = at;
        }
        // left(ends[7]) keeps the line and the 7 test results up to the 8th comma. mid(ends[26])
        // starts at the comma before the error. Together they drop the 19 estimate fields and
        // their commas.
        without += row.left(ends[7]) + row.mid(ends[26]) + '\n';
    }
    QCOMPARE(without, ReadFile(Fixtures + QStringLiteral("/cases.expected.csv")));
}

// A case the test computes whose intervals cannot be found (its z is a
// trillion) keeps its row: only those cells are empty.
void TestBatchRun::estimateNotComputable()
{
    // z_x = (1000000 - 0) / 0.000001 = 1e12. The test result is finite, so the case is not refused
    // and the status stays 0.
    const Run run = RunBatch({QStringLiteral("--estimates")}, "0,0.000001,0,1,0.5,20,1000000,0\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> rows = Rows(run.out, EstimatesHeader);
    QCOMPARE(rows.size(), 1);
    const QList<QByteArray> f = Fields(rows[0]);
    const QList<QByteArray> names = Fields(EstimatesHeader.trimmed());
    QCOMPARE(f.size(), names.size());
    const QList<QByteArray> empty = {"x_z_cc_lower", "x_z_cc_upper", "x_percent_below_lower",
                                     "x_percent_below_upper", "error"};
    // Every cell other than X's interval bounds and the error must be filled, and those five must
    // be empty.
    for (qsizetype k = 0; k < names.size(); ++k)
        QVERIFY2(f[k].isEmpty() == empty.contains(names[k]), names[k].constData());
    // The figure is written in exponent form, "1e+12", not with its twelve zeros.
    QCOMPARE(f[names.indexOf("x_z_cc")], QByteArray("1e+12"));
    QCOMPARE(f[names.indexOf("x_percent_below")], QByteArray("100"));
}

// The estimates are computed on the worker threads: the number of jobs
// changes no byte of them either.
void TestBatchRun::estimatesSameForEveryJobCount()
{
    const QByteArray input = GeneratedCases(450);

    // The generated input's semicolon header makes the output Italian, so the reference header has
    // its commas turned into semicolons.
    std::string expected(QByteArray(EstimatesHeader).replace(',', ';').toStdString());
    {
        batch::CaseEvaluator evaluator('.');
        for (const command::InputRow& c : command::ReadRowsOf(input.toStdString())) {
            batch::CaseOutcome outcome = batch::Evaluate(evaluator, c.fields);
            // The level 0.9 matches --level=0.9 below. Each outcome gets its estimates serially
            // before its row is written.
            batch::AnalysisSettings settings;
            settings.level = 0.9;
            batch::AnalysisOf(batch::AnalysisId::Estimates).compute(outcome, settings);
            batch::AppendCsvRow(expected, c.line, outcome, {batch::AnalysisId::Test, batch::AnalysisId::Estimates},
                                command::ItalianCsv);
        }
    }
    for (const char* jobs : {"1", "2", "3"}) {
        const Run run = RunBatch({QStringLiteral("--estimates"), QStringLiteral("--level=0.9"),
                                  QStringLiteral("--jobs"), QString::fromLatin1(jobs)},
                                 input);
        // Status 1 from the generated refusals. In CSV mode standard error stays empty.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out == QByteArray::fromStdString(expected), jobs);
        QCOMPARE(run.err, QByteArray());
    }
}

void TestBatchRun::decimalMark_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");

    const QByteArray good = "100;15;50;10;0,6;20;70;55\n";
    // In a semicolon file, quoted or not, figures with a decimal comma ("100,0", "0,60", "70,0")
    // are read like the plain ones.
    QTest::newRow("comma file") << QStringList{} << good + "\"100,0\";\"15\";50;10;\"0,60\";20;70,0;55\n"
                                << ItalianHeader + "1" + ItalianFirstExample + "2" + ItalianFirstExample << 0;
    QTest::newRow("point file, comma separated")
        << QStringList{} << QByteArray("100.0,15,50,10,0.6,20,70,55\n") << Header + "1" + FirstExample << 0;
    // With the comma fixed as the mark, "1.250" is refused rather than read as 1250 or 1.25.
    QTest::newRow("thousands-grouped 1.250 in a comma file")
        << QStringList{} << good + "1.250;15;50;10;0,6;20;70;55\n"
        << ItalianHeader + "1" + ItalianFirstExample + "2;;;;;;;;"
               + MarkRefusal("Media del campione di controllo al Test X:", "1.250", OtherThanComma) + "\n"
        << 1;
    QTest::newRow("comma in a point file")
        << QStringList{} << QByteArray("100,15,50,10,0.6,20,70,55\n\"1,5\",15,50,10,0.6,20,70,55\n")
        << Header + "1" + FirstExample + "2,,,,,,,,"
               + MarkRefusal("Media del campione di controllo al Test X:", "1,5", OtherThanPoint) + "\n"
        << 1;
    // The first mark in the line is the comma in "15,5", so "10.5" is the figure refused.
    QTest::newRow("a line that mixes them: the first mark counts")
        << QStringList{} << QByteArray("100;15,5;50;10.5;0,6;20;70;55\n")
        << ItalianHeader + "1;;;;;;;;"
               + MarkRefusal("Deviazione standard del campione di controllo al Test Y:", "10.5", OtherThanComma) + "\n"
        << 1;
    QTest::newRow("thousands and decimals in one figure")
        << QStringList{} << good + "\"1.250,5\";15;50;10;0,6;20;70;55\n"
        << ItalianHeader + "1" + ItalianFirstExample + "2;;;;;;;;"
               + MarkRefusal("Media del campione di controllo al Test X:", "1.250,5",
                             "Il numero contiene sia il punto sia la virgola: in questo file il separatore "
                             "decimale \xC3\xA8 la virgola e il separatore delle migliaia non va scritto.")
               + "\n"
        << 1;
    QTest::newRow("a refused first case still fixes the mark")
        << QStringList{} << QByteArray("100;0;50;10;0,6;20;70;55\n100;15;50;10;0.6;20;70;55\n")
        << ItalianHeader + "1;;;;;;;;Errore di input (  Deviazione standard del campione di controllo al Test X:  "
               "0.000  ) Le deviazioni standard devono avere un valore positivo.\n2;;;;;;;;"
               + MarkRefusal("Correlazione tra il test X ed il test Y nel campione di controllo:", "0.6", OtherThanComma)
               + "\n"
        << 1;
    // Whole numbers first: the first mark seen later decides, so a grouped
    // "1.250" there is 1.25; --decimal fixes the mark from the start.
    const QByteArray wholeFirst = "100,15,50,10,0,20,70,55\n1.250,15,50,10,0,20,70,55\n";
    // The expectation is a run where the second case is written "1.25". "1.250" must give the same
    // output, because the first mark seen is the point.
    const QByteArray asWritten = RunBatch({}, "100,15,50,10,0,20,70,55\n1.25,15,50,10,0,20,70,55\n").out;
    QTest::newRow("whole numbers first, then 1.250: a point file") << QStringList{} << wholeFirst << asWritten << 0;
    const QByteArray firstRow = asWritten.split('\n')[1];
    QTest::newRow("whole numbers first, --decimal ,")
        << QStringList{"--decimal", ","} << wholeFirst
        << ItalianHeader + ItalianRows(firstRow) + "\n2;;;;;;;;"
               + MarkRefusal("Media del campione di controllo al Test X:", "1.250", OtherThanComma) + "\n"
        << 1;
    QTest::newRow("--decimal . refuses decimal commas")
        << QStringList{"--decimal=."} << good
        << ItalianHeader + "1;;;;;;;;"
               + MarkRefusal("Correlazione tra il test X ed il test Y nel campione di controllo:", "0,6", OtherThanPoint)
               + "\n"
        << 1;
    QTest::newRow("--decimal , on a point file")
        << QStringList{"--decimal", ","} << QByteArray("100,15,50,10,0.6,20,70,55\n")
        << ItalianHeader + "1;;;;;;;;"
               + MarkRefusal("Correlazione tra il test X ed il test Y nel campione di controllo:", "0.6", OtherThanComma)
               + "\n"
        << 1;
    // The "45.3" in the header does not fix the point. The case's "0,6" fixes the comma.
    QTest::newRow("header of text does not fix the mark")
        << QStringList{} << QByteArray("Media X (es. 45.3);DS X;Media Y;DS Y;r;n;X;Y\n100;15;50;10;0,6;20;70;55\n")
        << ItalianHeader + "2" + ItalianFirstExample << 0;
}

void TestBatchRun::decimalMark()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);

    const Run run = RunBatch(args, input);
    QCOMPARE(run.out, output);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err, QByteArray());
}

void TestBatchRun::outputConvention_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("italian");

    const QByteArray points = "100,15,50,10,0.6,20,70,55\n";
    const QByteArray semicolons = "100;15;50;10;0.6;20;70;55\n";
    // Despite its name, this input is tab-separated with a decimal comma.
    const QByteArray commas = "100\t15\t50\t10\t0,6\t20\t70\t55\n";
    QTest::newRow("commas and points") << QStringList{} << points << false;
    QTest::newRow("semicolons") << QStringList{} << semicolons << true;
    QTest::newRow("decimal commas") << QStringList{} << commas << true;
    QTest::newRow("--output-decimal , on commas and points") << QStringList{"--output-decimal", ","} << points << true;
    QTest::newRow("--output-decimal . on semicolons") << QStringList{"--output-decimal=."} << semicolons << false;
    QTest::newRow("--output-decimal . on decimal commas") << QStringList{"--output-decimal", "."} << commas << false;
    QTest::newRow("--decimal , on commas and points, its figures whole")
        << QStringList{"--decimal", ","} << QByteArray("100,15,50,10,0,20,70,55\n") << true;
}

// The CSV follows the input's convention unless --output-decimal says
// which; the figures are the same either way.
void TestBatchRun::outputConvention()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(bool, italian);

    const Run run = RunBatch(args, input);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QByteArray& header = italian ? ItalianHeader : Header;
    QVERIFY2(run.out.startsWith(header), run.out.constData());
    const QByteArray row = run.out.mid(header.size());
    // Inputs with ",0," have r = 0, a different case from FirstExample, so only the separators are
    // counted: 8 for 9 fields.
    if (input.contains(",0,"))  // r = 0: another case
        QCOMPARE(row.count(italian ? ';' : ','), 8);
    else
        QCOMPARE(row, "1" + (italian ? ItalianFirstExample : FirstExample));
}

// Every figure of the Italian CSV, the estimates' exponent forms included,
// is the point CSV's with a comma for the point, field for field.
void TestBatchRun::italianNumbersReadBack()
{
    QByteArray input = KnownCases().first;
    // A case with a very low X score and the 1e12 case are added, so that exponent forms appear in
    // the output.
    input += "100,15,50,10,0.6,20,10,100\n0,0.000001,0,1,0.5,20,1000000,0\n";
    const Run point = RunBatch({QStringLiteral("--estimates")}, input);
    const Run italian = RunBatch({QStringLiteral("--estimates"), QStringLiteral("--output-decimal=,")}, input);
    QCOMPARE(point.exitCode, 0);
    QCOMPARE(italian.exitCode, 0);
    QVERIFY(point.out.contains("e-"));
    // No point may be left anywhere in the Italian output, header included.
    QVERIFY(!italian.out.contains('.'));
    QCOMPARE(italian.out, ItalianRows(point.out));
}

void TestBatchRun::idColumn_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    // The header's first field names the identifier column. "P;02" is quoted in the output because
    // it holds the separator. Its row has 8 semicolon-separated empty fields, and EmptyScoreY is
    // used from its ninth byte on.
    QTest::newRow("first column, named by the header")
        << QStringList{"--id-column", "1"}
        << QByteArray("Paziente;Media X;DS X;Media Y;DS Y;r;n;X;Y\nP01;100;15;50;10;0,6;20;70;55\n"
                      "\"P;02\";100;15;50;10;0,6;20;70\n")
        << "line;Paziente;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n2;P01"
               + ItalianFirstExample + "3;\"P;02\";;;;;;;;" + EmptyScoreY.mid(8);
    // With no header the column is named "id", and the empty padding after the identifier is
    // ignored.
    QTest::newRow("last column, no header: named id")
        << QStringList{"--id-column=9"} << QByteArray("100,15,50,10,0.6,20,70,55,Rossi M.,,\n")
        << "line,id,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n1,Rossi M." + FirstExample;
    // A spreadsheet's import splits at commas, semicolons and tabs alike.
    QTest::newRow("semicolon or tab in a comma file: quoted")
        << QStringList{"--id-column=1"}
        << QByteArray("\"Codice;Paziente\",a,b,c,d,e,f,g,h\n\"P;1\",100,15,50,10,0.6,20,70,55\n"
                      "\"P\t2\",100,15,50,10,0.6,20,70,55\n")
        << "line,\"Codice;Paziente\",z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n2,\"P;1\""
               + FirstExample + "3,\"P\t2\"" + FirstExample;
    // The Windows-1252 header caption and identifier are written out re-encoded as UTF-8.
    QTest::newRow("header with an accent, Windows-1252")
        << QStringList{"--id-column", "9"}
        << QByteArray("a;b;c;d;e;f;g;h;Identit\xE0\n100;15;50;10;0.6;20;70;55;\xE8\n")
        << "line;Identit\xC3\xA0;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n2;\xC3\xA8"
               + ItalianFirstExample;
    QTest::newRow("a tenth field is refused")
        << QStringList{"--id-column", "1"} << QByteArray("P1,100,15,50,10,0.6,20,70,55,1\n")
        << QByteArray("line,id,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n1,P1,,,,,,,,"
                      "\"Errore di input La riga ha 10 campi: un caso ne ha 9, l'identificativo e 8 numeri.\"\n");
}

// --id-column: the identifier is copied after the line number and is no figure.
void TestBatchRun::idColumn()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    const Run run = RunBatch(args, input);
    QCOMPARE(run.out, output);
    QCOMPARE(run.err, QByteArray());
}

void TestBatchRun::spreadsheetFileRefused_data()
{
    QTest::addColumn<QByteArray>("start");

    // Byte arrays, so that each length is that of the bytes written.
    static constexpr char zip[] = "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00";
    static constexpr char ole[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00\x00\x00";
    QTest::newRow("ZIP: .xlsx, .ods") << QByteArray(zip, sizeof zip - 1);
    QTest::newRow("OLE: .xls") << QByteArray(ole, sizeof ole - 1);
    QTest::newRow("ZIP, shorter than its header") << QByteArray("PK\x03\x04");
}

// A spreadsheet's own file is refused at once with one message and status
// 2, nothing written, whether its first bytes come at once or one by one.
void TestBatchRun::spreadsheetFileRefused()
{
    QFETCH(QByteArray, start);
    // The four-byte case is used as it is. The others are padded with 3000 bytes and a CSV-like
    // tail, so the refusal must come from the first bytes alone.
    const QByteArray bytes = start == "PK\x03\x04" ? start : start + QByteArray(3000, 'x') + "\n1,2,3\n";

    for (const std::size_t chunk : {std::size_t(-1), std::size_t(1)}) {
        const Run run = RunBatch({}, bytes, '.', chunk);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "nalf_it-batch: lo standard input \xC3\xA8 un file di foglio di calcolo (.xlsx, .ods o "
                          ".xls), non un testo CSV: salva il foglio come CSV (File > Salva con nome, tipo Testo CSV) "
                          "e indica quel file (vedi --help)\n");
    }
}

void TestBatchRun::utf16Input_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian, as Excel saves Unicode text") << false;
    QTest::newRow("big-endian") << true;
}

// A UTF-16 file with its byte-order mark reads as the same text in UTF-8:
// same output, no NUL byte in the messages.
void TestBatchRun::utf16Input()
{
    QFETCH(bool, bigEndian);
    const QString text = QStringLiteral("Media X\tDS X\tMedia Y\tDS Y\tr\tNumerosit\u00E0\tX\tY\r\n"
                                        "100\t15\t50\t10\t0,6\t20\t70\t55\r\n\t\t\t\t\t\t\t\r\n"
                                        "100\t15\t50\t10\t0,6\t20\t\u201370\t55\r\n");
    // The byte-order mark comes first, in the order of the chosen byte layout.
    QByteArray utf16(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // Each 16-bit unit is split into its high and low bytes, written high first for big-endian
        // and low first for little-endian.
        utf16 += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    const Run utf8 = RunBatch({}, text.toUtf8());
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("--report")}}) {
        const Run run = RunBatch(args, utf16);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.out.contains('\0'));
        QVERIFY(!run.err.contains('\0'));
        // The whole Run, output, errors and status, must equal the run on the same text in UTF-8.
        QCOMPARE(run, RunBatch(args, text.toUtf8()));
    }
    QCOMPARE(utf8.out, ItalianHeader + "2" + ItalianFirstExample
                           + "4;;;;;;;;Errore di input (  Punteggio del soggetto al test X:  \xE2\x80\x93" "70  )  "
                             "Inserire solo dati numerici.\n");
}

void TestBatchRun::readFailure_data()
{
    QTest::addColumn<int>("goodLines");  // lines read whole before the failure
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("after two lines") << 2 << QStringList{} << Header + "1" + FirstExample + "2" + FirstExample;
    QTest::newRow("at once: no header either") << 0 << QStringList{} << QByteArray();
    QTest::newRow("after one line, four jobs") << 1 << QStringList{"--jobs", "4"} << Header + "1" + FirstExample;
}

// A read that fails part-way: the cases read before it are still written,
// one message names the input and the reason, and the status is 2.
void TestBatchRun::readFailure()
{
    QFETCH(int, goodLines);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, output);

    const std::string line = "100,15,50,10,0.6,20,70,55\n";
    batch::Options options;
    QVERIFY(Parse(args, options));
    // goodLines whole lines, line.size() bytes each, are delivered before the read fails. With 0
    // the first read fails, so not even the header is written.
    command::MemorySource source(line + line + line + line, line.size(), goodLines * line.size());
    command::MemorySink sink;
    command::RecordedMessages messages;
    // The source's name is passed in quotes, and the message repeats it as given.
    QCOMPARE(batch::Run(options, source, "'casi.csv'", sink, messages), command::ExitFailed);
    QCOMPARE(QByteArray::fromStdString(sink.Bytes()), output);
    QCOMPARE(messages.text, "nalf_it-batch: impossibile leggere 'casi.csv': Input/output error\n");
}

void TestBatchRun::writeFailure_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("room");  // bytes the output takes before it fails

    QTest::newRow("CSV, nothing fits") << QStringList{} << 0;
    QTest::newRow("CSV, the header fits") << QStringList{} << int(Header.size());
    QTest::newRow("CSV, four jobs") << QStringList{"--jobs", "4"} << int(Header.size()) + 5;
    QTest::newRow("reports") << QStringList{"--report"} << 100;
}

// An output that fails (a full disk) stops the run with status 2 and one
// message, however many cases are left.
void TestBatchRun::writeFailure()
{
    QFETCH(QStringList, args);
    QFETCH(int, room);

    batch::Options options;
    QVERIFY(Parse(args, options));
    command::MemorySource source(GeneratedCases(600).toStdString());
    // The sink accepts at most room bytes, then fails every further write.
    command::MemorySink sink{std::size_t(room)};
    command::RecordedMessages messages;
    QCOMPARE(batch::Run(options, source, "lo standard input", sink, messages), command::ExitFailed);
    // Nothing beyond the room is written, whatever the number of jobs.
    QVERIFY(sink.Bytes().size() <= std::size_t(room));
    // Under --report the refused cases before the failure have their messages too.
    const std::string failure = "nalf_it-batch: impossibile scrivere lo standard output: No space left on device\n";
    QVERIFY2(messages.text.ends_with(failure), messages.text.c_str());
    // Exactly one failure message, even with several workers still holding cases.
    QCOMPARE(QByteArray::fromStdString(messages.text).count(failure.c_str()), 1);
}

// The run reports its progress as blocks are written: cases and input bytes
// only grow, and end at every case and the whole input.
void TestBatchRun::progressReported()
{
    const QByteArray input = GeneratedCases();
    // The expected case count is the number of rows the reader returns for this input.
    const auto cases = static_cast<long long>(command::ReadRowsOf(input.toStdString()).size());
    for (const char* jobs : {"1", "3"}) {
        batch::Options options;
        QVERIFY(batch::ParseOptions({"--jobs", jobs}, options).empty());
        // 4096-byte reads, so progress comes in several steps over the generated input.
        command::MemorySource source(input.toStdString(), 4096);
        command::MemorySink sink;
        command::RecordedMessages messages;
        // ExitRefused because the generated input holds refused cases.
        QCOMPARE(batch::Run(options, source, "lo standard input", sink, messages), command::ExitRefused);
        QVERIFY(messages.progress.size() > 1);
        for (std::size_t i = 1; i < messages.progress.size(); ++i) {
            // Both the cases and the bytes must grow strictly, so no progress report is repeated.
            QVERIFY(messages.progress[i].first > messages.progress[i - 1].first);
            QVERIFY(messages.progress[i].second > messages.progress[i - 1].second);
        }
        QCOMPARE(messages.progress.back().first, cases);
        QCOMPARE(messages.progress.back().second, std::uint64_t(input.size()));
    }
}

// Runs the tests with no GUI application object. The .moc include is needed because this Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batch_run.moc"
