// Reading entry texts digit by digit, the range checks, their warnings and
// the error flag.

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "support/recording_ui.h"
#include "dialogs/entry_dialogs.h"
#include "rules/entry_rules.h"
#include "stats/entry_parser.h"

using namespace dialogs;

namespace {

// Each caption is passed as the field's name and reappears verbatim inside the expected warnings
// built below.
const QByteArray meanCaption = "Media del campione di controllo al Test X:";
const QByteArray sdCaption = "Deviazione standard del campione di controllo al Test X:";
const QByteArray correlationCaption = "Correlazione tra il test X ed il test Y nel campione di controllo:";
const QByteArray sizeCaption = "Numerosità del campione di controllo:";  // UTF-8, as in memory

// Compares doubles by bit pattern: -0.0 and 0.0 differ, and a one-ulp gap fails, unlike QCOMPARE's
// fuzzy comparison of doubles.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

QByteArray Repeated(char ch, int count) { return QByteArray(count, ch); }

// The log holds exactly one OK warning with this text: no beep, nothing else.
void VerifyOneWarning(const RecordingUi& ui, const QByteArray& text)
{
    // The size is checked first, so that log[0] exists. The text is then compared alone for a
    // readable diff, and the whole event is compared after that, including kind, dialog type and
    // buttons.
    QCOMPARE(ui.log.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(ui.log[0].text), text);
    const RecordingUi::Event expected{RecordingUi::Kind::Message, text.toStdString(),
                                      ui::DialogType::Warning, ui::DialogButtons::Ok};
    QVERIFY(ui.log[0] == expected);
}

QByteArray RefusedMessage(const QByteArray& text)
{
    // The caption and the text sit inside parentheses, each flanked by two spaces, and \r
    // separates the lines of the warning.
    return "Errore di input\r(  " + meanCaption + "  " + text + "  )\r\rInserire solo dati numerici.";
}

enum class Check { Correlation, StdDev, SampleSize };

// The full warning of each check, %1 standing for the value as shown.
QByteArray CheckMessage(Check check)
{
    // Each message keeps a %1 that checks_data replaces with the value as the check shows it, with
    // three decimals.
    switch (check) {
    case Check::Correlation:
        return "Errore di input\r(  " + correlationCaption
               + "  %1  )\rLa correlazione deve avere valore da -1.0 a 1.0. ";
    case Check::StdDev:
        return "Errore di input\r(  " + sdCaption
               + "  %1  )\rLe deviazioni standard devono avere un valore positivo.";
    case Check::SampleSize:
        return "Errore di input\r(  " + sizeCaption
               + "  %1  )\rIl calore per la numerosità del campione deve essere un numero intero"
                 " maggiore di 2.";
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// The fields in the order of the entries that fill them.
QList<double> Fields(const stats::DiscrepancyInputs& in)
{
    // Index k-1 holds the field filled by entry k, which is the mapping readEntry relies on.
    return {in.controlMeanX, in.controlSdX, in.controlMeanY, in.controlSdY,
            in.correlation, in.sampleSize, in.patientScoreX, in.patientScoreY};
}

} // namespace

// Both enums are registered so that they can serve as data columns.
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(stats::EntryProblem)

class TestEntryDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void powerOfTen_data();
    void powerOfTen();
    void readsNumbers_data();
    void readsNumbers();
    void refusesTexts_data();
    void refusesTexts();
    void emptyEntry_data();
    void emptyEntry();
    void flagDescribesLastCall();
    void checks_data();
    void checks();
    void checksLeaveFlagAlone();
    void readEntry_data();
    void readEntry();
};

void TestEntryDialogs::initTestCase()
{
    // EntryErrorFlag is global state written by ParseEntry and shared across every test function.
    QVERIFY(!EntryErrorFlag);  // false at start
}

void TestEntryDialogs::cleanup()
{
    // Runs after each test function and each data row, so that a flag set by one row cannot leak
    // into the next.
    EntryErrorFlag = false;
}

void TestEntryDialogs::powerOfTen_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<int>("expected");

    QTest::newRow("10^0") << 10 << 0 << 1;
    QTest::newRow("10^1") << 10 << 1 << 10;
    // 10^9 still fits in a 32-bit int (max 2147483647); 10^10 would not.
    QTest::newRow("10^9 largest in 32 bits") << 10 << 9 << 1000000000;
    // A negative exponent gives 1 rather than a fraction.
    QTest::newRow("negative exponent") << 10 << -3 << 1;
    QTest::newRow("other base") << 2 << 10 << 1024;
}

void TestEntryDialogs::powerOfTen()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(int, expected);
    QCOMPARE(stats::PowerOfTen(base, exponent), expected);
}

void TestEntryDialogs::readsNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("relativeTolerance");  // 0: the same bits

    // Fractional digits are added one at a time, so 0.12 lands one ulp above
    // the correctly rounded conversion.
    QTest::newRow("0.12 one ulp high") << QByteArray("0.12") << std::nextafter(0.12, 1.0) << 0.0;
    // The quotient 6/10^4 joins the sum unrounded; rounding it to double first
    // would land one ulp low.
    QTest::newRow("0.0016 quotient unrounded") << QByteArray("0.0016") << 0.0016 << 0.0;
    // Simple values must match the correctly rounded double bit for bit.
    QTest::newRow("0.6") << QByteArray("0.6") << 0.6 << 0.0;
    QTest::newRow("-0.2") << QByteArray("-0.2") << -0.2 << 0.0;
    QTest::newRow("1.5") << QByteArray("1.5") << 1.5 << 0.0;
    QTest::newRow("12.5") << QByteArray("12.5") << 12.5 << 0.0;
    QTest::newRow("999999") << QByteArray("999999") << 999999.0 << 0.0;
    QTest::newRow("-0.9999") << QByteArray("-0.9999") << -0.9999 << 0.0;
    // Spaces alone read as zero with no error, unlike the empty text in emptyEntry.
    QTest::newRow("spaces only") << QByteArray("   ") << 0.0 << 0.0;
    // A lone minus gives -0.0; the bitwise comparison tells this apart from 0.0.
    QTest::newRow("minus alone") << QByteArray("-") << -0.0 << 0.0;
    QTest::newRow("point alone") << QByteArray(".") << 0.0 << 0.0;
    QTest::newRow("trailing point") << QByteArray("5.") << 5.0 << 0.0;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5 << 0.0;
    // Blanks are skipped anywhere after the first character, so " 1 2 . 5 " reads as 12.5.
    QTest::newRow("spaces anywhere") << QByteArray(" 1 2 . 5 ") << 12.5 << 0.0;
    QTest::newRow("minus then spaces") << QByteArray("- 3") << -3.0 << 0.0;

    // Texts longer than an entry holds: digits past the ninth decimal still
    // carry their weight, and a long tail neither overflows nor hangs.
    QTest::newRow("10th decimal") << QByteArray("0.0000000001") << 1e-10 << 1e-15;
    QTest::newRow("19th decimal") << QByteArray("0.0000000000000000001") << 1e-19 << 1e-15;
    QTest::newRow("21st decimal") << QByteArray("0.000000000000000000001") << 1e-21 << 1e-15;
    QTest::newRow("20000 decimals") << "0." + Repeated('3', 20000) << 1.0 / 3 << 1e-15;
    // The tolerance is looser here, because 308 zeros accumulate more rounding than a short tail
    // does.
    QTest::newRow("1e308 in digits") << "1" + Repeated('0', 308) << 1e308 << 1e-14;
}

void TestEntryDialogs::readsNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QFETCH(double, relativeTolerance);

    RecordingUi ui;
    // The caption is used only to build a warning; accepted texts produce none.
    const double value = ParseEntry(text.toStdString(), meanCaption.toStdString());
    QVERIFY(!EntryErrorFlag);
    QVERIFY(ui.log.empty());
    // A tolerance of 0 selects the bitwise comparison; any other value is relative to the expected
    // magnitude.
    if (relativeTolerance == 0)
        QCOMPARE(Bits(value), Bits(expected));
    else
        QVERIFY2(std::fabs(value - expected) <= relativeTolerance * std::fabs(expected),
                 qPrintable(QString::number(value, 'g', 17)));
}

void TestEntryDialogs::refusesTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("separator");

    // Refused texts include a blank before the sign (while "- 3" with a blank after it is
    // accepted), a plus sign, an exponent, a tab and a non-ASCII letter. They also include 2
    // followed by 308 zeros, which is about 2e308 and above the largest double of about 1.8e308,
    // whereas 1 followed by 308 zeros is accepted.
    const QByteArray texts[] = {
        " -5", "--5", "5-", "1.2.3", "1,5", "+5", "1e3", "12a", "\t5", "5\xc3\xa0" /* à */,
        "2" + Repeated('0', 308),  // beyond the largest double
        Repeated('9', 400),
    };
    // The parser takes only '.', whatever the separator numbers are shown with.
    for (const char sep : {'.', ','})
        for (const QByteArray& text : texts)
            QTest::addRow("'%s' %c", text.left(12).constData(), sep) << text << sep;
}

void TestEntryDialogs::refusesTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(char, separator);

    RecordingUi ui(separator);
    // A refused text reads as 0.0, sets the flag and raises exactly one warning.
    QCOMPARE(ParseEntry(text.toStdString(), meanCaption.toStdString()), 0.0);
    QVERIFY(EntryErrorFlag);
    VerifyOneWarning(ui, RefusedMessage(text));  // the text unchanged
}

void TestEntryDialogs::emptyEntry_data()
{
    QTest::addColumn<char>("separator");
    QTest::newRow(".") << '.';
    QTest::newRow(",") << ',';
}

void TestEntryDialogs::emptyEntry()
{
    QFETCH(char, separator);

    RecordingUi ui(separator);
    // An empty text is an error with its own message, which carries a double \r before the caption
    // and has no text slot, whereas spaces alone read as zero.
    const double value = ParseEntry("", meanCaption.toStdString());
    QCOMPARE(Bits(value), Bits(0.0));
    QVERIFY(EntryErrorFlag);
    VerifyOneWarning(ui, "Errore di input\r\r(  " + meanCaption
                             + "  )\r\rI dati non sono stati inseriti in questo campo.");
}

void TestEntryDialogs::flagDescribesLastCall()
{
    struct Step {
        const char* text;
        bool flag;
    };
    // The flag reflects only the latest call: "" and "12a" set it, and the accepted "5", "   " and
    // "-" clear it again.
    const Step steps[] = {{"", true}, {"5", false}, {"12a", true}, {"   ", false}, {"", true}, {"-", false}};

    RecordingUi ui;
    for (const Step& step : steps) {
        ParseEntry(step.text, meanCaption.toStdString());
        QVERIFY2(EntryErrorFlag == step.flag, step.text);
    }
    // One warning for each of the three steps whose flag is true.
    QCOMPARE(ui.Messages().size(), std::size_t(3));
}

void TestEntryDialogs::checks_data()
{
    QTest::addColumn<Check>("check");
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("message");  // empty when accepted

    struct Row {
        const char* name;
        Check check;
        double value;
        const char* shown;  // "%3.3f" with a point; nullptr when accepted
    };
    // Correlation bounds are exclusive: ±0.9999 is accepted and ±1 is refused. A deviation must be
    // above zero, and -0.0 is shown as 0.000 without a sign. A size must be a whole number above 2
    // and no larger than 2^31-1. 3.0001 is refused yet shows as 3.000, because only three decimals
    // are printed.
    const Row rows[] = {
        {"r -0.9999", Check::Correlation, -0.9999, nullptr},
        {"r 0", Check::Correlation, 0.0, nullptr},
        {"r 0.9999", Check::Correlation, 0.9999, nullptr},
        {"r 1", Check::Correlation, 1.0, "1.000"},
        {"r -1", Check::Correlation, -1.0, "-1.000"},
        {"r 1.5", Check::Correlation, 1.5, "1.500"},
        {"sd 15", Check::StdDev, 15.0, nullptr},
        {"sd tiny", Check::StdDev, 1e-300, nullptr},
        {"sd 0", Check::StdDev, 0.0, "0.000"},
        {"sd -0", Check::StdDev, -0.0, "0.000"},
        {"sd -3", Check::StdDev, -3.0, "-3.000"},
        {"n 3", Check::SampleSize, 3.0, nullptr},
        {"n 20.0", Check::SampleSize, 20.0, nullptr},
        {"n 999999", Check::SampleSize, 999999.0, nullptr},
        {"n 2^31-1", Check::SampleSize, 2147483647.0, nullptr},
        {"n 2", Check::SampleSize, 2.0, "2.000"},
        {"n 2.5", Check::SampleSize, 2.5, "2.500"},
        {"n -5", Check::SampleSize, -5.0, "-5.000"},
        {"n 3.0001", Check::SampleSize, 3.0001, "3.000"},
        {"n 0", Check::SampleSize, 0.0, "0.000"},
        {"n 2^31", Check::SampleSize, 2147483648.0, "2147483648.000"},
        {"n 1e19", Check::SampleSize, 1e19, "10000000000000000000.000"},
    };
    for (const char sep : {'.', ','}) {
        for (const Row& row : rows) {
            QByteArray message;
            if (row.shown) {
                QByteArray shown(row.shown);
                // The separator replaces the point in the shown value, so with ',' the text
                // "1.500" becomes "1,500".
                shown.replace('.', sep);
                message = CheckMessage(row.check).replace("%1", shown);
            }
            // Accepted exactly when there is no shown value, and then the expected message stays
            // empty.
            QTest::addRow("%s %c", row.name, sep) << row.check << row.value << sep << !row.shown << message;
        }
    }
}

void TestEntryDialogs::checks()
{
    QFETCH(Check, check);
    QFETCH(double, value);
    QFETCH(char, separator);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, message);

    RecordingUi ui(separator);
    bool result = false;
    switch (check) {
    case Check::Correlation:
        result = CheckCorrelation(correlationCaption.toStdString(), value);
        break;
    case Check::StdDev:
        result = CheckStdDev(sdCaption.toStdString(), value);
        break;
    case Check::SampleSize:
        result = CheckSampleSize(sizeCaption.toStdString(), value);
        break;
    }
    QCOMPARE(result, accepted);
    // An accepted value leaves the log empty; a refused one leaves exactly the one warning.
    if (accepted)
        QVERIFY(ui.log.empty());
    else
        VerifyOneWarning(ui, message);
}

void TestEntryDialogs::checksLeaveFlagAlone()
{
    RecordingUi ui;
    // Whether the flag starts set or clear, the checks only return their verdict and leave
    // EntryErrorFlag as it was.
    for (const bool flag : {true, false}) {
        EntryErrorFlag = flag;
        QVERIFY(!CheckStdDev(sdCaption.toStdString(), 0.0));
        QVERIFY(CheckCorrelation(correlationCaption.toStdString(), 0.5));
        QVERIFY(!CheckSampleSize(sizeCaption.toStdString(), 2.0));
        QCOMPARE(EntryErrorFlag, flag);
    }
}

// Entry k read by the worksheet (warning shown) and by the batch command
// (warning kept): each entry meets its own check, and both ways refuse the
// same texts with the same warning and store an accepted value in the same
// field.
void TestEntryDialogs::readEntry_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<stats::EntryProblem>("problem");

    QTest::newRow("1: any number") << 1 << QByteArray("-5") << stats::EntryProblem::None;
    QTest::newRow("1: letters") << 1 << QByteArray("abc") << stats::EntryProblem::NotNumeric;
    QTest::newRow("2: zero deviation") << 2 << QByteArray("0") << stats::EntryProblem::StdDev;
    QTest::newRow("2: positive deviation") << 2 << QByteArray("15") << stats::EntryProblem::None;
    QTest::newRow("3: zero mean") << 3 << QByteArray("0") << stats::EntryProblem::None;
    QTest::newRow("4: negative deviation") << 4 << QByteArray("-1") << stats::EntryProblem::StdDev;
    QTest::newRow("5: correlation 1") << 5 << QByteArray("1") << stats::EntryProblem::Correlation;
    QTest::newRow("5: correlation 0.6") << 5 << QByteArray("0.6") << stats::EntryProblem::None;
    QTest::newRow("5: empty") << 5 << QByteArray() << stats::EntryProblem::Empty;
    QTest::newRow("6: fraction") << 6 << QByteArray("2.5") << stats::EntryProblem::SampleSize;
    QTest::newRow("6: smallest size") << 6 << QByteArray("3") << stats::EntryProblem::None;
    // The comma is refused by the parser, so the text fails as non-numeric before any size check
    // runs.
    QTest::newRow("6: refused text, no check") << 6 << QByteArray("2,5") << stats::EntryProblem::NotNumeric;
    QTest::newRow("7: zero score") << 7 << QByteArray("0") << stats::EntryProblem::None;
    QTest::newRow("8: negative score") << 8 << QByteArray("-0.5") << stats::EntryProblem::None;
}

void TestEntryDialogs::readEntry()
{
    QFETCH(int, k);
    QFETCH(QByteArray, text);
    QFETCH(stats::EntryProblem, problem);

    const std::string caption = "Entry:";
    // Both paths run under each separator, because the separator changes only how values appear in
    // warnings.
    for (const char separator : {'.', ','}) {
        stats::DiscrepancyInputs quietInputs;
        // The dialog-free path reports its problem in the reading and shows nothing; its warning
        // is built separately by EntryReadingWarning.
        const rules::EntryReading reading = rules::ReadEntryWithoutDialog(k, text.toStdString(), quietInputs);
        QCOMPARE(reading.problem, problem);

        RecordingUi ui(separator);
        stats::DiscrepancyInputs shownInputs;
        // The dialog path returns true exactly when the quiet path found no problem.
        QCOMPARE(ReadEntryWithDialog(k, text.toStdString(), caption, shownInputs), problem == stats::EntryProblem::None);
        if (problem == stats::EntryProblem::None) {
            QVERIFY(ui.log.empty());
            // All eight fields start at zero, and only index k-1 takes the parsed text. Both paths
            // must store that value there and leave every other field untouched.
            QList<double> expected(8, 0.0);
            expected[k - 1] = text.toDouble();
            QCOMPARE(Fields(shownInputs), expected);
            QCOMPARE(Fields(quietInputs), expected);
        } else {
            // The warning that the dialog path shows must equal the text that EntryReadingWarning
            // builds from the quiet reading with the same caption and separator.
            VerifyOneWarning(ui, QByteArray::fromStdString(
                                     rules::EntryReadingWarning(reading, text.toStdString(), caption, separator)));
        }
    }
}

QTEST_APPLESS_MAIN(TestEntryDialogs)
#include "tst_entry_dialogs.moc"
