#include "worksheet/worksheet_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "dialogs/entry_dialogs.h"
#include "dialogs/entry_key_dialogs.h"
#include "dialogs/exit_confirmation.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform_qt/qt_text_filter.h"
#include "platform_qt/qt_window_placement.h"
#include "ui/user_interface.h"
#include "rules/data_file.h"
#include "rules/description.h"
#include "rules/entry_captions.h"
#include "rules/entry_keys.h"
#include "rules/entry_rules.h"
#include "rules/program_strings.h"
#include "stats/discrepancy.h"
#include "text/code_page.h"
#include "worksheet/worksheet_settings.h"

namespace {

// The note's limit, counted as the stored text counts it: a line break is CR LF.
constexpr int NoteMaxLength = 250;
// Above this many characters the description needs its vertical scroll bar.
constexpr int DescriptionScrollThreshold = 550;

using KeyPressHandler = void (TfrmTemplate::*)(unsigned char&);
using KeyUpHandler = void (TfrmTemplate::*)();

constexpr std::array<KeyPressHandler, 8> KeyPressHandlers = {
    &TfrmTemplate::txtInput1KeyPress, &TfrmTemplate::txtInput2KeyPress,
    &TfrmTemplate::txtInput3KeyPress, &TfrmTemplate::txtInput4KeyPress,
    &TfrmTemplate::txtInput5KeyPress, &TfrmTemplate::txtInput6KeyPress,
    &TfrmTemplate::txtInput7KeyPress, &TfrmTemplate::txtinput8KeyPress,
};
constexpr std::array<KeyUpHandler, 8> KeyUpHandlers = {
    &TfrmTemplate::txtInput1KeyUp, &TfrmTemplate::txtInput2KeyUp,
    &TfrmTemplate::txtInput3KeyUp, &TfrmTemplate::txtInput4KeyUp,
    &TfrmTemplate::txtInput5KeyUp, &TfrmTemplate::txtInput6KeyUp,
    &TfrmTemplate::txtInput7KeyUp, &TfrmTemplate::txtinput8KeyUp,
};

// The 8-bit codes of the characters a key press types, in the form a Windows
// edit field receives them: Backspace 8, Tab 9, Enter 13, Escape 27, and
// Control with a letter the control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24),
// whatever text the platform attached. Empty for keys that type nothing
// (arrows, Delete, Home, function keys, modifiers alone).
std::string TypedCodes(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace: return std::string(1, '\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::string(1, '\t');
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, '\r');
    case Qt::Key_Escape: return std::string(1, '\x1b');
    case Qt::Key_Delete: return {};
    default: break;
    }
    if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return std::string(1, static_cast<char>(key.key() - Qt::Key_A + 1));
    if ((key.modifiers() & Qt::ControlModifier) && !(key.modifiers() & Qt::AltModifier))
        return {};  // Control with a digit or a sign types nothing
    // Windows reports AltGr as Control+Alt: what it types goes through the
    // filter like any other character.
    // Anything outside Windows-1252 becomes '?', which the filter refuses too.
    return text::Utf8ToCp1252(key.text().toStdString());
}

} // namespace

TfrmTemplate::TfrmTemplate(std::function<std::string()> dataFilePath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      dataFilePath_(std::move(dataFilePath))
{
    BuildControls();
}

std::array<QLineEdit*, 8> TfrmTemplate::Entries() const
{
    return {txtInput1, txtInput2, txtInput3, txtInput4, txtInput5, txtInput6, txtInput7, txtinput8};
}

std::array<QLabel*, 8> TfrmTemplate::Labels() const
{
    return {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8};
}

void TfrmTemplate::FormCreate()
{
    memoComments->clear();
    for (QLineEdit* entry : Entries())
        entry->clear();
    setWindowTitle(QString::fromStdString(ProgramTitle));
    DescripFld->setPlainText(QString::fromUtf8(WorksheetDescription().data(),
                                               static_cast<qsizetype>(WorksheetDescription().size())));
    const auto labels = Labels();
    for (int i = 0; i < 8; ++i)
        labels[i]->setText(QString::fromUtf8(EntryCaptions[static_cast<std::size_t>(i)]));
    WorksheetSettings.VisibleEntryCount = 8;
    WorksheetSettings.RestoredEntryCount = 6;
    LoadPreviousData();
}

void TfrmTemplate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;  // the desktop restoring the window, not the program showing it
    if (!placed_) {
        placed_ = true;
        platform::CentreOnScreen(this);
    }
    // The focus is placed once the window is really on the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                ui::RunReportingErrors([this] { FormShow(); });
        },
        Qt::QueuedConnection);
}

void TfrmTemplate::FormShow()
{
    if (txtInput1->text().isEmpty()) {
        FocusEntry(txtInput1);
        return;
    }
    raise();
    activateWindow();
    const int k = WorksheetSettings.RestoredEntryCount;
    if (k >= 1 && k <= 7) {
        const auto entries = Entries();
        QLineEdit* next = entries[static_cast<std::size_t>(k)];
        FocusEntry(next->isHidden() ? entries[static_cast<std::size_t>(k - 1)] : next);
    }
}

void TfrmTemplate::FocusEntry(QLineEdit* entry)
{
    // Selecting here as well covers a window that is not active yet, where
    // the entry gains the focus only when the window is activated.
    entry->setFocus(Qt::OtherFocusReason);
    entry->selectAll();
}

void TfrmTemplate::ApplyVisibilityRule()
{
    const int visible = WorksheetSettings.VisibleEntryCount;
    const auto entries = Entries();
    const auto labels = Labels();
    for (int k = 1; k <= 8; ++k) {
        const bool shown = k < 8 ? visible >= k : visible == 8;
        entries[static_cast<std::size_t>(k - 1)]->setVisible(shown);
        labels[static_cast<std::size_t>(k - 1)]->setVisible(shown);
    }
}

void TfrmTemplate::DescripFldChange()
{
    const bool longText = DescripFld->toPlainText().size() > DescriptionScrollThreshold;
    DescripFld->setVerticalScrollBarPolicy(longText ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- Entries ---------------------------------------------------------------

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memoComments)
        return FilterNoteEvent(event);
    const auto entries = Entries();
    for (int i = 0; i < 8; ++i)
        if (watched == entries[static_cast<std::size_t>(i)])
            return FilterEntryEvent(i, event);
    return QWidget::eventFilter(watched, event);
}

bool TfrmTemplate::FilterEntryEvent(int index, QEvent* event)
{
    auto* entry = Entries()[static_cast<std::size_t>(index)];
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claim Control+letter and the paste keys for the entry, so that no
        // shortcut acts on them; the key press below then decides.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool controlLetter = (key->modifiers() & Qt::ControlModifier)
                                   && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        if (controlLetter || key->matches(QKeySequence::Paste)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::string codes = TypedCodes(*key);
        if (codes.empty())
            return key->matches(QKeySequence::Paste);  // Shift+Insert would bypass the filter
        for (const char c : codes) {
            auto code = static_cast<unsigned char>(c);
            (this->*KeyPressHandlers[static_cast<std::size_t>(index)])(code);
            if (code == 0)
                return true;  // refused: the key does not reach the entry
        }
        return false;
    }
    case QEvent::KeyRelease: {
        // A held key repeats; only its final release counts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            (this->*KeyUpHandlers[static_cast<std::size_t>(index)])();
        return false;
    }
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            entry->selectAll();
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The middle button pastes the X11 selection.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}

void TfrmTemplate::txtInput1KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtInput2KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtInput3KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtInput4KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtInput5KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtInput6KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtInput7KeyPress(unsigned char& key) { key = FilterNumericKey(key); }
void TfrmTemplate::txtinput8KeyPress(unsigned char& key) { key = FilterNumericKey(key); }

void TfrmTemplate::txtInput1KeyUp() { EntryKeyUp(txtInput1); }
void TfrmTemplate::txtInput2KeyUp() { EntryKeyUp(txtInput2); }
void TfrmTemplate::txtInput3KeyUp() { EntryKeyUp(txtInput3); }
void TfrmTemplate::txtInput4KeyUp() { EntryKeyUp(txtInput4); }
void TfrmTemplate::txtInput5KeyUp() { EntryKeyUp(txtInput5); }
void TfrmTemplate::txtInput6KeyUp() { EntryKeyUp(txtInput6); }
void TfrmTemplate::txtInput7KeyUp() { EntryKeyUp(txtInput7); }
void TfrmTemplate::txtinput8KeyUp() { EntryKeyUp(txtinput8); }

void TfrmTemplate::EntryKeyUp(QLineEdit* entry)
{
    const std::string text = entry->text().toStdString();
    if (CharacterCount(text) <= MaxEntryLength)
        return;
    entry->setText(QString::fromStdString(TruncateEntry(text)));
    entry->selectAll();
}

// ---- Note ------------------------------------------------------------------

bool TfrmTemplate::FilterNoteEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
        memoCommentsKeyUp(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Only a change of the focused control counts, not the window
        // losing or regaining activation (a dialog, another program).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (event->type() == QEvent::FocusIn)
            memoCommentsEnter();
        else
            memoCommentsExit();
        break;
    }
    default:
        break;
    }
    return false;
}

void TfrmTemplate::memoCommentsKeyUp(int key)
{
    if (NoteLineCount() > 1 || key == Qt::Key_Return || key == Qt::Key_Enter)
        SetNoteHeight(NoteExpandedHeight);
}

void TfrmTemplate::memoCommentsEnter()
{
    if (NoteLineCount() > 1)
        SetNoteHeight(NoteExpandedHeight);
}

void TfrmTemplate::memoCommentsExit() { SetNoteHeight(NoteCollapsedHeight); }

void TfrmTemplate::SetNoteHeight(int height)
{
    memoComments->resize(memoComments->width(), height);
}

std::vector<std::string> TfrmTemplate::NoteLines()
{
    std::vector<std::string> lines;
    QTextDocument* document = memoComments->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block);  // lays the block out if it is not yet
        const QTextLayout* blockLayout = block.layout();
        const QString text = block.text();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
        }
    }
    // A note ending with a line break shows an empty last line, which does
    // not count; an empty note has no lines at all.
    if (!lines.empty() && document->lastBlock().text().isEmpty())
        lines.pop_back();
    return lines;
}

int TfrmTemplate::NoteLineCount() { return static_cast<int>(NoteLines().size()); }

// What reaches the note, typed, pasted or dropped: characters the results
// file cannot hold are refused with the beep, then the length limit applies.
void TfrmTemplate::memoCommentsChange(int position, int added)
{
    if (limitingNote_ || added <= 0)
        return;
    limitingNote_ = true;
    const int removed = platform::RemoveCharactersOutsideCp1252(memoComments->document(), position, added);
    limitingNote_ = false;
    if (removed > 0)
        ui::Beep();
    LimitNoteLength(position, added - removed);
}

void TfrmTemplate::LimitNoteLength(int position, int added)
{
    if (limitingNote_ || added <= 0)
        return;
    QTextDocument* document = memoComments->document();
    // characterCount() includes one separator per block, and one more at the end.
    auto length = [document] { return document->characterCount() - 1 + document->blockCount() - 1; };
    if (length() <= NoteMaxLength)
        return;
    limitingNote_ = true;
    // Drop the end of what was just inserted, so the note keeps its limit
    // whether the text was typed, pasted or dropped.
    int end = std::min(position + added, document->characterCount() - 1);
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    while (length() > NoteMaxLength && end > position) {
        cursor.setPosition(end - 1);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        --end;
    }
    cursor.endEditBlock();
    limitingNote_ = false;
}

// ---- Commands and the data file ---------------------------------------------

// "Calcola": each bad entry is reported by the routine that finds it; the
// first one gets the focus and ends the run before anything is written.
void TfrmTemplate::cmdComputeClick()
{
    const auto entries = Entries();
    const auto labels = Labels();
    WorksheetInputs inputs;
    for (int k = 1; k <= 8; ++k) {
        if (!EntryIsProcessed(k, WorksheetSettings.VisibleEntryCount))
            continue;
        const auto i = static_cast<std::size_t>(k - 1);
        if (!ReadEntryWithDialog(k, entries[i]->text().toStdString(),
                                 labels[i]->text().toStdString(), inputs)) {
            FocusEntry(entries[i]);
            return;
        }
    }

    SaveCurrentData();  // a failure here ends the run in the error box
    FocusEntry(txtInput1);
    ReportContent report;
    report.result = ComputeDiscrepancy(inputs);
    report.title = ProgramTitle;
    report.noteCaption = lblComments->text().toStdString();
    report.noteLines = NoteLines();
    for (std::size_t i = 0; i < report.entries.size(); ++i)
        report.entries[i] = {labels[i]->text().toStdString(), entries[i]->text().toStdString(),
                             !entries[i]->isHidden()};
    report.decimalSeparator = ui::DecimalSeparator();
    emit reportReady(report);
}

void TfrmTemplate::btnclearDataClick()
{
    for (QLineEdit* entry : Entries())
        entry->clear();
    memoComments->clear();
    platform::DeleteFileIfExists(dataFilePath_());
    FocusEntry(txtInput1);
}

void TfrmTemplate::ExitBtnClick() { ConfirmExit(); }

void TfrmTemplate::LoadPreviousData()
{
    const std::string path = dataFilePath_();
    if (platform::FileExists(path)) {
        const std::string bytes = platform::ReadFileBytes(path);
        const DataFileRead read = DecodeDataFile(bytes, WorksheetSettings.RestoredEntryCount);
        const auto entries = Entries();
        for (std::size_t i = 0; i < read.texts.size() && i < entries.size(); ++i)
            entries[i]->setText(QString::fromStdString(read.texts[i]));
        // The entries before the bad number keep their texts; the visibility
        // step is skipped.
        if (read.errorCode != 0)
            throw platform::IoError(read.errorCode);
    }
    ApplyVisibilityRule();
}

void TfrmTemplate::SaveCurrentData()
{
    std::array<std::string, 8> texts;
    const auto entries = Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        texts[i] = entries[i]->text().toStdString();
    platform::SaveFileContents(dataFilePath_(), EncodeDataFile(texts));
}
