// The worksheet window: layout, the entries' key filter and length rule,
// focus and selection, the note field and the clear command.

#include <QTest>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <memory>

#include "support/control_fit.h"
#include "support/program_folder.h"
#include "support/recording_ui.h"
#include "support/typing.h"
#include "text/code_page.h"
#include "rules/data_file.h"
#include "worksheet/worksheet_settings.h"
#include "worksheet/worksheet_window.h"

namespace {

using Log = std::vector<RecordingUi::Event>;
// Expected recorder events: a refused key produces BeepEvent followed by one message. InputWarning
// is for a character outside the accepted set, and LengthWarning for text longer than six
// characters. Tests compare the whole log, so both the order and the count of events matter.
const RecordingUi::Event BeepEvent{RecordingUi::Kind::Beep, {}};
const RecordingUi::Event InputWarning{RecordingUi::Kind::Message,
                                      "Errore di input\r\rInserire solo dati numerici."};
const RecordingUi::Event LengthWarning{RecordingUi::Kind::Message,
                                       "Maximum length of input is 6 characters."};

// Words of five characters, so the note wraps between words.
QString Words(int characters)
{
    // Builds the text by repeating a five-character block and cutting it to length. For example,
    // Words(7) is "abcd ab", and Words(120) is exactly 24 blocks, so it ends with a space.
    QString text;
    while (text.size() < characters)
        text += QStringLiteral("abcd ");
    return text.left(characters);
}

// Converts the window's std::string lines into a QStringList, so QCOMPARE can compare them with
// the data rows and print both sides on failure.
QStringList ToStringList(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const auto& line : lines)
        list << QString::fromStdString(line);
    return list;
}

} // namespace

// Qt Test runs each private slot in declaration order. A slot with a _data companion runs once per
// row, and init and cleanup wrap every run.
class TestWorksheetWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowFrameAndCaptions();
    void textsFitAtFullSize();
    void description();
    void descriptionScrollBar_data();
    void descriptionScrollBar();
    void centredOnFirstShowOnly();

    void keyFilter_data();
    void keyFilter();
    void controlLetterBeatsShortcuts();
    void lengthRuleOnTyping();
    void lengthRuleIgnoresAutoRepeat();
    void lengthRuleOnTabIntoLongText();

    void focusOnShow_data();
    void focusOnShow();
    void tabSelectsMouseDoesNot();
    void tabOrder();

    void noteLines_data();
    void noteLines();
    void noteWrapsWhileHidden();
    void noteHeight();
    void noteLimit_data();
    void noteLimit();
    void noteRefusesCharactersOutsideCp1252_data();
    void noteRefusesCharactersOutsideCp1252();

    void clearCommand_data();
    void clearCommand();

private:
    // Create builds the window hidden. CreateShown also shows and activates it, which the focus,
    // key and note tests need.
    TfrmTemplate& Create();
    TfrmTemplate& CreateShown();

    // Recorder for beeps and message boxes, replaced in init so every test's log starts empty.
    std::unique_ptr<RecordingUi> ui_;
    // The window under test, held here so cleanup can destroy it before the recorder.
    std::unique_ptr<TfrmTemplate> frm_;
    // The folder holding the data file that the window is given at creation and that the clear
    // command deletes.
    ProgramFolder folder_;
};

// Every test removes or writes the data file in this folder, so an unusable folder stops the run
// before any test.
void TestWorksheetWindow::initTestCase() { QVERIFY(folder_.IsValid()); }

void TestWorksheetWindow::init()
{
    // A data file left by an earlier test would change which entry gets the focus, so each test
    // starts without one unless it writes its own.
    folder_.RemoveDataFile();
    ui_ = std::make_unique<RecordingUi>();
}

void TestWorksheetWindow::cleanup()
{
    // The window is destroyed first, while the recorder still exists. The clipboard is emptied
    // because several tests put text on it.
    frm_.reset();
    ui_.reset();
    folder_.RemoveDataFile();
    QApplication::clipboard()->clear();
}

// As the program creates it: the controls, then the creation handler, whose
// failures go to the error box.
TfrmTemplate& TestWorksheetWindow::Create()
{
    // Assigning replaces any earlier window and destroys it. The window is given the data file's
    // path, so a test must write the file before this call for it to matter.
    frm_ = std::make_unique<TfrmTemplate>(folder_.DataFilePath());
    ui::RunReportingErrors([this] { frm_->FormCreate(); });
    return *frm_;
}

// Shown, active, and FormShow has run.
TfrmTemplate& TestWorksheetWindow::CreateShown()
{
    TfrmTemplate& frm = Create();
    frm.show();
    frm.activateWindow();
    // A window that never becomes active only produces a warning. The test goes on, and its focus
    // checks then report the failure.
    if (!QTest::qWaitForWindowActive(&frm))
        qWarning("worksheet not active");
    // Processing pending events lets the work queued by show and activation finish before the
    // caller inspects focus or selection.
    QCoreApplication::processEvents();
    return frm;
}

// ---- Layout ----------------------------------------------------------------

void TestWorksheetWindow::layout_data()
{
    // Each row is named after a control's object name, which layout looks up. For entry k, the
    // label sits at y 44 + 32(k-1) and the entry 4 pixels higher: Label1 at 44 and txtInput1 at
    // 40, Label8 at 268 and txtinput8 at 264.
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("bold");
    QTest::newRow("DescripFld") << "frmTemplate" << QRect(12, 7, 768, 94) << false;
    QTest::newRow("Panel3") << "frmTemplate" << QRect(12, 106, 768, 33) << false;
    QTest::newRow("lblComments") << "Panel3" << QRect(6, 8, 34, 16) << true;
    QTest::newRow("memoComments") << "frmTemplate" << QRect(112, 110, 666, 25) << false;
    QTest::newRow("Panel1") << "frmTemplate" << QRect(12, 143, 768, 346) << false;
    // The eighth name is spelled txtinput8, matching the control's object name; findChild would
    // not find it under another spelling.
    const char* const entryNames[8] = {"txtInput1", "txtInput2", "txtInput3", "txtInput4",
                                       "txtInput5", "txtInput6", "txtInput7", "txtinput8"};
    for (int k = 1; k <= 8; ++k) {
        const QByteArray label = "Label" + QByteArray::number(k);
        QTest::newRow(label.constData()) << "Panel1" << QRect(192, 44 + 32 * (k - 1), 441, 16) << false;
        QTest::newRow(entryNames[k - 1]) << "Panel1" << QRect(640, 40 + 32 * (k - 1), 56, 24) << true;
    }
    QTest::newRow("pan1") << "frmTemplate" << QRect(12, 500, 768, 49) << false;
    QTest::newRow("cmdCompute") << "frmTemplate" << QRect(28, 506, 165, 37) << true;
    QTest::newRow("btnclearData") << "frmTemplate" << QRect(220, 506, 161, 37) << true;
    QTest::newRow("ExitBtn") << "frmTemplate" << QRect(603, 506, 161, 37) << true;
}

void TestWorksheetWindow::layout()
{
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(bool, bold);
    TfrmTemplate& frm = Create();
    // findChild searches recursively, so controls inside Panel1 and Panel3 are found too. The
    // parent check then pins which container each one sits in.
    auto* control = frm.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    if (control == frm.lblComments) {
        // The caption stays whole: the label may grow to the right only.
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->height(), geometry.height());
        QVERIFY(control->width() >= geometry.width());
        // The width must also reach the label's size hint, so a caption wider than the laid-out 34
        // pixels is still shown in full.
        QVERIFY(control->width() >= control->sizeHint().width());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // Every control must carry an accessible name and be left visible by creation.
    QVERIFY(!control->accessibleName().isEmpty());
    QVERIFY(!control->isHidden());
    // The note field is skipped here because it uses its own fixed-pitch font, which
    // windowFrameAndCaptions checks.
    if (control != frm.memoComments) {
        QCOMPARE(control->font().pixelSize(), 13);
        QCOMPARE(control->font().bold(), bold);
        // QFontInfo reports the font actually resolved, so this fails when the requested family is
        // missing and a substitute is used.
        QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("Liberation Sans"));
    }
}

void TestWorksheetWindow::windowFrameAndCaptions()
{
    TfrmTemplate& frm = Create();
    QCOMPARE(frm.windowTitle(), QStringLiteral("NALF_it.EXE: Vorpel"));
    // Equal minimum and maximum sizes fix the window at 792 by 573. With no maximize hint, it
    // cannot be enlarged.
    QCOMPARE(frm.minimumSize(), QSize(792, 573));
    QCOMPARE(frm.maximumSize(), QSize(792, 573));
    const Qt::WindowFlags flags = frm.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    QCOMPARE(frm.memoComments->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(frm.memoComments->font().pixelSize(), 12);
    QCOMPARE(frm.memoComments->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(frm.DescripFld->isReadOnly());
    // The description is read only and outside the Tab chain, which is why tabOrder never lands on
    // it.
    QCOMPARE(frm.DescripFld->focusPolicy() & Qt::TabFocus, 0);

    const QStringList captions = {
        QStringLiteral("Media del campione di controllo al Test X:"),
        QStringLiteral("Deviazione standard del campione di controllo al Test X:"),
        QStringLiteral("Media del campione di controllo al Test Y:"),
        QStringLiteral("Deviazione standard del campione di controllo al Test Y:"),
        QStringLiteral("Correlazione tra il test X ed il test Y nel campione di controllo:"),
        QStringLiteral("Numerosità del campione di controllo:"),
        QStringLiteral("Punteggio del soggetto al test X:"),
        QStringLiteral("Punteggio del soggetto al test Y:"),
    };
    const auto labels = frm.Labels();
    const auto entries = frm.Entries();
    // Labels and Entries return the controls in entry order, so index i pairs caption i with entry
    // i. With no data file, every entry starts empty.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(labels[i]->text(), captions[i]);
        QVERIFY(entries[i]->text().isEmpty());
    }
    QCOMPARE(frm.lblComments->text(), QStringLiteral("Note:"));
    QCOMPARE(frm.cmdCompute->text(), QStringLiteral("Calcola"));
    // The trailing space is part of the expected caption.
    QCOMPARE(frm.btnclearData->text(), QStringLiteral("Cancella Dati "));
    QCOMPARE(frm.ExitBtn->text(), QStringLiteral("Esci"));
    // The settings read 8 and 6 right after creation; clearCommand checks the same values after a
    // clear.
    QCOMPARE(WorksheetSettings.VisibleEntryCount, 8);
    QCOMPARE(WorksheetSettings.RestoredEntryCount, 6);
    // An empty log means creation raised no error box and no beep.
    QVERIFY(ui_->log.empty());
}

// Each entry shows the widest six characters that can be typed, and every
// label and button its whole caption, at the layout's sizes.
void TestWorksheetWindow::textsFitAtFullSize()
{
    TfrmTemplate& frm = Create();
    frm.show();
    // Waiting for exposure gives the controls their real sizes and fonts before the fit checks
    // measure them.
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    for (QLineEdit* entry : frm.Entries()) {
        // The three samples cover a run of wide digits, a leading minus, and nines, all at the
        // six-character limit that the length rule allows.
        for (const QString& text : {QStringLiteral("888888"), QStringLiteral("-88888"), QStringLiteral("999999")})
            QVERIFY2(controlfit::TextFits(*entry, text), qPrintable(entry->objectName() + ": " + text));
    }
    for (QLabel* label : frm.Labels())
        QVERIFY2(controlfit::CaptionFits(*label), qPrintable(label->text()));
    QVERIFY(controlfit::CaptionFits(*frm.lblComments));
    for (QPushButton* button : {frm.cmdCompute, frm.btnclearData, frm.ExitBtn}) {
        QCOMPARE(button->font().pixelSize(), 13);
        QVERIFY2(controlfit::CaptionFits(*button), qPrintable(button->text()));
    }
}

void TestWorksheetWindow::description()
{
    TfrmTemplate& frm = Create();
    const QString text = frm.DescripFld->toPlainText();
    // Long enough to need its scroll bar.
    QVERIFY(text.toUcs4().size() > 550);
    // Exactly one leading space: the text starts with a space but not with two.
    QVERIFY(text.startsWith(QLatin1Char(' ')) && !text.startsWith(QLatin1String("  ")));
    QVERIFY(!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')));
    // With no line breaks, the document is a single block and wraps only by width.
    QCOMPARE(frm.DescripFld->document()->blockCount(), 1);
    // Every character fits the 8-bit code page ('?' marks one that does not).
    QVERIFY(!text.contains(QLatin1Char('?')));
    // Since the text itself holds no '?', any '?' after conversion to Windows-1252 must come from
    // a character the code page cannot represent.
    QVERIFY(!QString::fromStdString(text::Utf8ToCp1252(text.toStdString())).contains(QLatin1Char('?')));
    // The first sentence reads complete, with no placeholder left to fill;
    // then the paragraph's content in its order.
    QVERIFY2(!text.contains(QLatin1Char('[')) && !text.contains(QLatin1Char(']')), qPrintable(text));
    const QStringList inOrder = {" Questo programma accompagna due articoli pubblicati sul",
                                 "campione di controllo. Il programma applica", "discrepanza",
                                 "percentuale", "\"Cancella Dati\"", "Dipartimento di Psicologia"};
    // Each search starts after the previous match, so the parts must appear in this order without
    // overlapping. For example, a part found at 100 with length 11 sets from to 111.
    qsizetype from = 0;
    for (const QString& part : inOrder) {
        const qsizetype at = text.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(part));
        from = at + part.size();
    }
}

void TestWorksheetWindow::descriptionScrollBar_data()
{
    // The scroll bar policy follows the text length: up to 550 characters it is always off, from
    // 551 always on, and an empty text counts as short.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("scrollBar");
    QTest::newRow("550 characters") << 550 << false;
    QTest::newRow("551 characters") << 551 << true;
    QTest::newRow("empty") << 0 << false;
}

void TestWorksheetWindow::descriptionScrollBar()
{
    QFETCH(int, length);
    QFETCH(bool, scrollBar);
    TfrmTemplate& frm = Create();
    // The real description is longer than 550 characters, so the policy starts always on;
    // setPlainText must then re-evaluate it.
    QCOMPARE(frm.DescripFld->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    frm.DescripFld->setPlainText(QString(length, QLatin1Char('x')));
    QCOMPARE(frm.DescripFld->verticalScrollBarPolicy(),
             scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TestWorksheetWindow::centredOnFirstShowOnly()
{
    TfrmTemplate& frm = CreateShown();
    // The window must lie inside the available screen area, with its centre within one pixel of
    // that area's centre, which allows for rounding when an odd difference is halved.
    const QRect desktop = frm.screen()->availableGeometry();
    QVERIFY(desktop.contains(frm.geometry()));
    QVERIFY(qAbs(frm.geometry().center().x() - desktop.center().x()) <= 1);
    QVERIFY(qAbs(frm.geometry().center().y() - desktop.center().y()) <= 1);
    // After a move, hiding and showing again must keep the moved position, so only the first show
    // centres the window.
    frm.move(frm.pos() + QPoint(1, -5));
    const QPoint moved = frm.pos();
    frm.hide();
    frm.show();
    QCoreApplication::processEvents();
    QCOMPARE(frm.pos(), moved);
}

// ---- Entries ---------------------------------------------------------------

void TestWorksheetWindow::keyFilter_data()
{
    // Each row starts from "12" in one entry. Digits, minus and point insert at the cursor; for
    // example, minus at 0 gives "-12" and point at 1 gives "1.2". Every other typed character
    // leaves "12" and is reported as refused.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");     // what the platform attaches
    QTest::addColumn<int>("cursor");       // -1: whole text selected
    QTest::addColumn<QString>("expected"); // entry text afterwards, from "12"
    QTest::addColumn<bool>("refused");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << 2 << "125" << false;
    QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7" << 2 << "127" << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << "-" << 0 << "-12" << false;
    QTest::newRow("point") << int(Qt::Key_Period) << none << "." << 1 << "1.2" << false;
    // Backspace at cursor 2 removes the '2', leaving "1".
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << 2 << "1" << false;
    QTest::newRow("digit replaces selection") << int(Qt::Key_9) << none << "9" << -1 << "9" << false;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << 2 << "12" << true;
    QTest::newRow("capital letter") << int(Qt::Key_E) << int(Qt::ShiftModifier) << "E" << 2 << "12" << true;
    QTest::newRow("comma") << int(Qt::Key_Comma) << none << "," << 1 << "12" << true;
    QTest::newRow("space") << int(Qt::Key_Space) << none << " " << 2 << "12" << true;
    QTest::newRow("plus") << int(Qt::Key_Plus) << none << "+" << 0 << "12" << true;
    QTest::newRow("accented letter") << int(Qt::Key_Egrave) << none << "è" << 2 << "12" << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << 2 << "12" << true;
    QTest::newRow("alt+letter") << int(Qt::Key_F) << int(Qt::AltModifier) << "f" << 2 << "12" << true;
    // Windows reports AltGr as Control+Alt; AltGr+è types "[" on an Italian keyboard.
    QTest::newRow("altgr sign") << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier | Qt::AltModifier)
                                << "[" << 2 << "12" << true;
    // Clipboard shortcuts arrive as control codes under X11 and as plain
    // letters from QTest; either way nothing is copied, pasted or cut.
    QTest::newRow("ctrl+c code") << int(Qt::Key_C) << ctrl << "\x03" << -1 << "12" << true;
    QTest::newRow("ctrl+c letter") << int(Qt::Key_C) << ctrl << "c" << -1 << "12" << true;
    QTest::newRow("ctrl+v code") << int(Qt::Key_V) << ctrl << "\x16" << 2 << "12" << true;
    QTest::newRow("ctrl+v letter") << int(Qt::Key_V) << ctrl << "v" << 2 << "12" << true;
    QTest::newRow("ctrl+shift+v") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << "\x16" << 2 << "12" << true;
    QTest::newRow("ctrl+x code") << int(Qt::Key_X) << ctrl << "\x18" << -1 << "12" << true;
    QTest::newRow("ctrl+x letter") << int(Qt::Key_X) << ctrl << "x" << -1 << "12" << true;
    QTest::newRow("ctrl+z") << int(Qt::Key_Z) << ctrl << "\x1a" << 2 << "12" << true;
    // Keys that type no character pass untouched.
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << "\x7f" << 0 << "2" << false;
    QTest::newRow("left") << int(Qt::Key_Left) << none << "" << 2 << "12" << false;
    QTest::newRow("home") << int(Qt::Key_Home) << none << "" << 2 << "12" << false;
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << 2 << "12" << false;
    QTest::newRow("f5") << int(Qt::Key_F5) << none << "" << 2 << "12" << false;
    // ...except the paste key, which would bypass the filter.
    QTest::newRow("shift+insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << 2 << "12" << false;
}

void TestWorksheetWindow::keyFilter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, expected);
    QFETCH(bool, refused);

    TfrmTemplate& frm = CreateShown();
    // With "999" on the clipboard, any paste would change the text, and the final check shows
    // whether a copy or cut replaced it.
    QApplication::clipboard()->setText(QStringLiteral("999"));
    // The eight entries share the routine; spread the rows over them.
    std::size_t index = 0;
    // Summing the tag's bytes gives each row a fixed entry from 0 to 7, so runs are repeatable
    // while all eight entries get used.
    for (const char* c = QTest::currentDataTag(); *c; ++c)
        index += static_cast<unsigned char>(*c);
    QLineEdit* entry = frm.Entries()[index % 8];
    entry->setFocus();
    entry->setText(QStringLiteral("12"));
    if (cursor < 0)
        entry->selectAll();
    else
        entry->setCursorPosition(cursor);
    // Setting up the entry could itself be recorded, so the log is cleared just before the key
    // under test.
    ui_->Clear();

    // sendKeyEvent with an explicit text delivers the character the platform would attach,
    // including control codes such as "\x03", instead of one derived from the key.
    QTest::sendKeyEvent(QTest::Click, entry, static_cast<Qt::Key>(key), text,
                        static_cast<Qt::KeyboardModifiers>(modifiers));

    QCOMPARE(entry->text(), expected);
    // A refused key must produce exactly a beep followed by the input warning; an accepted key
    // must produce nothing.
    QCOMPARE(ui_->log, refused ? (Log{BeepEvent, InputWarning}) : Log{});
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("999"));
}

// Control+letter in an entry is a refused character, even where a shortcut
// of the window would otherwise take the key.
void TestWorksheetWindow::controlLetterBeatsShortcuts()
{
    TfrmTemplate& frm = CreateShown();
    int fired = 0;
    // The shortcut belongs to the window, so with its default context Ctrl+B fires it while any
    // child has focus, unless the focused control claims the key first.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &frm);
    connect(shortcut, &QShortcut::activated, this, [&fired] { ++fired; });
    frm.txtInput4->setFocus();
    frm.txtInput4->setText(QStringLiteral("12"));
    ui_->Clear();
    QTest::keyClick(frm.txtInput4, Qt::Key_B, Qt::ControlModifier);
    // The entry took the key first: the shortcut did not fire, the text stayed, and the refusal
    // was reported.
    QCOMPARE(fired, 0);
    QCOMPARE(frm.txtInput4->text(), QStringLiteral("12"));
    QCOMPARE(ui_->log, (Log{BeepEvent, InputWarning}));
    // Elsewhere in the window the shortcut works.
    frm.ExitBtn->setFocus();
    // The button does not claim Ctrl+B, so the same key reaches the shortcut.
    QTest::keyClick(frm.ExitBtn, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(fired, 1);
}

void TestWorksheetWindow::lengthRuleOnTyping()
{
    TfrmTemplate& frm = CreateShown();
    QLineEdit* entry = frm.txtInput3;
    entry->setFocus();
    // keyClicks sends a press and a release for each of the seven characters; the rule acts when
    // the seventh is released.
    QTest::keyClicks(entry, QStringLiteral("-12.345"));
    // The seventh character is dropped and the remaining six are selected, so the next key
    // replaces them.
    QCOMPARE(entry->text(), QStringLiteral("-12.34"));
    QCOMPARE(entry->selectedText(), QStringLiteral("-12.34"));
    QCOMPARE(ui_->log, (Log{BeepEvent, LengthWarning}));
    // The next character replaces the selected text.
    QTest::keyClick(entry, Qt::Key_8);
    QCOMPARE(entry->text(), QStringLiteral("8"));
    // The replacing key stays within the limit, so the log keeps only the first beep and warning.
    QCOMPARE(ui_->log.size(), 2u);
}

// A held key: X11 repeats press and release; only the last release counts.
void TestWorksheetWindow::lengthRuleIgnoresAutoRepeat()
{
    TfrmTemplate& frm = CreateShown();
    QLineEdit* entry = frm.txtinput8;
    entry->setFocus();
    // Builds each event with its auto-repeat flag and delivers it straight to the entry.
    auto send = [entry](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"), autoRepeat);
        QApplication::sendEvent(entry, &event);
    };
    send(QEvent::KeyPress, false);
    // One real press, then nine repeated release and press pairs, type ten 4s. Repeated releases
    // do not trigger the length rule, so nothing is logged yet.
    for (int i = 0; i < 9; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    QCOMPARE(entry->text(), QStringLiteral("4444444444"));
    QVERIFY(ui_->log.empty());
    // This release is not a repeat, so the rule cuts the ten characters to six and reports once.
    send(QEvent::KeyRelease, false);
    QCOMPARE(entry->text(), QStringLiteral("444444"));
    QCOMPARE(ui_->log, (Log{BeepEvent, LengthWarning}));
}

// The release of Tab lands in the entry that has just received the focus.
void TestWorksheetWindow::lengthRuleOnTabIntoLongText()
{
    TfrmTemplate& frm = CreateShown();
    // Set without keys, the text is seven characters long and has not yet been checked by the
    // rule.
    frm.txtInput7->setText(QStringLiteral("-0.0005"));
    frm.txtInput6->setFocus();
    // The press moves the focus, but the text is untouched until the release.
    QTest::keyPress(frm.txtInput6, Qt::Key_Tab);
    QCOMPARE(frm.focusWidget(), frm.txtInput7);
    QCOMPARE(frm.txtInput7->text(), QStringLiteral("-0.0005"));
    // The release reaches txtInput7, now focused, which cuts "-0.0005" to its first six characters
    // and selects them.
    QTest::keyRelease(frm.focusWidget(), Qt::Key_Tab);
    QCOMPARE(frm.txtInput7->text(), QStringLiteral("-0.000"));
    QCOMPARE(frm.txtInput7->selectedText(), QStringLiteral("-0.000"));
    QCOMPARE(ui_->log, (Log{BeepEvent, LengthWarning}));
}

// ---- Focus -----------------------------------------------------------------

void TestWorksheetWindow::focusOnShow_data()
{
    QTest::addColumn<QByteArray>("dataFile");
    QTest::addColumn<int>("focused");  // entry number
    QTest::newRow("no data file") << QByteArray() << 1;
    QTest::newRow("data file") << QByteArray("100 15 50 10 0.6 20 70 55 ") << 7;
}

void TestWorksheetWindow::focusOnShow()
{
    QFETCH(QByteArray, dataFile);
    QFETCH(int, focused);
    if (!dataFile.isEmpty())
        folder_.WriteDataFile(dataFile);
    TfrmTemplate& frm = CreateShown();
    QLineEdit* expected = frm.Entries()[static_cast<std::size_t>(focused - 1)];
    QCOMPARE(frm.focusWidget(), expected);
    QCOMPARE(QApplication::focusWidget(), expected);
    // Either way, the focused entry is empty when the window first shows.
    QVERIFY(expected->text().isEmpty());  // entry 1 empty, or the patient's entry

    // Back from the results window: the rule runs again, and selects what
    // the patient's entry holds, wherever the focus was left.
    frm.txtInput7->setText(QStringLiteral("70"));
    frm.btnclearData->setFocus();
    if (focused == 7)
        frm.txtInput7->setFocus();  // already the focused entry: still selected again
    // Clearing the selection before hiding ensures that any selection seen after showing again
    // comes from the show handling.
    frm.txtInput7->deselect();
    frm.hide();
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCoreApplication::processEvents();
    // After the second show, the focus returns to the same entry and its whole text is selected.
    // For entry 1 the text is empty, so an empty selection matches.
    QCOMPARE(frm.focusWidget(), expected);
    QCOMPARE(expected->selectedText(), expected->text());
    QVERIFY(ui_->log.empty());
}

void TestWorksheetWindow::tabSelectsMouseDoesNot()
{
    TfrmTemplate& frm = CreateShown();
    // Entries 2 and 3 get text so that a selection can be seen.
    frm.txtInput2->setText(QStringLiteral("15"));
    frm.txtInput3->setText(QStringLiteral("50"));
    frm.txtInput1->setFocus();
    QTest::keyClick(frm.txtInput1, Qt::Key_Tab);
    QCOMPARE(frm.focusWidget(), frm.txtInput2);
    // Tabbing into an entry selects its whole text.
    QCOMPARE(frm.txtInput2->selectedText(), QStringLiteral("15"));
    QTest::keyClick(frm.txtInput2, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(frm.focusWidget(), frm.txtInput1);
    // A mouse click gives focus without selecting anything; the point lies inside the 56 by 24
    // entry.
    QTest::mouseClick(frm.txtInput3, Qt::LeftButton, {}, QPoint(40, 12));
    QCOMPARE(frm.focusWidget(), frm.txtInput3);
    QCOMPARE(frm.txtInput3->selectedText(), QString());
    QVERIFY(ui_->log.empty());
}

void TestWorksheetWindow::tabOrder()
{
    TfrmTemplate& frm = CreateShown();
    // Twelve Tab presses from txtInput1 visit entries 2 to 8, the note and the three buttons, then
    // come back to entry 1. Panels, labels and the description are skipped.
    const QList<QWidget*> expected = {frm.txtInput2, frm.txtInput3, frm.txtInput4, frm.txtInput5,
                                      frm.txtInput6, frm.txtInput7, frm.txtinput8, frm.memoComments,
                                      frm.cmdCompute, frm.btnclearData, frm.ExitBtn, frm.txtInput1};
    QCOMPARE(frm.focusWidget(), frm.txtInput1);
    for (QWidget* next : expected) {
        // Each Tab goes to whichever control holds the focus, so the chain is followed step by
        // step.
        QTest::keyClick(frm.focusWidget(), Qt::Key_Tab);
        QCOMPARE(frm.focusWidget(), next);
    }
    QVERIFY(ui_->log.empty());
}

// ---- Note ------------------------------------------------------------------

void TestWorksheetWindow::noteLines_data()
{
    // A final break adds no empty line, so "abc\n" gives one line "abc". "abc\n\n" gives "abc" and
    // an empty line, and "\n" alone gives a single empty line.
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "Paziente 7" << QStringList{"Paziente 7"};
    QTest::newRow("ending with a break") << "abc\n" << QStringList{"abc"};
    QTest::newRow("empty line inside") << "abc\n\ndef" << QStringList{"abc", "", "def"};
    QTest::newRow("two breaks at the end") << "abc\n\n" << QStringList{"abc", ""};
    QTest::newRow("only a break") << "\n" << QStringList{""};
}

void TestWorksheetWindow::noteLines()
{
    QFETCH(QString, note);
    QFETCH(QStringList, lines);
    TfrmTemplate& frm = CreateShown();
    frm.memoComments->setPlainText(note);
    QCOMPARE(ToStringList(frm.NoteLines()), lines);
}

// The report takes the displayed lines while the worksheet is hidden, and
// before it was ever shown.
void TestWorksheetWindow::noteWrapsWhileHidden()
{
    TfrmTemplate& frm = Create();
    const QString note = Words(120);  // wider than the field, less than two widths
    frm.memoComments->setPlainText(note);
    const QStringList hidden = ToStringList(frm.NoteLines());
    QCOMPARE(hidden.size(), 2);
    // Joining the two lines gives back the whole note, so wrapping drops no character, and the
    // space at the break stays on one side of it.
    QCOMPARE(hidden.join(QString()), note);
    QVERIFY(hidden[0].endsWith(QLatin1Char(' ')) || hidden[1].startsWith(QLatin1Char(' ')));
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // Showing the window must not change the lines, so the hidden measurement already matches the
    // visible field.
    QCOMPARE(ToStringList(frm.NoteLines()), hidden);
}

void TestWorksheetWindow::noteHeight()
{
    TfrmTemplate& frm = CreateShown();
    QPlainTextEdit* note = frm.memoComments;
    // The field's top edge must stay put when it grows.
    const int top = note->y();

    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Paziente 7"));
    // One typed line keeps the collapsed height of 25.
    QCOMPARE(note->height(), 25);
    // Enter grows the field even while it shows a single line.
    QTest::keyClick(note, Qt::Key_Return);
    QCOMPARE(frm.NoteLines().size(), 1u);
    // Enter grows the field to 70 on the key's release, though NoteLines still reports one line,
    // since a final break adds none.
    QCOMPARE(note->height(), 70);
    QCOMPARE(note->y(), top);
    // Its lower part lies over Panel1 and still takes the mouse.
    QWidget* under = frm.childAt(note->x() + 100, note->y() + 60);
    QVERIFY(under == note || note->isAncestorOf(under));
    QTest::keyClick(note, Qt::Key_Backspace);
    QCOMPARE(note->height(), 70);  // the key-up rule only grows

    frm.txtInput1->setFocus();
    // Moving the focus to another control shrinks the field back to 25.
    QCOMPARE(note->height(), 25);
    note->setFocus();
    // Focusing it again with one line keeps the collapsed height.
    QCOMPARE(note->height(), 25);  // one line
    frm.txtInput1->setFocus();

    // Two lines made by wrapping count as two.
    note->setPlainText(Words(120));
    // Setting the text directly wraps it, and NoteLines counts the wrapped rows.
    QCOMPARE(frm.NoteLines().size(), 2u);
    // A key's release goes to the control that has the focus by then.
    auto tab = [&frm](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Press and release each go to the current focus widget, so the release reaches the
        // control the press moved to, as with a real keyboard.
        QTest::keyPress(frm.focusWidget(), key, modifiers);
        QTest::keyRelease(frm.focusWidget(), key, modifiers);
    };
    frm.cmdCompute->setFocus();
    tab(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(frm.focusWidget(), note);
    // The release of Shift+Tab arrives in the note, which holds two lines, so it grows to 70.
    QCOMPARE(note->height(), 70);
    tab(Qt::Key_Tab, Qt::NoModifier);
    QCOMPARE(frm.focusWidget(), frm.cmdCompute);
    // Tabbing out to cmdCompute shrinks the field back to 25.
    QCOMPARE(note->height(), 25);

    // Typing past the field's width grows it on the key's release.
    note->clear();
    note->setFocus();
    QCOMPARE(note->height(), 25);
    // Words(100) typed key by key wraps into two lines, and the release of the wrapping key grows
    // the field.
    QTest::keyClicks(note, Words(100));
    QCOMPARE(frm.NoteLines().size(), 2u);
    QCOMPARE(note->height(), 70);
    // A dialog taking the window's activation is no change of control.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // A focus-out with ActiveWindowFocusReason means another window took activation, so the field
    // keeps its grown height.
    QApplication::sendEvent(note, &deactivated);
    QCOMPARE(note->height(), 70);
    QVERIFY(ui_->log.empty());
}

void TestWorksheetWindow::noteLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");   // -1: at the end
    QTest::addColumn<QString>("typed");  // typed key by key
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    // The note holds at most 250 characters, by typing or pasting. For example, a 16-character
    // paste into Words(240) keeps only its first 10, giving 250.
    const QString full = Words(250);
    QTest::newRow("typing past the limit") << "" << -1 << Words(260) << "" << full;
    QTest::newRow("pasting past the limit") << "" << -1 << "" << Words(300) << full;
    QTest::newRow("paste cut to the room left") << Words(240) << -1 << "" << "0123456789ABCDEF"
                                                << Words(240) + "0123456789";
    QTest::newRow("typing into a full note") << full << 0 << "x" << "" << full;
    // A line break is CR LF in the stored text: two of the 250.
    QTest::newRow("line break needs two") << Words(249) << -1 << "\r" << "" << Words(249);
    // Words(248) plus CR LF is exactly 250, so the break is kept; after Words(249) it would make
    // 251 and is refused.
    QTest::newRow("line break fits") << Words(248) << -1 << "\r" << "" << Words(248) + "\n";
    // One more character after Words(249) reaches exactly 250 and is kept.
    QTest::newRow("exactly 250") << Words(249) << -1 << "x" << "" << Words(249) + "x";
}

void TestWorksheetWindow::noteLimit()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    TfrmTemplate& frm = CreateShown();
    QPlainTextEdit* note = frm.memoComments;
    note->setPlainText(before);
    note->setFocus();
    QTextCursor position = note->textCursor();
    // A cursor of -1 puts the caret after the existing text. The full-note row uses 0 to show that
    // inserting at the start is refused too.
    position.setPosition(cursor < 0 ? static_cast<int>(before.size()) : cursor);
    note->setTextCursor(position);
    // Each character is typed separately so the limit is checked key by key; a '\r' in the data
    // stands for the Return key.
    for (const QChar c : typed) {
        if (c == QLatin1Char('\r'))
            QTest::keyClick(note, Qt::Key_Return);
        else
            QTest::keyClicks(note, QString(c));
    }
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        // Ctrl+V pastes through the field's own key handling, which applies the limit to the
        // pasted text.
        QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(note->toPlainText(), after);
}

// ---- Clear -----------------------------------------------------------------

void TestWorksheetWindow::noteRefusesCharactersOutsideCp1252_data()
{
    AddWindows1252FieldRows();
    // Refused characters do not count towards the limit: 249 kept, one more fits.
    QTest::newRow("pasted at the limit") << Words(248) << QString::fromUtf8("中ab") << Words(248) + "ab" << 1;
}

// The note goes into the results, which are saved in Windows-1252.
void TestWorksheetWindow::noteRefusesCharactersOutsideCp1252()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(int, beeps);
    TfrmTemplate& frm = CreateShown();
    TypeThenPaste(frm.memoComments, typed, pasted);
    QCOMPARE(frm.memoComments->toPlainText(), kept);
    // The log must hold exactly as many beeps as the row gives and nothing else, so a refusal in
    // the note beeps without a warning message.
    QCOMPARE(ui_->log, Log(static_cast<std::size_t>(beeps), BeepEvent));
}

void TestWorksheetWindow::clearCommand_data()
{
    // Clearing must behave the same whether or not a data file exists.
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("with data file") << true;
    QTest::newRow("without data file") << false;
}

void TestWorksheetWindow::clearCommand()
{
    QFETCH(bool, fileExists);
    if (fileExists)
        folder_.WriteDataFile("100 15 50 10 0.6 20 70 55 ");
    TfrmTemplate& frm = CreateShown();
    const auto entries = frm.Entries();
    // Every entry and the note are filled, and the focus is put on ExitBtn, so the clear must
    // visibly empty everything and move the focus.
    for (QLineEdit* entry : entries)
        entry->setText(QStringLiteral("7"));
    frm.memoComments->setPlainText(QStringLiteral("Paziente 7\nseconda riga"));
    frm.ExitBtn->setFocus();
    ui_->Clear();

    QTest::mouseClick(frm.btnclearData, Qt::LeftButton);

    for (QLineEdit* entry : entries)
        QVERIFY(entry->text().isEmpty());
    QVERIFY(frm.memoComments->toPlainText().isEmpty());
    // Clearing deletes the data file; when there is none, the command neither fails nor reports
    // anything.
    QVERIFY(!QFile::exists(folder_.DataFile()));
    // The focus returns to the first entry.
    QCOMPARE(frm.focusWidget(), frm.txtInput1);
    QVERIFY(ui_->log.empty());
    QCOMPARE(WorksheetSettings.VisibleEntryCount, 8);
    QCOMPARE(WorksheetSettings.RestoredEntryCount, 6);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot. The moc include
// supplies the meta-object code for a QObject class defined in a .cpp file.
QTEST_MAIN(TestWorksheetWindow)
#include "tst_worksheet_window.moc"
