// Start-up as the program runs it: the worksheet created first and filled
// from the data file, the results window hidden, the focus placed when the
// worksheet is shown; and the ways out of the program.

#include <QTest>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "app/program_windows.h"
#include "results/results_window.h"
#include "support/program_folder.h"
#include "support/recording_ui.h"
#include "rules/data_file.h"
#include "worksheet/worksheet_window.h"

class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUp_data();
    void startUp();
    void exitButton_data();
    void exitButton();
    void closingWorksheetEndsProgram();

private:
    void StartUp();

    std::unique_ptr<RecordingUi> ui_;
    ProgramFolder folder_;
};

void TestAppStartup::initTestCase() { QVERIFY(folder_.IsValid()); }

void TestAppStartup::init() { folder_.RemoveDataFile(); }

void TestAppStartup::cleanup()
{
    DestroyProgramWindows();
    ui_.reset();
    folder_.RemoveDataFile();
}

// The windows as main() makes them, then the worksheet shown.
void TestAppStartup::StartUp()
{
    CreateProgramWindows(folder_.DataFilePath());
    QVERIFY(frmTemplate && frmTemplateResults);
    QVERIFY(!frmTemplate->isVisible());
    QVERIFY(!frmTemplateResults->isVisible());
    frmTemplate->show();
    QVERIFY(QTest::qWaitForWindowActive(frmTemplate));
    QCoreApplication::processEvents();
}

void TestAppStartup::startUp_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArray>("dataFile");  // empty: none
    QTest::addColumn<QStringList>("entries");  // all eight afterwards
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("errorBox");

    const QStringList none(8, QString());
    QTest::newRow("no data file") << '.' << QByteArray() << none << 1 << "";
    QTest::newRow("restored, point")
        << '.' << QByteArray("100 15 0.60 12.5 .5 20 85 110 ")
        << QStringList{"100", "15", "0.6", "12.5", "0.5", "20", "", ""} << 7 << "";
    // Restored texts are entry texts: the point, whatever the settings.
    QTest::newRow("restored, comma")
        << ',' << QByteArray("100 15 0.60 12.5 .5 20 85 110 ")
        << QStringList{"100", "15", "0.6", "12.5", "0.5", "20", "", ""} << 7 << "";
    QTest::newRow("restored scientific, comma")
        << ',' << QByteArray("2500000 0.00005 -0.0005 1234567 0.05 -7.25 ")
        << QStringList{"2.5E6", "5E-5", "-0.0005", "1.23457E6", "0.05", "-7.25", "", ""} << 7 << "";
    QTest::newRow("one number per line")
        << '.' << QByteArray("100\r\n15\r\n50\r\n10\r\n0.6\r\n20\r\n")
        << QStringList{"100", "15", "50", "10", "0.6", "20", "", ""} << 7 << "";
    QTest::newRow("bad third number")
        << '.' << QByteArray("1 2 12,5 4 0.5 6 7 8 ")
        << QStringList{"1", "2", "", "", "", "", "", ""} << 7 << "Invalid numeric input.";
}

void TestAppStartup::startUp()
{
    QFETCH(char, separator);
    QFETCH(QByteArray, dataFile);
    QFETCH(QStringList, entries);
    QFETCH(int, focused);
    QFETCH(QString, errorBox);
    ui_ = std::make_unique<RecordingUi>(separator);
    if (!dataFile.isEmpty())
        folder_.WriteDataFile(dataFile);

    CreateProgramWindows(folder_.DataFilePath());
    // The load error is shown while the worksheet is created; the window
    // exists all the same, with its title and the entries before the bad one.
    if (errorBox.isEmpty())
        QVERIFY(ui_->log.empty());
    else
        QCOMPARE(ui_->log, (std::vector<RecordingUi::Event>{
                               {RecordingUi::Kind::ErrorBox, errorBox.toStdString()}}));
    QVERIFY(frmTemplate && frmTemplateResults);
    QCOMPARE(frmTemplate->windowTitle(), QStringLiteral("NALF_it.EXE: Vorpel"));
    QVERIFY(!frmTemplateResults->isVisible());
    const auto fields = frmTemplate->Entries();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QCOMPARE(fields[i]->text(), entries[static_cast<qsizetype>(i)]);
        QVERIFY(!fields[i]->isHidden());
    }

    frmTemplate->show();
    QVERIFY(QTest::qWaitForWindowActive(frmTemplate));
    QCoreApplication::processEvents();
    QCOMPARE(frmTemplate->focusWidget(), fields[static_cast<std::size_t>(focused - 1)]);
    QCOMPARE(QApplication::activeWindow(), frmTemplate);
    QVERIFY(!frmTemplateResults->isVisible());
    QCOMPARE(ui_->log.size(), errorBox.isEmpty() ? 0u : 1u);
    // Nothing is written at start-up.
    if (!dataFile.isEmpty()) {
        QFile file(folder_.DataFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), dataFile);
    }
}

void TestAppStartup::exitButton_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("answered No") << false;
    QTest::newRow("answered Yes") << true;
}

void TestAppStartup::exitButton()
{
    QFETCH(bool, yes);
    ui_ = std::make_unique<RecordingUi>();
    StartUp();
    ui_->answers.push_back(yes ? ui::DialogButton::Yes : ui::DialogButton::No);
    QTest::mouseClick(frmTemplate->ExitBtn, Qt::LeftButton);
    std::vector<RecordingUi::Event> expected{{RecordingUi::Kind::Message, "Uscita dal programma?",
                                              ui::DialogType::Confirmation,
                                              ui::DialogButtons::YesNo}};
    if (yes)
        expected.push_back({RecordingUi::Kind::Terminate, {}});
    QCOMPARE(ui_->log, expected);
    QVERIFY(frmTemplate->isVisible());
    QVERIFY(!QFile::exists(folder_.DataFile()));
}

// The title bar's close box ends the event loop at once, with exit code 0,
// although the hidden results window still exists.
void TestAppStartup::closingWorksheetEndsProgram()
{
    ui_ = std::make_unique<RecordingUi>();
    StartUp();
    bool closed = false;
    QTimer::singleShot(0, frmTemplate, [&closed] { closed = frmTemplate->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(closed);
    QVERIFY(ui_->log.empty());
    QVERIFY(!frmTemplate->isVisible());
    QVERIFY(!frmTemplateResults->isVisible());
}

QTEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
