// The results window: the text target the report builder writes to, saving,
// printing, clearing, going back to the worksheet, and the window's frame.

#include <QTest>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>

#include <memory>

#include "platform_qt/qt_application.h"
#include "results/results_window.h"
#include "support/control_fit.h"
#include "support/recording_ui.h"
#include "support/typing.h"

namespace {

// One call of the window's printText hook: the text and font it would print.
struct PrintJob {
    QString text;
    QFont font;
};

// Returns the marker "<unreadable>" when the file cannot be opened. A missing file then never
// matches any expected contents, the empty contents included.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frame();
    void firstShow();
    void targetSemantics_data();
    void targetSemantics();
    void save_data();
    void save();
    void saveCancelled();
    void wildcardNameFilters_data();
    void wildcardNameFilters();
    void secondSaveProposesFirstPath();
    void failedSave_data();
    void failedSave();
    void printAll_data();
    void printAll();
    void printSelection_data();
    void printSelection();
    void clearKeepsCaption();
    void returnToWorksheet_data();
    void returnToWorksheet();
    void closeWhileHidden();
    void exitAsksConfirmation_data();
    void exitAsksConfirmation();
    void doubleClickOnCalcolaPressesNothing();
    void saveDialogStartsInThisRunsFolder();
    void saveDialogBrowsesProcWithoutBlocking();
    void keepsNoSettingsFile();
    void refusesCharactersOutsideCp1252_data();
    void refusesCharactersOutsideCp1252();

private:
    // Shows the window as the compute command does.
    void ShowResults();
    // Makes the save dialog answer with path (an empty path cancels) and
    // records the path it proposed.
    void AnswerSaveDialog(const QString& path);

    // Stands in for the program's dialogs; the tests compare its log of events with what they
    // expect.
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QWidget> worksheet;
    std::unique_ptr<TfrmTemplateResults> window;
    // Filled by the printText hook that init() installs, so no printer is reached.
    QList<PrintJob> jobs;
    // The path each save dialog held selected when it opened, appended by the execSaveDialog
    // hooks.
    QStringList proposed;
};

// Runs before each test function, so every function gets a new window, worksheet and folder.
void TestResultsWindow::init()
{
    // No double-click interval: a shown window takes presses at once, with no
    // wait on the clock (doubleClickOnCalcolaPressesNothing sets its own).
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    ui = std::make_unique<RecordingUi>();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The worksheet the program shows when the results window asks for it.
    worksheet = std::make_unique<QWidget>();
    window = std::make_unique<TfrmTemplateResults>();
    // FormCreate is called after construction and before any use of the window.
    window->FormCreate();
    // Showing the worksheet when the window asks to return lets the tests check that request
    // through worksheet's visibility.
    connect(window.get(), &TfrmTemplateResults::returnRequested, worksheet.get(), &QWidget::show);
    window->printText = [this](const QString& text, const QFont& font) { jobs.append({text, font}); };
    // jobs, proposed and the log start empty for each test.
    jobs.clear();
    proposed.clear();
    ui->Clear();
}

void TestResultsWindow::cleanup()
{
    // Released in the reverse order of their creation.
    window.reset();
    worksheet.reset();
    dir.reset();
    ui.reset();
}

// Hides the worksheet and sets the run's caption, as the compute command does. It then waits for
// exposure so that the simulated clicks reach the window.
void TestResultsWindow::ShowResults()
{
    window->show();
    worksheet->hide();
    window->setWindowTitle(QStringLiteral("Visualizzatore dei risultati: NALF_it.EXE: Vorpel"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestResultsWindow::AnswerSaveDialog(const QString& path)
{
    // value(0) gives an empty string when nothing is selected. The hook's return value stands for
    // the dialog's answer: false is a cancel.
    window->execSaveDialog = [this, path](QFileDialog& dialog) {
        proposed.append(dialog.selectedFiles().value(0));
        if (path.isEmpty())
            return false;
        dialog.selectFile(path);
        return true;
    };
}

void TestResultsWindow::frame()
{
    // Before it is shown, the window has its default caption, no text, and is hidden.
    QCOMPARE(window->windowTitle(), QStringLiteral("Output"));
    QVERIFY(window->memoResults->document()->isEmpty());
    QVERIFY(!window->isVisible());

    // Fixed client area under the menu bar, no title-bar controls.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A 792×554 client area; the window adds the menu bar's height.
    QCOMPARE(window->centralWidget()->size(), QSize(792, 554));
    QCOMPARE(window->centralWidget()->y(), window->menuBar()->height());
    // Equal minimum and maximum sizes make the size fixed.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->size(), QSize(792, 554 + window->menuBar()->height()));
    const Qt::WindowFlags flags = window->windowFlags();
    // The customize hint with only the title hint leaves none of the four buttons checked below.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint,
                                      Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!flags.testFlag(hint));

    // geometry is relative to the control's parent.
    struct Control {
        const char* name;
        QRect geometry;
        QString caption;
        QString heard;  // the accessible name: the caption unless given
    };
    // A screen reader hears the report as "Risultati" and nothing of the
    // panels that only frame the controls.
    const Control controls[] = {
        {"Panel1", {12, 2, 765, 468}, {}, {}},
        {"memoResults", {8, 8, 749, 452}, {}, QStringLiteral("Risultati")},
        {"Panel2", {12, 482, 765, 49}, {}, {}},
        {"cmdSaveOutput", {28, 488, 161, 37}, QStringLiteral("Salva l'Output"), {}},
        {"cmdClearResults", {220, 488, 161, 37}, QStringLiteral("Cancella Risultati"), {}},
        {"cmdReturn", {403, 488, 174, 37}, QStringLiteral("Ritorna al foglio di lavoro"), {}},
        {"cmdExit", {603, 488, 161, 37}, QStringLiteral("Esci"), {}},
    };
    for (const Control& c : controls) {
        auto* widget = window->findChild<QWidget*>(QLatin1String(c.name));
        QVERIFY2(widget, c.name);
        QCOMPARE(widget->geometry(), c.geometry);
        // A control with neither heard nor caption, as the two panels are, must have an empty
        // accessible name.
        QCOMPARE(widget->accessibleName(), c.heard.isEmpty() ? c.caption : c.heard);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // Each caption whole, in bold at its full 13 pixels.
            QCOMPARE(button->text(), c.caption);
            QCOMPARE(button->font().pixelSize(), 13);
            QVERIFY(button->font().bold());
            // CaptionFits checks that the caption is shown whole at that font.
            QVERIFY2(controlfit::CaptionFits(*button), c.name);
        }
    }

    // Tab order: the text, then the buttons from left to right; Tab leaves
    // the text rather than typing into it.
    QWidget* const order[] = {window->memoResults, window->cmdSaveOutput, window->cmdClearResults,
                              window->cmdReturn, window->cmdExit, window->memoResults};
    window->memoResults->setFocus();
    // Starting at the text, five Tabs visit the four buttons and wrap back to the text. order[0]
    // only names the start.
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), order[i]);
    }
    // The Tab presses typed nothing into the text.
    QVERIFY(window->memoResults->document()->isEmpty());

    // The menu: no access keys, no shortcuts.
    QCOMPARE(window->menuBar()->objectName(), QStringLiteral("MainMenu1"));
    QCOMPARE(window->File1->title(), QStringLiteral("Opzioni di stampa..."));
    QCOMPARE(window->File1->actions(), (QList<QAction*>{window->mnuPrint, window->mnuPrintSelection}));
    QCOMPARE(window->mnuPrint->text(), QStringLiteral("Stampa tutto"));
    QCOMPARE(window->mnuPrintSelection->text(), QStringLiteral("Selezione di stampa"));
    for (QAction* action : window->File1->actions())
        QVERIFY(action->shortcut().isEmpty());

    const QFont font = window->memoResults->font();
    QCOMPARE(font.family(), QStringLiteral("Courier New"));
    QCOMPARE(font.pixelSize(), 12);
    QCOMPARE(window->memoResults->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(window->memoResults->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(window->memoResults->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The text stays editable, not read-only.
    QVERIFY(!window->memoResults->isReadOnly());
    const QPalette palette = window->memoResults->palette();
    // A selection keeps its active colours when the window loses focus.
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
             palette.color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::HighlightedText),
             palette.color(QPalette::Active, QPalette::HighlightedText));
}

void TestResultsWindow::firstShow()
{
    ShowResults();
    // On first show, focus is on the return button.
    QCOMPARE(window->focusWidget(), window->cmdReturn);
    const QRect screen = window->screen()->geometry();
    const QPoint offCentre = window->frameGeometry().center() - screen.center();
    // The frame's centre is within 2 pixels, summed across both directions, of the screen's
    // centre.
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));

    // Shown again, it stays where the user left it, focus included.
    window->memoResults->setFocus();
    // The window is moved and hidden through Return; shown again, it keeps that position and the
    // focus on the text.
    window->move(5, 7);
    window->cmdReturn->click();
    QVERIFY(!window->isVisible());
    ShowResults();
    QCOMPARE(window->pos(), QPoint(5, 7));
    QCOMPARE(window->focusWidget(), window->memoResults);
}

void TestResultsWindow::targetSemantics_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("after");

    // Only truly empty text counts as empty. The "typed" row shows that text without a final break
    // gets one before the new lines.
    QTest::newRow("empty text") << QString() << true << QStringList{"a", "b"} << "a\nb\n";
    QTest::newRow("only a line break") << "\n" << false << QStringList{"a"} << "\na\n";
    QTest::newRow("ends with a line break") << "x\n" << false << QStringList{"a"} << "x\na\n";
    QTest::newRow("typed text without break") << "typed" << false << QStringList{"a"} << "typed\na\n";
    QTest::newRow("empty lines") << QString() << true << QStringList{"", "", "c"} << "\n\nc\n";
    QTest::newRow("non-ascii") << "è" << false << QStringList{"Probabilità"} << "è\nProbabilità\n";
}

void TestResultsWindow::targetSemantics()
{
    QFETCH(QString, before);
    QFETCH(bool, empty);
    QFETCH(QStringList, lines);
    QFETCH(QString, after);

    window->memoResults->setPlainText(before);
    // The report builder's view of the window, through which it adds lines to the text.
    rules::ReportTarget& target = window->ResultsTarget();
    QCOMPARE(target.IsEmpty(), empty);
    target.StartReport();
    for (const QString& line : lines)
        target.AppendLine(line.toStdString());
    QCOMPARE(window->memoResults->toPlainText(), after);
    QVERIFY(!target.IsEmpty());
    // The caret waits at the start of the lines just appended (one report),
    // where a screen reader moving to the text starts reading.
    const qsizetype appended = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).size();
    QCOMPARE(window->memoResults->textCursor().position(), after.size() - appended);
    QVERIFY(!window->memoResults->textCursor().hasSelection());
    // The next report has the caret at its start, even when the same handler
    // appends it, with no turn of the event loop in between.
    target.StartReport();
    target.AppendLine("next");
    QCOMPARE(window->memoResults->textCursor().position(), after.size());
    target.AppendLine("more of it");
    QCOMPARE(window->memoResults->textCursor().position(), after.size());
}

void TestResultsWindow::save_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    // A null value means no file exists beforehand. bytes are the exact file contents expected.
    QTest::addColumn<QByteArray>("existing"); // a file already there, or null
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("two lines, a grave") << "Probabilità\nfine\n" << "out.txt" << QByteArray()
                                        << QByteArray("Probabilit\xE0\r\nfine\r\n");
    QTest::newRow("empty text") << QString() << "out.txt" << QByteArray() << QByteArray("");
    // Saving empty text over an existing file leaves that file empty.
    QTest::newRow("empty text over a file") << QString() << "out.txt" << QByteArray("old contents")
                                            << QByteArray("");
    QTest::newRow("replaces a longer file") << "a\n" << "out.txt" << QByteArray("a much longer old text")
                                            << QByteArray("a\r\n");
    // Saving adds no final break that the text lacks.
    QTest::newRow("typed text without break") << "a\nb" << "out.txt" << QByteArray()
                                              << QByteArray("a\r\nb");
    // The no-break space is written as one byte, not as a plain space.
    QTest::newRow("no-break space kept") << QString::fromUtf8("a\u00A0b") << "out.txt" << QByteArray()
                                         << QByteArray("a\xA0" "b");
    // No extension is added to a name without one.
    QTest::newRow("name without extension") << "x\n" << "results" << QByteArray() << QByteArray("x\r\n");
}

void TestResultsWindow::save()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, bytes);

    const QString path = dir->filePath(fileName);
    if (!existing.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
    }
    ShowResults();
    window->memoResults->setPlainText(text);
    AnswerSaveDialog(path);
    QTest::mouseClick(window->cmdSaveOutput, Qt::LeftButton);

    // A successful save shows no message box.
    QCOMPARE(ui->log, std::vector<RecordingUi::Event>{});
    QCOMPARE(ReadAll(path), bytes);
    // The folder holds only the saved file, so nothing else was left beside it.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{fileName});
    // toRawText keeps U+2029 between paragraphs; turning it into '\n' shows that saving left the
    // text as it was.
    QCOMPARE(window->memoResults->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), text);
}

void TestResultsWindow::saveCancelled()
{
    ShowResults();
    window->memoResults->setPlainText(QStringLiteral("a\n"));
    AnswerSaveDialog(QString());
    QTest::mouseClick(window->cmdSaveOutput, Qt::LeftButton);
    // The dialog opened once, and its cancel wrote no file at the proposed path.
    QCOMPARE(proposed.size(), 1);
    QCOMPARE(ui->log, std::vector<RecordingUi::Event>{});
    QVERIFY(!QFile::exists(proposed.front()));

    // A cancelled dialog remembers nothing.
    window->cmdSaveOutput->click();
    // A second save after a cancel proposes results.txt again.
    QCOMPARE(QFileInfo(proposed.back()).fileName(), QStringLiteral("results.txt"));
}

void TestResultsWindow::secondSaveProposesFirstPath()
{
    ShowResults();
    window->memoResults->setPlainText(QStringLiteral("a\n"));
    const QString first = dir->filePath(QStringLiteral("first.txt"));
    AnswerSaveDialog(first);
    window->cmdSaveOutput->click();
    AnswerSaveDialog(dir->filePath(QStringLiteral("second.txt")));
    window->cmdSaveOutput->click();

    QCOMPARE(proposed.size(), 2);
    QCOMPARE(QFileInfo(proposed[0]).fileName(), QStringLiteral("results.txt"));
    // The second save proposes the first save's full path.
    QCOMPARE(proposed[1], first);

    // The real dialog: a save dialog over "*.txt" that asks before replacing
    // a file and adds no extension.
    QFileDialog* dialog = window->SaveDialog1;
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("*.txt")});
    // Confirmation before replacing a file is kept.
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->defaultSuffix().isEmpty());
    QVERIFY(dialog->isSizeGripEnabled());
}

void TestResultsWindow::wildcardNameFilters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("star") << "*" << false;
    QTest::newRow("question mark") << "?" << false;
    QTest::newRow("pattern") << "res*.txt" << false;
    QTest::newRow("plain name") << "results.txt" << true;
}

// A file name with a wildcard, typed and confirmed with "Salva", filters the
// dialog's listing and leaves the dialog open; nothing is saved under it.
void TestResultsWindow::wildcardNameFilters()
{
    QFETCH(QString, typed);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    window->memoResults->setPlainText(QStringLiteral("report"));
    QStringList filtersWhenOpened;
    // The hook opens the dialog on this test's own folder, types the name and presses accept.
    // result() then reports whether the dialog closed accepted.
    window->execSaveDialog = [&](QFileDialog& dialog) {
        filtersWhenOpened = dialog.nameFilters();
        dialog.setDirectory(dir.path());
        dialog.selectFile(dir.filePath(typed));
        QMetaObject::invokeMethod(&dialog, "accept");  // the "Salva" button
        return dialog.result() == QDialog::Accepted;
    };
    // The handler is called directly; the window need not be shown.
    window->cmdSaveOutputClick();
    QCOMPARE(filtersWhenOpened, QStringList{QStringLiteral("*.txt")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), saved ? QStringList{typed} : QStringList());
    // A refused wildcard name stays as the dialog's filter.
    if (!saved)
        QCOMPARE(window->SaveDialog1->nameFilters(), QStringList{typed});

    // The next time the dialog opens with its own filter again.
    typed = QStringLiteral("next.txt");
    window->cmdSaveOutputClick();
    // The dialog reopens with "*.txt", not with the last wildcard.
    QCOMPARE(filtersWhenOpened, QStringList{QStringLiteral("*.txt")});
}

void TestResultsWindow::failedSave_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("error");

    // Each row pairs a failing name with the exact text of its error box.
    QTest::newRow("missing directory") << "missing/out.txt" << "Invalid filename.";
    QTest::newRow("a directory") << "folder" << "File access denied.";
}

void TestResultsWindow::failedSave()
{
    QFETCH(QString, fileName);
    QFETCH(QString, error);

    // A directory named "folder" makes the row that saves onto it fail.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    ShowResults();
    const QString caption = window->windowTitle();
    window->memoResults->setPlainText(QStringLiteral("report\n"));
    AnswerSaveDialog(dir->filePath(fileName));
    QTest::mouseClick(window->cmdSaveOutput, Qt::LeftButton);

    // A failed save shows one error box and leaves the text, the caption and the visible window as
    // they were.
    QCOMPARE(ui->ErrorBoxes(), std::vector<std::string>{error.toStdString()});
    QCOMPARE(window->memoResults->toPlainText(), QStringLiteral("report\n"));
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY(window->isVisible());
    // The failure creates no file or folder.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
}

void TestResultsWindow::printAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");

    QTest::newRow("report") << "line 1\nline 2\n" << "line 1\nline 2\n\n";
    QTest::newRow("typed text without break") << "a\nb" << "a\nb\n";
    QTest::newRow("empty text still prints") << QString() << "\n";
}

void TestResultsWindow::printAll()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);

    ShowResults();
    window->memoResults->setPlainText(text);
    window->mnuPrint->trigger();

    QCOMPARE(ui->log, std::vector<RecordingUi::Event>{});
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].text, printed);
    QCOMPARE(jobs[0].font.family(), QStringLiteral("Courier New"));
    // The printout uses an 8-point font, not the screen's 12-pixel one.
    QCOMPARE(jobs[0].font.pointSize(), 8);
}

void TestResultsWindow::printSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("printed"); // null: the warning and no job

    // from == to gives no selection.
    QTest::newRow("no selection") << "abc\n" << 1 << 1 << QString();
    QTest::newRow("part of a line") << "abc\ndef\n" << 1 << 3 << "bc\n";
    // Positions 2 to 6 of "abc\ndef\n" take "c\nde", and printing adds a final break.
    QTest::newRow("across lines") << "abc\ndef\n" << 2 << 6 << "c\nde\n";
    // A selection of just the break prints it with the added break after it.
    QTest::newRow("only a line break") << "abc\ndef\n" << 3 << 4 << "\n\n";
}

void TestResultsWindow::printSelection()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, printed);

    ShowResults();
    window->memoResults->setPlainText(text);
    QTextCursor cursor(window->memoResults->document());
    // The anchor is at from and the caret at to, so the range between them is selected.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    window->memoResults->setTextCursor(cursor);
    window->mnuPrintSelection->trigger();

    // No selection gives the warning box and no print job.
    if (printed.isNull()) {
        QCOMPARE(ui->log, (std::vector<RecordingUi::Event>{
                              {RecordingUi::Kind::Message, "You have not selected any text.",
                               ui::DialogType::Warning, ui::DialogButtons::Ok}}));
        QVERIFY(jobs.isEmpty());
    } else {
        QCOMPARE(ui->log, std::vector<RecordingUi::Event>{});
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].text, printed);
        QCOMPARE(jobs[0].font.pointSize(), 8);
    }
    // Printing never changes the text.
    QCOMPARE(window->memoResults->toPlainText(), text);
}

void TestResultsWindow::clearKeepsCaption()
{
    ShowResults();
    const QString caption = window->windowTitle();
    // Text added through the target makes it non-empty, so the clear below is seen to reset it.
    window->ResultsTarget().AppendLine("report");
    QTest::mouseClick(window->cmdClearResults, Qt::LeftButton);
    QVERIFY(window->memoResults->document()->isEmpty());
    QVERIFY(window->ResultsTarget().IsEmpty());
    // Clearing keeps the caption and asks nothing.
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(ui->log, std::vector<RecordingUi::Event>{});
}

void TestResultsWindow::returnToWorksheet_data()
{
    QTest::addColumn<bool>("closeRequest");
    QTest::newRow("button") << false;
    QTest::newRow("close request") << true;
}

void TestResultsWindow::returnToWorksheet()
{
    QFETCH(bool, closeRequest);

    ShowResults();
    window->memoResults->setPlainText(QStringLiteral("kept\n"));
    if (closeRequest)
        QVERIFY(!window->close()); // refused: the window hides itself instead
    else
        QTest::mouseClick(window->cmdReturn, Qt::LeftButton);

    QVERIFY(!window->isVisible());
    QVERIFY(worksheet->isVisible());
    // Returning keeps the report's text.
    QCOMPARE(window->memoResults->toPlainText(), QStringLiteral("kept\n"));
    QCOMPARE(ui->log, std::vector<RecordingUi::Event>{});
}

void TestResultsWindow::closeWhileHidden()
{
    // A hidden window (the application closing its windows as it ends)
    // closes without showing the worksheet.
    QVERIFY(window->close());
    QVERIFY(!worksheet->isVisible());
}

void TestResultsWindow::exitAsksConfirmation_data()
{
    QTest::addColumn<bool>("terminates"); // the answer is Yes
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestResultsWindow::exitAsksConfirmation()
{
    QFETCH(bool, terminates);

    ShowResults();
    // The queued answer is the reply to the confirmation box.
    ui->answers.push_back(terminates ? ui::DialogButton::Yes : ui::DialogButton::No);
    QTest::mouseClick(window->cmdExit, Qt::LeftButton);

    std::vector<RecordingUi::Event> expected{{RecordingUi::Kind::Message, "Uscita dal programma?",
                                              ui::DialogType::Confirmation,
                                              ui::DialogButtons::YesNo}};
    // Only a Yes adds the termination to the log.
    if (terminates)
        expected.push_back({RecordingUi::Kind::Terminate, {}});
    QCOMPARE(ui->log, expected);
    // Whichever the answer, the window is expected still visible.
    QVERIFY(window->isVisible());
}

// The second click of a double click on "Calcola" lands on "Salva l'Output",
// which appears at the same place: it presses nothing. The interval is set,
// never waited out: an hour refuses every click of the test, zero accepts.
void TestResultsWindow::doubleClickOnCalcolaPressesNothing()
{
    constexpr int hour = 60 * 60 * 1000;
    // With the interval at an hour, none of the following mouse clicks presses its button.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(hour);
    AnswerSaveDialog(QString());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->cmdSaveOutput, Qt::LeftButton);
    QTest::mouseDClick(window->cmdSaveOutput, Qt::LeftButton);
    QTest::mouseClick(window->cmdReturn, Qt::LeftButton);
    // Save opened no dialog, and Return did not hide the window.
    QVERIFY(proposed.isEmpty());
    QVERIFY(window->isVisible());
    // The keyboard is never held back.
    QTest::keyClick(window->cmdSaveOutput, Qt::Key_Space);
    QCOMPARE(proposed.size(), 1);

    // With the interval back at zero, a mouse click presses the button again.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    QTest::mouseClick(window->cmdSaveOutput, Qt::LeftButton);
    QCOMPARE(proposed.size(), 2);
}

// The dialog opens in the current folder, then in the folder of this run's
// last save; a new run (a new window here) starts over.
void TestResultsWindow::saveDialogStartsInThisRunsFolder()
{
    // The current folder is changed for the first proposal and restored at the end.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
    QStringList folders;
    // Builds a hook that records the folder each dialog opened in and answers with path.
    auto answer = [&folders](const QString& path) {
        return [&folders, path](QFileDialog& dialog) {
            folders << dialog.directory().absolutePath();
            dialog.selectFile(path);
            return true;
        };
    };
    ShowResults();
    window->execSaveDialog = answer(dir->filePath(QStringLiteral("sub/first.txt")));
    window->cmdSaveOutput->click();
    window->execSaveDialog = answer(dir->filePath(QStringLiteral("second.txt")));
    window->cmdSaveOutput->click();
    // A new window stands for a new run and starts again from the current folder.
    window = std::make_unique<TfrmTemplateResults>();
    window->FormCreate();
    window->execSaveDialog = answer(dir->filePath(QStringLiteral("third.txt")));
    window->cmdSaveOutput->click();
    QDir::setCurrent(previous);

    // The expected folders use the temporary folder's canonical path.
    const QString top = QDir(dir->path()).canonicalPath();
    QCOMPARE(folders, (QStringList{top, top + QStringLiteral("/sub"), top}));
    QVERIFY(window->SaveDialog1->iconProvider());
}

// /proc holds files whose reading blocks (kmsg for root): the dialog lists
// and paints the folder without reading any file.
void TestResultsWindow::saveDialogBrowsesProcWithoutBlocking()
{
    ShowResults();
    bool listed = false;
    window->execSaveDialog = [&listed](QFileDialog& dialog) {
        // The hook reaches the non-native dialog's file model; returning false cancels the save.
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!model)
            return false;
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.setDirectory(QStringLiteral("/proc"));
        dialog.show();
        // The model may still be finishing the folder the dialog opened in.
        const auto procLoaded = [&loaded] {
            for (const QList<QVariant>& arguments : loaded)
                if (arguments.value(0).toString() == QStringLiteral("/proc"))
                    return true;
            return false;
        };
        // Waits up to 10 s for each directoryLoaded signal until /proc has been loaded, and stops
        // at the first timeout.
        while (!procLoaded() && loaded.wait(10000)) {
        }
        listed = procLoaded();
        // grab() paints the dialog, so its listing is drawn as well as loaded.
        dialog.grab();
        dialog.hide();
        return false;
    };
    window->cmdSaveOutput->click();
    QVERIFY(listed);
    QVERIFY(window->SaveDialog1);
    // The dialog is kept, still on /proc, after being cancelled.
    QCOMPARE(window->SaveDialog1->directory().absolutePath(), QStringLiteral("/proc"));
}

// Qt's dialog would remember its folder and history in the user's
// QtProject.conf; main() points XDG_CONFIG_HOME at a folder holding one.
void TestResultsWindow::keepsNoSettingsFile()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // main() sets XDG_CONFIG_HOME before the test runs.
    QVERIFY(!configHome.isEmpty());
    const QString conf = configHome + QStringLiteral("/QtProject.conf");
    // The settings file's contents before the dialog runs, to compare with afterwards.
    const QByteArray before = ReadAll(conf);
    ShowResults();
    AnswerSaveDialog(dir->filePath(QStringLiteral("out.txt")));
    window->cmdSaveOutput->click();
    window.reset();  // the dialog writes its state when destroyed
    QCOMPARE(ReadAll(conf), before);
    // No other file, hidden ones included, appears beside it.
    QCOMPARE(QDir(configHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("QtProject.conf")});
}

void TestResultsWindow::refusesCharactersOutsideCp1252_data()
{
    // Adds the shared rows for the columns typed, pasted, kept and beeps fetched below.
    AddWindows1252FieldRows();
    // The characters that cannot be kept are dropped from the paste, and the paste beeps once.
    QTest::newRow("pasted CJK") << QString() << QString::fromUtf8("ok 中文!") << "ok !" << 1;
    // A line that holds only a refused character stays as an empty line, and the paste still beeps
    // once.
    QTest::newRow("pasted lines") << QString() << QString::fromUtf8("a\nĀ\nb") << "a\n\nb" << 1;
}

void TestResultsWindow::refusesCharactersOutsideCp1252()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(int, beeps);
    ShowResults();
    TypeThenPaste(window->memoResults, typed, pasted);
    QCOMPARE(window->memoResults->toPlainText(), kept);
    // The log must hold exactly beeps Beep events and nothing else.
    QCOMPARE(ui->log, std::vector<RecordingUi::Event>(static_cast<std::size_t>(beeps),
                                                      RecordingUi::Event{RecordingUi::Kind::Beep, {}}));
}

// qtplatform::Application, as in the program: a failure thrown by a handler
// reaches the error box, and Qt keeps no settings file.
int main(int argc, char** argv)
{
    QTemporaryDir configHome;
    // The file is prefilled with /proc as the dialog's last folder and history. A dialog that read
    // it would open in /proc, which saveDialogStartsInThisRunsFolder does not allow.
    QFile conf(configHome.filePath(QStringLiteral("QtProject.conf")));
    if (!conf.open(QIODevice::WriteOnly)
        || conf.write("[FileDialog]\nlastVisited=file:///proc\nhistory=file:///proc\n") < 0)
        return 1;
    conf.close();
    // Set before the application is constructed.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qtplatform::Application app(argc, argv);
    // Fixes the logical DPI at 96 for every screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestResultsWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_results_window.moc"
