// The report of one computation as appended to the results text.

#include <QTest>

#include <array>
#include <string>
#include <vector>

#include "rules/report.h"
#include "support/string_report_target.h"

namespace {

// Title passed to every report; it appears as the second line, and the expected lists below spell
// it out literally, so changing it means changing them too.
const std::string kTitle = "NALF_it.EXE: Vorpel";
// Caption passed for the note block; the first note line is printed as " Note: " followed by the
// text.
const std::string kNoteCaption = "Note:";
// The line of 36 hyphens expected between a report and any text already in the target, including
// an earlier report.
const QString kSeparatorLine = QString(36, QLatin1Char('-'));
// Continuation note lines start with these 15 spaces; an empty continuation line is exactly this
// indent and nothing else.
const QString kNoteIndent = QString(15, QLatin1Char(' '));

// The worksheet's captions with the entries of the first worked example.
std::array<rules::ReportEntry, 8> ExampleEntries()
{
    // All eight entries are visible, and every caption ends with a colon, which the report
    // replaces with "=".
    return {{
        {"Media del campione di controllo al Test X:", "100", true},
        {"Deviazione standard del campione di controllo al Test X:", "15", true},
        {"Media del campione di controllo al Test Y:", "50", true},
        {"Deviazione standard del campione di controllo al Test Y:", "10", true},
        {"Correlazione tra il test X ed il test Y nel campione di controllo:", "0.6", true},
        {"Numerosità del campione di controllo:", "20", true},
        {"Punteggio del soggetto al test X:", "70", true},
        {"Punteggio del soggetto al test Y:", "55", true},
    }};
}

// These are the values that the discrepancy computation gives for the same eight entries, so the
// two test files agree on the worked example.
stats::DiscrepancyResult ExampleResult()
{
    stats::DiscrepancyResult r;
    r.zX = -2.0;
    r.zY = 0.5;
    // Printed with three decimals: 2.597971873 shows as 2.598.
    r.t = 2.597971873;
    r.df = 19;
    // The two probabilities are printed with five decimals: 0.01766148438 shows as 0.01766, and
    // 0.008830742192 shows as 0.00883.
    r.pTwoTailed = 0.01766148438;
    r.pOneTailed = 0.008830742192;
    // This is 100 times the one-tailed value and is printed with six decimals: 0.8830742192 shows
    // as 0.883074.
    r.percentLarger = 0.8830742192;
    return r;
}

// Two lines give the " Note: " line and one indented continuation.
const std::vector<std::string> kExampleNote = {"Paziente 7, prima valutazione", "controlli del gruppo B"};

// Converts a QStringList row into the std::string vector that the report takes, through
// QString::toStdString.
std::vector<std::string> ToStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// The lines of a CR LF text. A last line without its line break is marked,
// so that it cannot match an expected line.
QStringList Lines(const std::string& text)
{
    // A text ending in CR LF splits into a trailing empty string, which is dropped. "a\r\nb\r\n"
    // gives ["a","b"], "a\r\nb" gives ["a","b<no CR LF>"], and "" gives an empty list.
    QStringList lines = QString::fromStdString(text).split(QLatin1String("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    else
        lines.last() += QLatin1String("<no CR LF>");
    return lines;
}

// Appends one report to an empty target, so no separator line comes first, and returns the lines
// of that report.
QStringList Report(const std::vector<std::string>& note, const std::array<rules::ReportEntry, 8>& entries,
                   const stats::DiscrepancyResult& result, char sep)
{
    StringReportTarget target;
    // The braced fields are, in order: title, note caption, note lines, entries, result and
    // decimal separator.
    rules::AppendResultsReport(target, {kTitle, kNoteCaption, note, entries, result, sep});
    return Lines(target.Text());
}

// The last 11 lines of a report: " OUTPUTS:" and what follows it.
QStringList OutputBlock(const QStringList& lines)
{
    // The output block always has 11 lines, so this assumes the report has at least that many.
    return lines.mid(lines.size() - 11);
}

// Every point is replaced, so this must not be applied to lines like the title, whose point is not
// decimal.
QString WithSeparator(QString line, char sep)
{
    // Only the numbers carry a point in the output lines.
    return line.replace(QLatin1Char('.'), QLatin1Char(sep));
}

} // namespace

// Each test slot has a matching _data slot; QtTest runs the test once for each row it adds.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void exampleReport_data();
    void exampleReport();
    void separatorLine_data();
    void separatorLine();
    void noteLines_data();
    void noteLines();
    void invisibleEntries_data();
    void invisibleEntries();
    void outputs_data();
    void outputs();
    void formatInputLine_data();
    void formatInputLine();
};

void TestReport::exampleReport_data()
{
    // The separator changes only the decimals in the output lines; input texts are printed as
    // typed.
    QTest::addColumn<char>("separator");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
}

void TestReport::exampleReport()
{
    QFETCH(char, separator);

    // In the layout, the note block ends with a line holding one space, and two empty lines come
    // before " OUTPUTS:". The last two lines keep trailing blanks: one space after "maggiore" and
    // two after "%".
    const QStringList expected = {
        "",
        "NALF_it.EXE: Vorpel",
        "",
        " Note: Paziente 7, prima valutazione",
        "               controlli del gruppo B",
        " ",
        " INPUTS:",
        " Media del campione di controllo al Test X= 100",
        " Deviazione standard del campione di controllo al Test X= 15",
        " Media del campione di controllo al Test Y= 50",
        " Deviazione standard del campione di controllo al Test Y= 10",
        " Correlazione tra il test X ed il test Y nel campione di controllo= 0.6",
        " Numerosità del campione di controllo= 20",
        " Punteggio del soggetto al test X= 70",
        " Punteggio del soggetto al test Y= 55",
        "",
        "",
        " OUTPUTS:",
        WithSeparator(" Punteggio del soggetto al test X espresso in punti z = -2.000", separator),
        WithSeparator(" Punteggio del soggetto al test Y espresso in punti z = 0.500", separator),
        "",
        " Risultati dall'applicazione del Vorpel (NALF):",
        WithSeparator(" t = 2.598, df = 19", separator),
        WithSeparator(" Probabilità a due code  = 0.01766", separator),
        WithSeparator(" Probabilità ad una coda = 0.00883", separator),
        "",
        " Stima della percentuale della popolazione del campione normativo con discrepanza maggiore ",
        WithSeparator(" del soggetto = 0.883074%  ", separator),
    };

    // A freshly made target is empty, so the first report gets no separator line.
    StringReportTarget target;
    rules::AppendResultsReport(target, {kTitle, kNoteCaption, kExampleNote, ExampleEntries(), ExampleResult(),
                        separator});
    QCOMPARE(Lines(target.Text()), expected);

    // A second report starts with the separator line, then repeats the layout.
    rules::AppendResultsReport(target, {kTitle, kNoteCaption, kExampleNote, ExampleEntries(), ExampleResult(),
                        separator});
    // Appending to a target that is not empty adds the separator line and then the same layout
    // again.
    QCOMPARE(Lines(target.Text()), expected + QStringList{kSeparatorLine} + expected);
}

// What the text held before the report decides the separator line; text the
// user left without a final line break is ended first.
void TestReport::separatorLine_data()
{
    // Text the target holds before the report.
    QTest::addColumn<QByteArray>("before");
    // What that text must become before the separator line: its unfinished last line is closed
    // with CR LF.
    QTest::addColumn<QByteArray>("prefix");
    // Whether the separator line appears.
    QTest::addColumn<bool>("separator");

    // Only the empty text skips the separator; a text of a single space counts as not empty.
    QTest::newRow("empty, as at start-up or after clearing") << QByteArray("") << QByteArray("") << false;
    QTest::newRow("single line break") << QByteArray("\r\n") << QByteArray("\r\n") << true;
    QTest::newRow("typed without final line break")
        << QByteArray("appunti del dottore") << QByteArray("appunti del dottore\r\n") << true;
    QTest::newRow("typed with final line break") << QByteArray("riga\r\n") << QByteArray("riga\r\n") << true;
    // A lone CR is completed to CR LF, not followed by a second line break: "riga\r" becomes
    // "riga\r\n".
    QTest::newRow("ending in a lone CR") << QByteArray("riga\r") << QByteArray("riga\r\n") << true;
    QTest::newRow("single space") << QByteArray(" ") << QByteArray(" \r\n") << true;
}

void TestReport::separatorLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, separator);

    // The report appended to an empty target, used as the expected tail. The note is empty, so the
    // report has no note block.
    StringReportTarget fresh;
    rules::AppendResultsReport(fresh, {kTitle, kNoteCaption, {}, ExampleEntries(), ExampleResult(), '.'});
    const std::string report = fresh.Text();

    // The target starts with the given text, and IsEmpty must agree with whether that text is
    // empty.
    StringReportTarget target(before.toStdString());
    QCOMPARE(target.IsEmpty(), before.isEmpty());
    rules::AppendResultsReport(target, {kTitle, kNoteCaption, {}, ExampleEntries(), ExampleResult(), '.'});

    // The separator line ends with its own CR LF before the report's first, empty, line.
    const std::string separatorLine = separator ? kSeparatorLine.toStdString() + "\r\n" : "";
    QCOMPARE(QString::fromStdString(target.Text()),
             QString::fromStdString(prefix.toStdString() + separatorLine + report));
}

// The note block between the title's empty line and " INPUTS:".
void TestReport::noteLines_data()
{
    QTest::addColumn<QStringList>("note");
    QTest::addColumn<QStringList>("block");

    // An empty note gives no block at all, not even the line with one space.
    QTest::newRow("empty") << QStringList{} << QStringList{};
    QTest::newRow("one line") << QStringList{"Paziente 7"} << QStringList{" Note: Paziente 7", " "};
    QTest::newRow("three lines") << QStringList{"uno", "due", "tre"}
                                 << QStringList{" Note: uno", kNoteIndent + "due", kNoteIndent + "tre", " "};
    QTest::newRow("second line empty") << QStringList{"uno", "", "tre"}
                                       << QStringList{" Note: uno", kNoteIndent, kNoteIndent + "tre", " "};
    // An empty first line still prints " Note: " with its trailing space.
    QTest::newRow("empty first line") << QStringList{"", "due"} << QStringList{" Note: ", kNoteIndent + "due", " "};
    // A long line as the field wraps it: the pieces are taken as they are.
    QTest::newRow("wrapped pieces")
        << QStringList{"Paziente con lesione frontale sinistra, ", "valutato a tre mesi"}
        << QStringList{" Note: Paziente con lesione frontale sinistra, ", kNoteIndent + "valutato a tre mesi", " "};
    // Blanks inside the note are kept: " Note: " is followed by "  rientro " unchanged.
    QTest::newRow("blanks kept") << QStringList{"  rientro "} << QStringList{" Note:   rientro ", " "};
}

void TestReport::noteLines()
{
    QFETCH(QStringList, note);
    QFETCH(QStringList, block);

    const QStringList lines = Report(ToStd(note), ExampleEntries(), ExampleResult(), '.');
    // An empty note gives the shortest report: 25 lines with eight entries.
    QCOMPARE(lines.size(), 25 + block.size());
    QCOMPARE(lines.mid(0, 3), (QStringList{"", "NALF_it.EXE: Vorpel", ""}));
    QCOMPARE(lines.mid(3, block.size()), block);
    // " INPUTS:" follows the note block directly, with no extra empty line.
    QCOMPARE(lines.at(3 + block.size()), QStringLiteral(" INPUTS:"));
}

void TestReport::invisibleEntries_data()
{
    QTest::addColumn<QList<int>>("hidden");  // 0-based entry indices
    QTest::addColumn<QStringList>("inputs");

    QTest::newRow("all visible") << QList<int>{}
                                 << QStringList{" Media del campione di controllo al Test X= 100",
                                                " Deviazione standard del campione di controllo al Test X= 15",
                                                " Media del campione di controllo al Test Y= 50",
                                                " Deviazione standard del campione di controllo al Test Y= 10",
                                                " Correlazione tra il test X ed il test Y nel campione di controllo= 0.6",
                                                " Numerosità del campione di controllo= 20",
                                                " Punteggio del soggetto al test X= 70",
                                                " Punteggio del soggetto al test Y= 55"};
    // Hiding the last entry drops only its line.
    QTest::newRow("eighth hidden") << QList<int>{7}
                                   << QStringList{" Media del campione di controllo al Test X= 100",
                                                  " Deviazione standard del campione di controllo al Test X= 15",
                                                  " Media del campione di controllo al Test Y= 50",
                                                  " Deviazione standard del campione di controllo al Test Y= 10",
                                                  " Correlazione tra il test X ed il test Y nel campione di controllo= 0.6",
                                                  " Numerosità del campione di controllo= 20",
                                                  " Punteggio del soggetto al test X= 70"};
    // Hiding the first and fifth entries removes the X mean and the correlation lines; the others
    // keep their order.
    QTest::newRow("first and fifth hidden")
        << QList<int>{0, 4}
        << QStringList{" Deviazione standard del campione di controllo al Test X= 15",
                       " Media del campione di controllo al Test Y= 50",
                       " Deviazione standard del campione di controllo al Test Y= 10",
                       " Numerosità del campione di controllo= 20",
                       " Punteggio del soggetto al test X= 70",
                       " Punteggio del soggetto al test Y= 55"};
}

void TestReport::invisibleEntries()
{
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, inputs);

    std::array<rules::ReportEntry, 8> entries = ExampleEntries();
    // Indices come from the rows and must lie in 0..7.
    for (int i : hidden)
        entries[static_cast<std::size_t>(i)].visible = false;

    const QStringList lines = Report({}, entries, ExampleResult(), '.');
    const qsizetype start = lines.indexOf(QStringLiteral(" INPUTS:")) + 1;
    // Hidden entries leave no blank line: the visible lines run straight into the two empty lines
    // and " OUTPUTS:".
    QCOMPARE(lines.mid(start, inputs.size() + 3), (inputs + QStringList{"", "", " OUTPUTS:"}));
}

// The output block for results other than the example.
void TestReport::outputs_data()
{
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("df");
    QTest::addColumn<double>("pTwo");
    QTest::addColumn<double>("pOne");
    QTest::addColumn<double>("percent");
    QTest::addColumn<char>("separator");
    // df is printed as an integer, the z-scores and t with three decimals, the probabilities with
    // five and the percentage with six.
    QTest::addColumn<QStringList>("numbers");  // zX, zY, t, df, pTwo, pOne, percent as shown

    // Every row is added once with a point and once with a comma; %c puts the separator into the
    // row name.
    for (const char sep : {'.', ','}) {
        const auto s = [sep](const char* text) { return WithSeparator(QString::fromLatin1(text), sep); };
        // z-scores of 1 and 1 give t 0, so p is printed as 1.00000 and 0.50000 with all its
        // decimals.
        QTest::addRow("equal z-scores %c", sep)
            << 1.0 << 1.0 << 0.0 << 19 << 1.0 << 0.5 << 50.0 << sep
            << QStringList{s("1.000"), s("1.000"), s("0.000"), "19", s("1.00000"), s("0.50000"), s("50.000000")};
        // Tiny values are printed in fixed notation, not with an exponent: 2.887e-8 shows as
        // 0.000000.
        QTest::addRow("tiny percentage %c", sep)
            << -2.0 << 0.5 << 55.52579699 << 19 << 5.774e-10 << 2.887e-10 << 2.887e-8 << sep
            << QStringList{s("-2.000"), s("0.500"), s("55.526"), "19", s("0.00000"), s("0.00000"), s("0.000000")};
        // -0.0004 rounds to 0.000 without a minus sign. 0.0625, which is exactly representable,
        // rounds to 0.063, so ties go away from zero. 6.1727 is padded to 6.172700.
        QTest::addRow("tiny negative z and tie %c", sep)
            << -0.0004 << 0.0625 << -1.23456 << 1000 << 0.123454 << 0.061727 << 6.1727 << sep
            << QStringList{s("0.000"), s("0.063"), s("-1.235"), "1000", s("0.12345"), s("0.06173"), s("6.172700")};
    }
}

void TestReport::outputs()
{
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(double, t);
    QFETCH(int, df);
    QFETCH(double, pTwo);
    QFETCH(double, pOne);
    QFETCH(double, percent);
    QFETCH(char, separator);
    QFETCH(QStringList, numbers);

    // The braced fields of the result are, in order: zX, zY, t, df, pTwoTailed, pOneTailed,
    // percentLarger.
    const stats::DiscrepancyResult result{zX, zY, t, df, pTwo, pOne, percent};
    // "due code" is followed by two spaces, so its "=" lines up with the one after "ad una coda".
    const QStringList expected = {
        " OUTPUTS:",
        " Punteggio del soggetto al test X espresso in punti z = " + numbers[0],
        " Punteggio del soggetto al test Y espresso in punti z = " + numbers[1],
        "",
        " Risultati dall'applicazione del Vorpel (NALF):",
        " t = " + numbers[2] + ", df = " + numbers[3],
        " Probabilità a due code  = " + numbers[4],
        " Probabilità ad una coda = " + numbers[5],
        "",
        " Stima della percentuale della popolazione del campione normativo con discrepanza maggiore ",
        " del soggetto = " + numbers[6] + "%  ",
    };
    // Only the last 11 lines are compared, so the note and entries do not affect this check.
    QCOMPARE(OutputBlock(Report({}, ExampleEntries(), result, separator)), expected);
}

void TestReport::formatInputLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    QTest::newRow("worksheet caption") << "Media del campione di controllo al Test X:" << "100"
                                       << " Media del campione di controllo al Test X= 100";
    QTest::newRow("accented caption") << "Numerosità del campione di controllo:" << "20"
                                      << " Numerosità del campione di controllo= 20";
    // Only what follows the last colon is dropped; the blank before the colon stays: "Label1 : "
    // gives "Label1 ".
    QTest::newRow("blank before colon kept") << "Label1 : " << "5" << " Label1 = 5";
    // Blanks and control characters are trimmed from both ends before the colon is sought: the
    // caption reduces to "Campo".
    QTest::newRow("control characters trimmed") << "\t \r\nCampo:\x01 \r\n" << "7" << " Campo= 7";
    // Only the last colon goes, so "Rapporto a:b:" keeps its inner colon.
    QTest::newRow("last colon") << "Rapporto a:b:" << "1" << " Rapporto a:b= 1";
    QTest::newRow("after last colon dropped") << "Campo: altro" << "x" << " Campo= x";
    // A lone colon leaves an empty caption, so the line begins " =".
    QTest::newRow("colon only") << ":" << "3" << " = 3";
    // Without a colon, the whole caption is kept and "=" is appended.
    QTest::newRow("no colon keeps caption") << "Senza due punti" << "4" << " Senza due punti= 4";
    // The text follows "= " exactly as typed: no reformatting, and blanks are kept.
    QTest::newRow("text as typed") << "Correlazione:" << ".6" << " Correlazione= .6";
    QTest::newRow("text negative") << "Media:" << "-0.5" << " Media= -0.5";
    QTest::newRow("text blanks kept") << "Media:" << " 12 " << " Media=  12 ";
    QTest::newRow("text empty") << "Media:" << "" << " Media= ";
}

void TestReport::formatInputLine()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, line);

    // Both arguments are std::string taken through toStdString, so "à" in a caption arrives as
    // UTF-8 bytes.
    QCOMPARE(QString::fromStdString(rules::FormatInputLine(caption.toStdString(), text.toStdString())), line);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
