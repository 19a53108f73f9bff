// nalf_it-batch with the spreadsheet its users keep their cases in:
// LibreOffice Calc, headless, under Italian settings. A sheet built here (a
// header with accents, decimals, a thousands-grouped column, an identifier
// column, an empty row) is saved by Calc as CSV in the shapes an Italian user
// gets; the batch command's results from each are those from the same figures
// written with points; and its CSV, opened by Calc with the separators its
// import ticks in a new profile (comma, semicolon and tab) under Italian
// settings, gives every figure as the number the point CSV holds, to the 15
// significant digits Calc keeps.

#include <QTest>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "command/csv_reader.h"
#include "support/batch_process.h"

namespace {

const QString Exe = QStringLiteral(NALF_BATCH_EXE);

// The cases: identifier, then the eight figures. The mean of task X is a
// reaction time in milliseconds, shown grouped by thousands ("1.250,50").
struct SheetCase {
    const char* id;
    std::array<const char*, 8> figures;  // as written with points
};
const SheetCase Cases[] = {
    {"P01", {"1250.5", "210.3", "45.3", "6.2", "0.62", "17", "1780.25", "38.5"}},
    {"Niccol\xC3\xB2 B.", {"980.75", "150.8", "52.1", "7.45", "0.41", "25", "1010.5", "40.2"}},
    {"P03", {"1100", "180.5", "48.9", "5.3", "-0.15", "40", "1580", "49.1"}},
    {nullptr, {}},  // an empty row
    {"P04", {"2310.125", "400.2", "30.25", "4.1", "0.55", "12", "2100.5", "22.75"}},
    {"P05", {"875.5", "95.25", "60.5", "8.8", "0.3", "30", "2000", "61.2"}},  // p in the exponent form
    {"P06", {"1100", "0", "48.9", "5.3", "0.2", "40", "1580", "49.1"}},       // refused: SD 0
};
const char* const Captions[] = {"Paziente",  "Media X (ms)", "DS X",          "Media Y",   "DS Y",
                                "Correlazione", "Numerosit\xC3\xA0", "Punteggio X", "Punteggio Y"};

// The sheet as a flat OpenDocument file: figures as numbers, column 2 with a
// number format that groups thousands and shows two decimals.
QByteArray SheetFods()
{
    QByteArray rows;
    const auto textCell = [](const QByteArray& text) {
        return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
    };
    rows += "<table:table-row>";
    for (const char* caption : Captions)
        rows += textCell(caption);
    rows += "</table:table-row>\n";
    for (const SheetCase& c : Cases) {
        if (!c.id) {
            rows += "<table:table-row><table:table-cell table:number-columns-repeated=\"9\"/></table:table-row>\n";
            continue;
        }
        rows += "<table:table-row>" + textCell(c.id);
        for (std::size_t i = 0; i < c.figures.size(); ++i)
            rows += QByteArray("<table:table-cell") + (i == 0 ? " table:style-name=\"grouped\"" : "")
                    + " office:value-type=\"float\" office:value=\"" + c.figures[i] + "\"/>";
        rows += "</table:table-row>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
           "<office:automatic-styles><number:number-style style:name=\"N1\"><number:number "
           "number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
           "</number:number-style><style:style style:name=\"grouped\" style:family=\"table-cell\" "
           "style:data-style-name=\"N1\"/></office:automatic-styles>\n"
           "<office:body><office:spreadsheet><table:table table:name=\"Casi\">\n"
           + rows + "</table:table></office:spreadsheet></office:body></office:document>\n";
}

// The same figures written with points, commas between the fields.
QByteArray PointCsv()
{
    QByteArrayList lines = {QByteArrayList(std::begin(Captions), std::end(Captions)).join(',')};
    for (const SheetCase& c : Cases) {
        QByteArrayList fields;
        if (c.id) {
            fields << c.id;
            for (const char* figure : c.figures)
                fields << figure;
        } else {
            fields = QByteArrayList(9);
        }
        lines << fields.join(',');
    }
    return lines.join('\n') + '\n';
}

QProcessEnvironment Italian()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("it_IT.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    return env;
}

using Run = BatchRun;

Run Batch(const QStringList& args)
{
    return RunBatchProgram(Exe, args, {}, {QStringLiteral("LC_ALL=it_IT.UTF-8"), QStringLiteral("LANG=it_IT.UTF-8")});
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double ParseDouble(const QByteArray& text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    return ec == std::errc() && end == text.constData() + text.size() ? value : std::nan("");
}

// The fields of each line of a CSV, as the batch command splits them.
QList<QByteArrayList> CsvRows(const QByteArray& csv, char separator)
{
    QList<QByteArrayList> rows;
    std::vector<std::string> fields;
    for (const QByteArray& line : csv.split('\n')) {
        if (line.isEmpty())
            continue;
        command::SplitFields(line.toStdString(), separator, fields);
        QByteArrayList row;
        for (const std::string& field : fields)
            row << QByteArray::fromStdString(field);
        rows << row;
    }
    return rows;
}

// A cell of a sheet as Calc saved it: its type ("float", "string" or empty)
// and its value, the number's or the text's.
struct Cell {
    QByteArray type;
    QByteArray value;
};

// The rows of the first table of a flat OpenDocument spreadsheet.
QList<QList<Cell>> FodsRows(const QByteArray& fods)
{
    QList<QList<Cell>> rows;
    QXmlStreamReader xml(fods);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("table-row")) {
            rows << QList<Cell>();
        } else if (xml.name() == QLatin1String("table-cell") && !rows.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            Cell cell{a.value(QLatin1String("office:value-type")).toUtf8(),
                      a.value(QLatin1String("office:value")).toUtf8()};
            const int repeat = qMax(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            if (cell.type == "string") {
                xml.readNextStartElement();
                // Runs of spaces are <text:s/> elements: compared without them.
                cell.value = xml.readElementText(QXmlStreamReader::IncludeChildElements).toUtf8().simplified();
            }
            for (int k = 0; k < repeat && rows.last().size() < 64; ++k)
                rows.last() << cell;
        }
    }
    return rows;
}

} // namespace

class TestBatchCalc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void savedByCalc_data();
    void savedByCalc();
    void groupedAsShownRefused();
    void openedByCalc();

private:
    // Runs LibreOffice with a profile of its own, in the test's folder.
    bool Soffice(const QStringList& args);

    QString soffice_;
    QTemporaryDir dir_;
    QString sheet_;
    Run fromPoints_;         // the point CSV's results, the point CSV's convention
    Run fromPointsItalian_;  // the same, in the Italian convention
};

bool TestBatchCalc::Soffice(const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(Italian());
    process.setWorkingDirectory(dir_.path());
    process.start(soffice_, QStringList{QStringLiteral("-env:UserInstallation=file://") + dir_.filePath(QStringLiteral("profile")),
                                        QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                        QStringLiteral("--nolockcheck")}
                                + args);
    const bool done = process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    if (!done)
        qWarning("soffice: exit %d: %s %s", process.exitCode(), process.readAllStandardOutput().constData(),
                 process.readAllStandardError().constData());
    return done;
}

void TestBatchCalc::initTestCase()
{
    soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice_.isEmpty())
        QSKIP("LibreOffice Calc (soffice) is not installed; scripts/setup.sh --test installs libreoffice-calc-nogui");
    QVERIFY(dir_.isValid());
    sheet_ = dir_.filePath(QStringLiteral("casi.fods"));
    QVERIFY(WriteFile(sheet_, SheetFods()));
    const QString points = dir_.filePath(QStringLiteral("punti.csv"));
    QVERIFY(WriteFile(points, PointCsv()));
    fromPoints_ = Batch({QStringLiteral("--id-column=1"), points});
    fromPointsItalian_ = Batch({QStringLiteral("--id-column=1"), QStringLiteral("--output-decimal=,"), points});
    QCOMPARE(fromPoints_.exitCode, 1);  // P06
    QVERIFY(fromPoints_.out.startsWith("line,Paziente,z_x,"));
    QVERIFY(fromPoints_.out.contains("e-"));
}

void TestBatchCalc::savedByCalc_data()
{
    // Calc's CSV filter options: field separator, text delimiter, character
    // set (76 UTF-8, 1 Windows-1252), first line, column formats, language,
    // quote all text, detect special numbers, save cell content as shown.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("shows");  // bytes the file must hold, proof of its shape

    QTest::newRow("comma, quoted decimals, UTF-8") << QStringLiteral("44,34,76,1,,1040,false,true,false")
                                                   << QByteArray("Numerosit\xC3\xA0,Punteggio X,Punteggio Y\nP01,\"1250,5\",\"210,3\",");
    QTest::newRow("semicolon, Windows-1252") << QStringLiteral("59,34,1,1,,1040,false,true,false")
                                             << QByteArray("Niccol\xF2 B.;980,75;150,8;");
    QTest::newRow("tab, UTF-8") << QStringLiteral("9,34,76,1,,1040,false,true,false")
                                << QByteArray("P01\t1250,5\t210,3\t");
    QTest::newRow("comma, Windows-1252") << QStringLiteral("44,34,1,1,,1040,false,true,false")
                                         << QByteArray("Numerosit\xE0,");
}

// Each shape Calc saves gives the results of the point CSV, byte for byte in
// the Italian convention its decimal commas call for.
void TestBatchCalc::savedByCalc()
{
    QFETCH(QString, options);
    QFETCH(QByteArray, shows);

    QVERIFY(Soffice({QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):") + options,
                     QStringLiteral("--outdir"), dir_.path(), sheet_}));
    const QString csv = dir_.filePath(QStringLiteral("casi.csv"));
    const QByteArray saved = ReadFile(csv);
    QVERIFY2(saved.contains(shows), saved.constData());
    QVERIFY2(saved.count('\n') == 8, "header, six cases, one empty row");

    const Run fromCalc = Batch({QStringLiteral("--id-column"), QStringLiteral("1"), csv});
    QVERIFY(QFile::remove(csv));
    QCOMPARE(fromCalc.exitCode, fromPointsItalian_.exitCode);
    QCOMPARE(fromCalc.out, fromPointsItalian_.out);
    QCOMPARE(fromCalc.err, fromPointsItalian_.err);
}

// Saved "as shown", Calc's default, the grouped column reads "1.250,50": such
// a figure is refused with a warning that names it, never read as another
// number; every other case is the point CSV's.
void TestBatchCalc::groupedAsShownRefused()
{
    QVERIFY(Soffice({QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1040,false,true,true"),
                     QStringLiteral("--outdir"), dir_.path(), sheet_}));
    const QString csv = dir_.filePath(QStringLiteral("casi.csv"));
    QVERIFY2(ReadFile(csv).contains("P01,\"1.250,50\","), ReadFile(csv).constData());
    const Run fromCalc = Batch({QStringLiteral("--id-column=1"), csv});
    QVERIFY(QFile::remove(csv));
    QCOMPARE(fromCalc.exitCode, 1);

    const QList<QByteArrayList> got = CsvRows(fromCalc.out, ';');
    const QList<QByteArrayList> points = CsvRows(fromPointsItalian_.out, ';');
    QCOMPARE(got.size(), points.size());
    int refused = 0;
    for (qsizetype r = 0; r < got.size(); ++r) {
        if (got[r] == points[r])
            continue;
        QCOMPARE(got[r].mid(0, 2), points[r].mid(0, 2));  // line, identifier
        QVERIFY2(got[r].last().startsWith("Errore di input (  Media del campione di controllo al Test X:  "),
                 got[r].last().constData());
        QVERIFY2(got[r].last().contains("il separatore delle migliaia non va scritto"), got[r].last().constData());
        ++refused;
    }
    QCOMPARE(refused, 4);  // the means of 1,000 ms and more, P06's included
}

// The Italian CSV opened by Calc as a user opens it: the Text Import
// dialog's settings in a new profile, which split at commas, semicolons and
// tabs alike (a decimal comma left bare would cut a figure in two), with the
// Italian language and UTF-8. Every figure is a number, the one the point
// CSV holds to Calc's 15 significant digits, the exponent form included; the
// warnings, commas and all, stay one cell.
void TestBatchCalc::openedByCalc()
{
    const QString results = dir_.filePath(QStringLiteral("risultati.csv"));
    QVERIFY(WriteFile(results, fromPointsItalian_.out));
    // Field separators 44/59/9 (comma, semicolon, tab), text delimiter 34 (the
    // double quote), UTF-8, from line 1, no column formats, Italian.
    QVERIFY(Soffice({QStringLiteral("--infilter=CSV:44/59/9,34,76,1,,1040"), QStringLiteral("--convert-to"),
                     QStringLiteral("fods"), QStringLiteral("--outdir"), dir_.path(), results}));
    const QList<QList<Cell>> sheet = FodsRows(ReadFile(dir_.filePath(QStringLiteral("risultati.fods"))));
    const QList<QByteArrayList> expected = CsvRows(fromPoints_.out, ',');
    QVERIFY(sheet.size() >= expected.size());

    int numbers = 0;
    for (qsizetype r = 0; r < expected.size(); ++r) {
        const QByteArrayList& want = expected[r];
        const QList<Cell>& got = sheet[r];
        QVERIFY(got.size() >= want.size() - 1);  // a last empty cell may be left out
        for (qsizetype c = 0; c < want.size(); ++c) {
            const QByteArray where = "row " + QByteArray::number(r + 1) + ", column " + QByteArray::number(c + 1);
            const Cell cell = c < got.size() ? got[c] : Cell{};
            const bool text = r == 0 || c == 1 || c == want.size() - 1;  // header, identifier, error
            if (want[c].isEmpty()) {
                QVERIFY2(cell.type.isEmpty(), where.constData());
            } else if (text) {
                QCOMPARE(cell.value, want[c].simplified());
            } else {
                QVERIFY2(cell.type == "float", (where + ": " + cell.value).constData());
                const double value = ParseDouble(cell.value);
                const double point = ParseDouble(want[c]);
                // Calc keeps 15 significant digits; the flat file it saves
                // writes at most 20 decimals.
                QVERIFY2(std::fabs(value - point) <= std::max(1e-14 * std::fabs(point), 0.5e-20),
                         (where + ": " + cell.value + " for " + want[c]).constData());
                ++numbers;
            }
        }
        // Nothing split off into further cells.
        for (qsizetype c = want.size(); c < got.size(); ++c)
            QVERIFY2(got[c].type.isEmpty(), ("row " + QByteArray::number(r + 1) + ": " + got[c].value).constData());
    }
    QVERIFY(numbers >= 5 * 8);
}

QTEST_GUILESS_MAIN(TestBatchCalc)
#include "tst_batch_calc.moc"
