// The control file's two shapes read from split fields, each refusal with
// the line and field it names, and a raw file's figures written as a summary
// and read back as the same sample.

#include <QtTest>

#include <variant>

#include "normative/control_sample.h"

using normative::ControlError;
using normative::ControlProblem;
using normative::ControlSample;
using normative::TextRow;

// Registers the problem enum with Qt's metatype system, so the refusal table can hold it as a
// column and fetch it back.
Q_DECLARE_METATYPE(normative::ControlProblem)

namespace {

// Lines of comma-separated fields (no quoting: the batch reader's job),
// numbered from 1.
std::vector<TextRow> Table(const QStringList& lines, char separator = ',')
{
    std::vector<TextRow> rows;
    for (int i = 0; i < lines.size(); ++i) {
        TextRow row;
        // Rows count from 1, like lines in a file. The refusal cases compare the reported line and
        // the "riga N" text against these numbers.
        row.line = i + 1;
        // Qt's split keeps empty parts by default. So "3," yields an empty second field, a
        // trailing ";;" yields two empty fields, and a line without the separator stays a single
        // field.
        for (const QString& field : lines[i].split(QLatin1Char(separator)))
            row.fields.push_back(field.toStdString());
        rows.push_back(row);
    }
    return rows;
}

const QStringList Summary = {
    "variable,n,mean,sd,age,edu,naming",
    "age,20,68.5,9.25,1,-0.3,-0.4",
    "edu,20,9.1,3.5,-0.3,1,0.45",
    "naming,20,42.75,6.5,-0.4,0.45,1",
};

} // namespace

// Each `_data` slot fills the table that QtTest runs its same-named test slot over, once per row.
class TestControlSample : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void raw();
    void refusals_data();
    void refusals();
    void summaryOfRawReadsBack_data();
    void summaryOfRawReadsBack();
};

// The second row splits on semicolons and uses decimal commas, with mark '\0'. The expected values
// are the same, so in that case the reader takes the decimal mark from the values. The expected
// names follow the header trimmed but in its own case ("EDU", "Naming"), even where a row's first
// field is spelled differently ("AGE"). The trailing empty fields on the last row are not refused.
void TestControlSample::summary_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<char>("mark");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("english") << Summary << '.' << QStringList{"age", "edu", "naming"};
    QTest::newRow("italian, mixed case, blanks")
        << QStringList{" Variabile ;N;Media;DS; age ;EDU;Naming", "AGE;20;68,5;9,25;1;-0,3;-0,4",
                       "edu;20;9,1;3,5;-0,3;1;0,45", "naming;20;42,75;6,5;-0,4;0,45;1;;"}
        << '\0' << QStringList{"age", "EDU", "Naming"};
}

void TestControlSample::summary()
{
    QFETCH(QStringList, lines);
    QFETCH(char, mark);
    QFETCH(QStringList, names);
    // Table splits on one given character, so the separator is chosen here from the header.
    const char separator = lines[0].contains(';') ? ';' : ',';
    const auto read = normative::ReadControlSample(Table(lines, separator), mark);
    // On failure the message is the reader's own error text, or empty when the result is neither
    // alternative.
    QVERIFY2(std::holds_alternative<ControlSample>(read),
             std::holds_alternative<ControlError>(read) ? normative::ErrorText(std::get<ControlError>(read)).c_str() : "");
    const ControlSample& s = std::get<ControlSample>(read);
    QCOMPARE(s.shape, normative::SampleShape::Summary);
    QCOMPARE(s.names.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QString::fromStdString(s.names[i]), names[i]);
    QCOMPARE(s.n, 20);
    QCOMPARE(s.means, (std::vector<double>{68.5, 9.1, 42.75}));
    QCOMPARE(s.sds, (std::vector<double>{9.25, 3.5, 6.5}));
    // Indices follow header order (age 0, edu 1, naming 2). So (1, 2) is the edu row's naming
    // column, 0.45, and (2, 0) is the naming row's age column, -0.4.
    QCOMPARE(s.Correlation(1, 2), 0.45);
    QCOMPARE(s.Correlation(2, 0), -0.4);
    // "naming" is found at index 2 in both rows, although the Italian header spells it "Naming".
    QCOMPARE(s.Find("naming"), std::size_t(2));
    // A bare prefix is not a match. Not found comes back as names.size(), here 3.
    QCOMPARE(s.Find("nam"), std::size_t(3));
}

void TestControlSample::raw()
{
    // The id column is read as a variable too, so age and score sit at indices 1 and 2.
    const auto read = normative::ReadControlSample(
        Table({"id,age,score", "1,60,10", "2,70,14", "3,80,12", "4,90,20"}), '\0');
    QVERIFY(std::holds_alternative<ControlSample>(read));
    const ControlSample& s = std::get<ControlSample>(read);
    QCOMPARE(s.shape, normative::SampleShape::Raw);
    QCOMPARE(s.n, 4);
    // (60 + 70 + 80 + 90) / 4 = 75.
    QCOMPARE(s.means[1], 75.0);
    // (10 + 14 + 12 + 20) / 4 = 14. Age deviations are -15, -5, 5, 15 and score deviations -4, 0,
    // -2, 6.
    QCOMPARE(s.means[2], 14.0);
    // sum of squares 500 and 56, products 140: r = 140 / sqrt(500 * 56)
    QCOMPARE(s.sds[1], std::sqrt(500.0 / 3));
    // The sd divides the sum of squares by n - 1 = 3.
    QCOMPARE(s.sds[2], std::sqrt(56.0 / 3));
    // The expected r is formed in long double and narrowed. QCOMPARE on doubles matches within its
    // relative fuzz, not bit for bit.
    QCOMPARE(s.Correlation(1, 2), static_cast<double>(140 / std::sqrt(500.0L * 56)));
}

// Each case gives the expected problem, its line, and its field. Field 0 means the fault is in a
// whole line or the file, not one cell. The text column holds a fragment of the Italian message.
void TestControlSample::refusals_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<ControlProblem>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    using P = ControlProblem;
    // Replaces one 1-based line of the summary table, leaving the rest valid.
    const auto summaryWith = [](int line, const QString& text) {
        QStringList s = Summary;
        s[line - 1] = text;
        return s;
    };
    QTest::newRow("empty file") << QStringList{} << P::NoHeader << 1 << 0 << "riga 1: il file non contiene righe";
    QTest::newRow("raw: empty cell") << QStringList{"a,b", "1,2", "3,", "5,6"} << P::EmptyCell << 3 << 2
                                     << "riga 3, campo 2: cella vuota (b).";
    // A short row is refused like an explicit empty cell, at the first missing field.
    QTest::newRow("raw: short row") << QStringList{"a,b", "1,2", "3", "5,6"} << P::EmptyCell << 3 << 2 << "(b)";
    QTest::newRow("raw: text") << QStringList{"a,b", "1,2", "3,due", "5,6"} << P::NotANumber << 3 << 2
                               << "riga 3, campo 2: \"due\" (b) non è un numero.";
    QTest::newRow("raw: other mark") << QStringList{"a;b", "1,5;2", "3.5;4", "5;6"} << P::OtherMark << 3 << 1
                                     << "il file usa la virgola";
    QTest::newRow("raw: both marks") << QStringList{"a;b", "1.5;2", "1.234,5;4", "5;6"} << P::OtherMark << 3 << 1
                                     << "il punto";
    // 1e999 does not fit in a double, so it is refused as out of range rather than as text.
    QTest::newRow("raw: infinite") << QStringList{"a,b", "1,2", "3,1e999", "5,6"} << P::OutOfRange << 3 << 2
                                   << "fuori dall'intervallo";
    // A too-small raw sample is reported at its last line, with field 0.
    QTest::newRow("raw: two controls") << QStringList{"a,b", "1,2", "3,4"} << P::FewerThanThree << 3 << 0
                                       << "almeno 3 soggetti di controllo (il file ne ha 2)";
    QTest::newRow("raw: header only") << QStringList{"a,b"} << P::NoControls << 1 << 0 << "nessuna riga";
    // The trailing space and the case are dropped before comparing, so the third name repeats
    // "age". The message quotes it as "AGE".
    QTest::newRow("raw: name twice") << QStringList{"age,score,AGE ", "1,2,3"} << P::DuplicateName << 1 << 3
                                     << "\"AGE\" compare due volte";
    QTest::newRow("raw: unnamed column") << QStringList{"age,,score", "1,2,3"} << P::EmptyName << 1 << 2 << "senza nome";
    // The reported field is the first one beyond the header's count.
    QTest::newRow("raw: extra field") << QStringList{"a,b", "1,2", "3,4,5", "5,6"} << P::ExtraField << 3 << 3
                                      << "la riga ha 3 campi, l'intestazione 2";
    // A header with only the four fixed labels names no variable.
    QTest::newRow("summary: no names") << QStringList{"variable,n,mean,sd"} << P::NoVariables << 1 << 0 << "alcuna";
    // The n column is field 2. An n below 3 is refused there, as in the raw shape.
    QTest::newRow("summary: n of two") << summaryWith(2, "age,2,68.5,9.25,1,-0.3,-0.4") << P::FewerThanThree << 2 << 2
                                       << "almeno 3";
    QTest::newRow("summary: n not whole") << summaryWith(2, "age,20.5,68.5,9.25,1,-0.3,-0.4")
                                          << P::SampleSizeNotWhole << 2 << 2 << "intero";
    // Every row's n must equal the first row's.
    QTest::newRow("summary: n differs") << summaryWith(3, "edu,21,9.1,3.5,-0.3,1,0.45") << P::SampleSizeDiffers << 3
                                        << 2 << "(qui 21, nella prima riga 20)";
    QTest::newRow("summary: sd zero") << summaryWith(3, "edu,20,9.1,0,-0.3,1,0.45") << P::SdNotPositive << 3 << 4
                                      << "di edu deve essere maggiore di 0";
    QTest::newRow("summary: empty mean") << summaryWith(3, "edu,20,,3.5,-0.3,1,0.45") << P::EmptyCell << 3 << 3 << "(edu)";
    // Field 6 is the edu column of the naming row, so the message names r(naming, edu).
    QTest::newRow("summary: text correlation") << summaryWith(4, "naming,20,42.75,6.5,-0.4,x,1") << P::NotANumber << 4
                                               << 6 << "r(naming, edu)";
    // Row order must follow the header's variable order. The mismatch is reported at the name
    // field.
    QTest::newRow("summary: rows swapped")
        << QStringList{Summary[0], Summary[1], Summary[3], Summary[2]} << P::NameMismatch << 3 << 1
        << "la riga è della variabile \"naming\", ma qui l'intestazione attende \"edu\"";
    QTest::newRow("summary: diagonal") << summaryWith(3, "edu,20,9.1,3.5,-0.3,0.99,0.45") << P::DiagonalNotOne << 3
                                       << 6 << "edu con sé stessa";
    QTest::newRow("summary: r above 1") << summaryWith(3, "edu,20,9.1,3.5,-0.3,1,1.2") << P::CorrelationOutOfRange << 3
                                        << 7 << "r(edu, naming)";
    QTest::newRow("summary: not symmetric") << summaryWith(4, "naming,20,42.75,6.5,-0.4,0.46,1") << P::NotSymmetric
                                            << 4 << 6 << "r(naming, edu) differisce da r(edu, naming) alla riga 3";
    QTest::newRow("summary: not positive definite")
        << QStringList{"variable,n,mean,sd,a,b,c", "a,10,0,1,1,0.9,0.9", "b,10,0,1,0.9,1,-0.9",
                       "c,10,0,1,0.9,-0.9,1"}
        << P::NotPositiveDefinite << 4 << 0 << "non è definita positiva";
    // With r = 1 the determinant is 0. Singular counts as not positive definite and is reported at
    // b's line.
    QTest::newRow("summary: singular") << QStringList{"variable,n,mean,sd,a,b", "a,10,0,1,1,1", "b,10,0,1,1,1"}
                                       << P::NotPositiveDefinite << 3 << 0 << "la riga di b";
    // A missing row is reported one line past the end of the file.
    QTest::newRow("summary: missing row") << QStringList{Summary[0], Summary[1], Summary[2]} << P::MissingRow << 4 << 0
                                          << "manca la riga della variabile naming";
    // A fourth data row for three variables is refused at its own line, 5.
    QTest::newRow("summary: extra row") << (QStringList(Summary) << "x,20,1,1,0,0,0") << P::ExtraRow << 5 << 0
                                        << "ciascuna delle 3 variabili";
    QTest::newRow("summary: extra field") << summaryWith(2, "age,20,68.5,9.25,1,-0.3,-0.4,7") << P::ExtraField << 2 << 8
                                          << "la riga ha 8 campi";
}

void TestControlSample::refusals()
{
    QFETCH(QStringList, lines);
    QFETCH(ControlProblem, problem);
    QFETCH(int, line);
    QFETCH(int, field);
    QFETCH(QString, text);

    // The emptiness guard covers the empty-file case, which has no header to inspect.
    const char separator = !lines.isEmpty() && lines[0].contains(';') ? ';' : ',';
    const auto read = normative::ReadControlSample(Table(lines, separator), '\0');
    QVERIFY(std::holds_alternative<ControlError>(read));
    const ControlError& error = std::get<ControlError>(read);
    const QString shown = QString::fromStdString(normative::ErrorText(error));
    // On failure the message prints the full text shown, not just the expected fragment.
    QVERIFY2(shown.contains(text), qPrintable(shown));
    QCOMPARE(error.problem, problem);
    QCOMPARE(error.line, line);
    QCOMPARE(error.field, field);
    // Every refusal message begins with "riga" and the line it reports.
    QVERIFY(shown.startsWith(QStringLiteral("riga %1").arg(line)));
}

void TestControlSample::summaryOfRawReadsBack_data()
{
    QTest::addColumn<char>("mark");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
}

// The raw file is read with a point mark. Its summary is then written with each mark and read back
// with the same mark. The comparisons that follow are exact on the vectors, so every figure must
// survive being written as text and parsed again.
void TestControlSample::summaryOfRawReadsBack()
{
    QFETCH(char, mark);
    const auto raw = normative::ReadControlSample(
        Table({"age,edu,x,y", "61,8,31.5,12", "77,5,22.25,9", "70,13,35,14.5", "83,3,18,10", "58,17,40.75,16",
               "66,11,30,13"}),
        '.');
    QVERIFY(std::holds_alternative<ControlSample>(raw));
    const ControlSample& a = std::get<ControlSample>(raw);
    const auto back = normative::ReadControlSample(normative::SummaryTable(a, mark), mark);
    QVERIFY(std::holds_alternative<ControlSample>(back));
    const ControlSample& b = std::get<ControlSample>(back);
    QCOMPARE(b.shape, normative::SampleShape::Summary);
    QCOMPARE(b.names, a.names);
    QCOMPARE(b.n, a.n);
    QCOMPARE(b.means, a.means);
    QCOMPARE(b.sds, a.sds);
    QCOMPARE(b.correlations, a.correlations);
}

// Runs the tests without constructing a Qt application object.
QTEST_APPLESS_MAIN(TestControlSample)
#include "tst_control_sample.moc"
