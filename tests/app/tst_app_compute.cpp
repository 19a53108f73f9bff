// "Calcola": the entry checks and where they stop, the data file, the switch
// to the results window and the report it receives.

#include <QTest>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include "app/program_windows.h"
#include "results/results_window.h"
#include "support/program_folder.h"
#include "support/recording_ui.h"
#include "rules/data_file.h"
#include "worksheet/worksheet_window.h"

namespace {

// The eight entry texts in the worksheet's order, which yield the reports below; ValidFile is the
// data file a run with them writes: each text followed by one space, the patient's two scores
// included.
const QStringList ValidEntries = {"100", "15", "50", "10", "0.6", "20", "70", "55"};
const QByteArray ValidFile = "100 15 50 10 0.6 20 70 55 ";
// Six figures without the patient's scores, written before a run so a test can tell whether the
// run replaced the file (ValidFile) or left it as it was (EarlierFile).
const QByteArray EarlierFile = "1 2 3 4 0.5 6 ";

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker, not as empty data, so a comparison with any
    // expected content fails instead of passing by chance.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One report of a run with the valid entries, written out as the results
// text shows it (CR LF line ends): the head, the note block if any, the
// inputs, and the outputs under the separator the run used.
const QByteArray ReportHead = "\r\n"
                              "NALF_it.EXE: Vorpel\r\n"
                              "\r\n";
// The inputs echo the entry texts as typed, so one block serves both separators; only the outputs
// carry the run's decimal separator.
const QByteArray ReportInputs =
    " INPUTS:\r\n"
    " Media del campione di controllo al Test X= 100\r\n"
    " Deviazione standard del campione di controllo al Test X= 15\r\n"
    " Media del campione di controllo al Test Y= 50\r\n"
    " Deviazione standard del campione di controllo al Test Y= 10\r\n"
    " Correlazione tra il test X ed il test Y nel campione di controllo= 0.6\r\n"
    " Numerosità del campione di controllo= 20\r\n"
    " Punteggio del soggetto al test X= 70\r\n"
    " Punteggio del soggetto al test Y= 55\r\n"
    "\r\n"
    "\r\n";
const QByteArray PointOutputs =
    " OUTPUTS:\r\n"
    " Punteggio del soggetto al test X espresso in punti z = -2.000\r\n"
    " Punteggio del soggetto al test Y espresso in punti z = 0.500\r\n"
    "\r\n"
    " Risultati dall'applicazione del Vorpel (NALF):\r\n"
    " t = 2.598, df = 19\r\n"
    " Probabilità a due code  = 0.01766\r\n"
    " Probabilità ad una coda = 0.00883\r\n"
    "\r\n"
    " Stima della percentuale della popolazione del campione normativo con discrepanza maggiore \r\n"
    " del soggetto = 0.883074%  \r\n";
// Same lines as PointOutputs with the comma as decimal separator: for example, -2.000 becomes
// -2,000 and t = 2.598 becomes t = 2,598.
const QByteArray CommaOutputs =
    " OUTPUTS:\r\n"
    " Punteggio del soggetto al test X espresso in punti z = -2,000\r\n"
    " Punteggio del soggetto al test Y espresso in punti z = 0,500\r\n"
    "\r\n"
    " Risultati dall'applicazione del Vorpel (NALF):\r\n"
    " t = 2,598, df = 19\r\n"
    " Probabilità a due code  = 0,01766\r\n"
    " Probabilità ad una coda = 0,00883\r\n"
    "\r\n"
    " Stima della percentuale della popolazione del campione normativo con discrepanza maggiore \r\n"
    " del soggetto = 0,883074%  \r\n";
// Reports without a note: the head is followed directly by the inputs.
const QByteArray PointReport = ReportHead + ReportInputs + PointOutputs;
const QByteArray CommaReport = ReportHead + ReportInputs + CommaOutputs;

// The results text with the report's CR LF line ends.
QByteArray ResultsText()
{
    QString text = frmTemplateResults->memoResults->toPlainText();
    // toPlainText gives LF line ends; turning each into CR LF lets the text be compared byte for
    // byte with the report constants.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

} // namespace

// Each test builds the windows through Start, and cleanup destroys them, the recorder and the data
// file, so no window, recorded event or file carries over to the next test.
class TestAppCompute : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void completedRun_data();
    void completedRun();
    void stoppingRules_data();
    void stoppingRules();
    void failedSave();
    void twoRunsAccumulate();
    void restoredFiguresCompute_data();
    void restoredFiguresCompute();

private:
    void Start(char separator);
    void Fill(const QStringList& texts);
    void Compute();

    // Records messages, error boxes and terminations; Start creates it with the decimal separator,
    // and cleanup resets it only after the windows are destroyed.
    std::unique_ptr<RecordingUi> ui_;
    ProgramFolder folder_;
};

void TestAppCompute::initTestCase() { QVERIFY(folder_.IsValid()); }

// Each test starts with no data file; tests that need an earlier one write it themselves, before
// Start when start-up should load it, after Start when it should not.
void TestAppCompute::init() { folder_.RemoveDataFile(); }

void TestAppCompute::cleanup()
{
    DestroyProgramWindows();
    ui_.reset();
    folder_.RemoveDataFile();
}

// Both windows as start-up makes them, the worksheet shown.
void TestAppCompute::Start(char separator)
{
    ui_ = std::make_unique<RecordingUi>(separator);
    // The windows are created hidden; showing the worksheet and waiting until it is active lets
    // the focus checks see where the program puts the focus.
    CreateProgramWindows(folder_.DataFilePath());
    frmTemplate->show();
    frmTemplate->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmTemplate));
    QCoreApplication::processEvents();
}

void TestAppCompute::Fill(const QStringList& texts)
{
    const auto entries = frmTemplate->Entries();
    // texts must hold at least one item per entry; the index is converted because Entries() is
    // indexed by size_t and QStringList by qsizetype.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i]->setText(texts[static_cast<qsizetype>(i)]);
}

// Pressing the button, as the user does: failures end in the error box.
void TestAppCompute::Compute()
{
    // A real mouse click, then processEvents, so that any work the click queues finishes before
    // the test checks the windows.
    QTest::mouseClick(frmTemplate->cmdCompute, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void TestAppCompute::completedRun_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("point, no note") << '.' << "" << PointReport;
    // A note with two lines prints as "Note: " plus its first line, each further line indented by
    // fifteen spaces, and then a line holding one space.
    QTest::newRow("comma, two-line note")
        << ',' << "Paziente 7, prima valutazione\ncontrolli del gruppo B"
        << ReportHead + " Note: Paziente 7, prima valutazione\r\n"
                        "               controlli del gruppo B\r\n"
                        " \r\n"
               + ReportInputs + CommaOutputs;
    // A final line break adds no empty note line: only "Paziente 7" is printed before the closing
    // one-space line.
    QTest::newRow("point, note ending with a break")
        << '.' << "Paziente 7\n"
        << ReportHead + " Note: Paziente 7\r\n"
                        " \r\n"
               + ReportInputs + PointOutputs;
}

void TestAppCompute::completedRun()
{
    QFETCH(char, separator);
    QFETCH(QString, note);
    QFETCH(QByteArray, report);
    QFile::remove(folder_.DataFile());
    Start(separator);
    // Written after start-up, so the worksheet is not filled from it; the run must replace it with
    // ValidFile.
    folder_.WriteDataFile(EarlierFile);
    Fill(ValidEntries);
    frmTemplate->memoComments->setPlainText(note);

    Compute();

    QVERIFY(ui_->log.empty());
    QCOMPARE(ReadAll(folder_.DataFile()), ValidFile);
    QVERIFY(frmTemplateResults->isVisible());
    QVERIFY(!frmTemplate->isVisible());
    QCOMPARE(frmTemplateResults->windowTitle(),
             QStringLiteral("Visualizzatore dei risultati: NALF_it.EXE: Vorpel"));
    // The focus stays on the first entry of the now hidden worksheet.
    QCOMPARE(frmTemplate->focusWidget(), frmTemplate->txtInput1);

    QCOMPARE(ResultsText(), report);

    // The command changes no entry and not the note.
    const auto entries = frmTemplate->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        QCOMPARE(entries[i]->text(), ValidEntries[static_cast<qsizetype>(i)]);
    QCOMPARE(frmTemplate->memoComments->toPlainText(), note);
}

void TestAppCompute::stoppingRules_data()
{
    QTest::addColumn<QStringList>("texts");
    // Entries are numbered from 1, as in Labels() and Entries() offset by one.
    QTest::addColumn<int>("failing");  // entry number; 0: the run completes
    // Copies the valid texts and replaces entries by their 1-based number; for example, with({{6,
    // "2"}, {7, ""}, {8, ""}}) changes the last three.
    auto with = [](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList texts = ValidEntries;
        for (const auto& [k, text] : changes)
            texts[k - 1] = text;
        return texts;
    };
    QTest::newRow("entry 1 empty") << with({{1, ""}}) << 1;
    // Both entry 2 and entry 5 are bad, yet only entry 2 is expected: the checks stop at the first
    // bad entry in order.
    QTest::newRow("sd X zero, correlation 1.5") << with({{2, "0"}, {5, "1.5"}}) << 2;
    QTest::newRow("mean Y not a number") << with({{3, "5-5"}}) << 3;
    QTest::newRow("sd Y negative") << with({{4, "-10"}}) << 4;
    QTest::newRow("correlation 1.5") << with({{5, "1.5"}}) << 5;
    QTest::newRow("correlation -1") << with({{5, "-1"}}) << 5;
    // Entries 7 and 8 are empty too, but n = 2 is refused first, so entry 6 is the one named.
    QTest::newRow("n 2, entries 7 and 8 empty") << with({{6, "2"}, {7, ""}, {8, ""}}) << 6;
    QTest::newRow("n 20.5, entries 7 and 8 empty") << with({{6, "20.5"}, {7, ""}, {8, ""}}) << 6;
    QTest::newRow("n -5") << with({{6, "-5"}}) << 6;
    QTest::newRow("n empty") << with({{6, ""}}) << 6;
    QTest::newRow("entry 7 empty") << with({{7, ""}}) << 7;
    QTest::newRow("entry 8 empty") << with({{8, ""}}) << 8;
    // Three controls pass the n check, while two are refused.
    QTest::newRow("n 3 accepted") << with({{6, "3"}}) << 0;
}

void TestAppCompute::stoppingRules()
{
    QFETCH(QStringList, texts);
    QFETCH(int, failing);
    Start('.');
    folder_.WriteDataFile(EarlierFile);
    Fill(texts);

    Compute();

    if (failing == 0) {
        QVERIFY(ui_->log.empty());
        QVERIFY(frmTemplateResults->isVisible());
        // A completed run must have replaced the earlier file.
        QVERIFY(ReadAll(folder_.DataFile()) != EarlierFile);
        return;
    }
    // One warning, naming the first bad entry by its caption.
    const std::vector<std::string> messages = ui_->Messages();
    QCOMPARE(messages.size(), 1u);
    const QString caption = frmTemplate->Labels()[static_cast<std::size_t>(failing - 1)]->text();
    QVERIFY2(QString::fromStdString(messages[0]).contains(caption), messages[0].c_str());
    QVERIFY(ui_->ErrorBoxes().empty());

    QLineEdit* bad = frmTemplate->Entries()[static_cast<std::size_t>(failing - 1)];
    // The bad entry gets the focus with its whole text selected, the data file keeps its earlier
    // content, and the results window stays hidden and empty.
    QCOMPARE(frmTemplate->focusWidget(), bad);
    QCOMPARE(bad->selectedText(), bad->text());
    QCOMPARE(ReadAll(folder_.DataFile()), EarlierFile);
    QVERIFY(frmTemplate->isVisible());
    QVERIFY(!frmTemplateResults->isVisible());
    QVERIFY(frmTemplateResults->memoResults->toPlainText().isEmpty());
}

// A directory where the data file should be: the file cannot be replaced.
void TestAppCompute::failedSave()
{
    Start('.');
    // A directory at the data file's path makes the save fail while the entries stay valid.
    QVERIFY(QDir().mkdir(folder_.DataFile()));
    Fill(ValidEntries);
    for (int run = 1; run <= 2; ++run) {
        Compute();
        // The log keeps every event, so after run 2 it holds two identical error boxes and no
        // other message.
        QCOMPARE(ui_->ErrorBoxes(), std::vector<std::string>(static_cast<std::size_t>(run),
                                                             "File access denied."));
        QVERIFY(ui_->Messages().empty());
        QVERIFY(frmTemplate->isVisible());
        QVERIFY(!frmTemplateResults->isVisible());
        QVERIFY(frmTemplateResults->memoResults->toPlainText().isEmpty());
        // After a failed save the focus is on the button rather than on any entry.
        QCOMPARE(frmTemplate->focusWidget(), frmTemplate->cmdCompute);
    }
}

void TestAppCompute::twoRunsAccumulate()
{
    Start(',');
    Fill(ValidEntries);
    Compute();
    QVERIFY(frmTemplateResults->isVisible());

    // Returning puts the worksheet back with the focus on entry 7 and its text "70" selected.
    frmTemplateResults->cmdReturnClick();
    QCoreApplication::processEvents();
    QVERIFY(frmTemplate->isVisible());
    QVERIFY(!frmTemplateResults->isVisible());
    QCOMPARE(frmTemplate->focusWidget(), frmTemplate->txtInput7);
    QCOMPARE(frmTemplate->txtInput7->selectedText(), QStringLiteral("70"));

    // Removed so the second run's write is checked against a fresh file.
    QFile::remove(folder_.DataFile());
    Compute();
    QVERIFY(ui_->log.empty());
    QCOMPARE(ReadAll(folder_.DataFile()), ValidFile);
    QVERIFY(frmTemplateResults->isVisible());
    QVERIFY(!frmTemplate->isVisible());

    // Results accumulate: the second report follows the first after a dashed separator line.
    QCOMPARE(ResultsText(), CommaReport + "------------------------------------\r\n" + CommaReport);
}

void TestAppCompute::restoredFiguresCompute_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("point") << '.' << PointReport;
    QTest::newRow("comma") << ',' << CommaReport;
}

// Figures restored at start-up, decimals among them, are taken by "Calcola"
// as they stand under any decimal separator: only the patient's scores are typed.
void TestAppCompute::restoredFiguresCompute()
{
    QFETCH(char, separator);
    QFETCH(QByteArray, report);
    // Six figures only, one of them written as 0.60; start-up restores it as the text "0.6", and
    // the patient's scores are typed afterwards.
    folder_.WriteDataFile("100 15 50 10 0.60 20 ");
    Start(separator);
    QCOMPARE(frmTemplate->txtInput5->text(), QStringLiteral("0.6"));
    frmTemplate->txtInput7->setText(QStringLiteral("70"));
    frmTemplate->txtinput8->setText(QStringLiteral("55"));

    Compute();

    QVERIFY(ui_->log.empty());
    QVERIFY(frmTemplateResults->isVisible());
    // The run writes the figures back as the entries show them, so 0.60 comes out as 0.6 and the
    // file equals ValidFile.
    QCOMPARE(ReadAll(folder_.DataFile()), ValidFile);
    QCOMPARE(ResultsText(), report);
}

// Creates the application and runs each private slot, with init before and cleanup after every
// test function and data row.
QTEST_MAIN(TestAppCompute)
#include "tst_app_compute.moc"
