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

#include "app/program.h"
#include "app/windows.h"
#include "platform/qt_controls.h"
#include "platform/qt_text_filter.h"
#include "platform/qt_window_placement.h"
#include "platform/qt_handlers.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/user_interface.h"
#include "text/code_page.h"
#include "worksheet/data_file.h"
#include "worksheet/description.h"
#include "worksheet/entry_captions.h"
#include "worksheet/entry_keys.h"
#include "worksheet/worksheet_settings.h"

namespace {

constexpr int NoteCollapsedHeight = 25;
constexpr int NoteExpandedHeight = 70;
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

TfrmTemplate::TfrmTemplate(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    frmTemplate = this;
    BuildControls();
    platform::RunReportingErrors([this] { FormCreate(); });
}

TfrmTemplate::~TfrmTemplate()
{
    if (frmTemplate == this)
        frmTemplate = nullptr;
}

void TfrmTemplate::BuildControls()
{
    setObjectName(QStringLiteral("frmTemplate"));
    setAccessibleName(QStringLiteral("Foglio di lavoro"));
    setFixedSize(792, 573);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    setFont(platform::SystemFont(13, false));
    const QFont boldFont = platform::SystemFont(13, true);

    DescripFld = new QPlainTextEdit(this);
    DescripFld->setObjectName(QStringLiteral("DescripFld"));
    DescripFld->setAccessibleName(QStringLiteral("Descrizione del programma"));
    DescripFld->setGeometry(12, 7, 768, 94);
    DescripFld->setReadOnly(true);
    DescripFld->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DescripFld->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    DescripFld->setFocusPolicy(Qt::ClickFocus);
    DescripFld->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescripFld->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QPalette palette = DescripFld->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        DescripFld->setPalette(palette);
    }

    Panel3 = platform::MakePanel(this, QStringLiteral("Panel3"), QStringLiteral("Note"),
                                 QFrame::Raised, {12, 106, 768, 33});
    lblComments = new QLabel(QString::fromUtf8(NoteCaption), Panel3);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    lblComments->setAccessibleName(QString::fromUtf8(NoteCaption));
    lblComments->setFont(boldFont);
    lblComments->setGeometry(6, 8, 34, 16);
    platform::FitCaption(lblComments);

    memoComments = new QPlainTextEdit(this);
    memoComments->setObjectName(QStringLiteral("memoComments"));
    memoComments->setAccessibleName(QStringLiteral("Note"));
    memoComments->setGeometry(112, 110, 666, NoteCollapsedHeight);
    memoComments->setFont(platform::CourierNewFont(12));
    memoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoComments->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComments->setTabChangesFocus(true);
    lblComments->setBuddy(memoComments);

    Panel1 = platform::MakePanel(this, QStringLiteral("Panel1"), QStringLiteral("Dati"),
                                 QFrame::Raised, {12, 143, 768, 346});
    static const char* const labelNames[8] = {"Label1", "Label2", "Label3", "Label4",
                                              "Label5", "Label6", "Label7", "Label8"};
    static const char* const entryNames[8] = {"txtInput1", "txtInput2", "txtInput3", "txtInput4",
                                              "txtInput5", "txtInput6", "txtInput7", "txtinput8"};
    QLabel** labels[8] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8};
    QLineEdit** entries[8] = {&txtInput1, &txtInput2, &txtInput3, &txtInput4,
                              &txtInput5, &txtInput6, &txtInput7, &txtinput8};
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(Panel1);
        label->setObjectName(QLatin1String(labelNames[i]));
        label->setAccessibleName(QString::fromUtf8(EntryCaptions[static_cast<std::size_t>(i)]));
        label->setGeometry(192, 44 + 32 * i, 441, 16);
        label->setWordWrap(false);
        *labels[i] = label;

        auto* entry = new QLineEdit(Panel1);
        entry->setObjectName(QLatin1String(entryNames[i]));
        entry->setAccessibleName(QString::fromUtf8(EntryCaptions[static_cast<std::size_t>(i)]));
        entry->setGeometry(640, 40 + 32 * i, 56, 24);
        entry->setFont(boldFont);
        // Pasting, dropping and typing through an input method would all
        // bypass the character filter.
        entry->setContextMenuPolicy(Qt::NoContextMenu);
        entry->setAcceptDrops(false);
        entry->setAttribute(Qt::WA_InputMethodEnabled, false);
        entry->installEventFilter(this);
        label->setBuddy(entry);
        *entries[i] = entry;
    }

    // The note grows down over Panel1 to 70 pixels; it must stay on top there
    // to take clicks and the wheel.
    memoComments->raise();

    pan1 = platform::MakePanel(this, QStringLiteral("pan1"), QStringLiteral("Comandi"),
                               QFrame::Sunken, {12, 500, 768, 49});
    using platform::MakeCommandButton;
    cmdCompute = MakeCommandButton(this, QStringLiteral("cmdCompute"), QStringLiteral("Calcola"),
                                   {28, 506, 165, 37});
    btnclearData = MakeCommandButton(this, QStringLiteral("btnclearData"),
                                     QStringLiteral("Cancella Dati "), {220, 506, 161, 37});
    ExitBtn = MakeCommandButton(this, QStringLiteral("ExitBtn"), QStringLiteral("Esci"),
                                {603, 506, 161, 37});

    // Entries 1 to 8, the note, the three buttons, and round to entry 1.
    QWidget* tabOrder[] = {txtInput1, txtInput2, txtInput3, txtInput4, txtInput5, txtInput6,
                           txtInput7, txtinput8, memoComments, cmdCompute, btnclearData, ExitBtn};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    connect(DescripFld, &QPlainTextEdit::textChanged, this, [this] { DescripFldChange(); });
    memoComments->installEventFilter(this);
    connect(memoComments->document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) { memoCommentsChange(position, added); });
    platform::ConnectHandler(cmdCompute, &QPushButton::clicked, this, &TfrmTemplate::cmdComputeClick);
    platform::ConnectHandler(btnclearData, &QPushButton::clicked, this, &TfrmTemplate::btnclearDataClick);
    platform::ConnectHandler(ExitBtn, &QPushButton::clicked, this, &TfrmTemplate::ExitBtnClick);

    // Lay the note out at its real width now: its displayed lines go into
    // the report, and Qt would otherwise size it only when first shown. The
    // field places its viewport, whose resize sets the text width.
    ensurePolished();
    QResizeEvent placeViewport(memoComments->size(), QSize());
    QCoreApplication::sendEvent(memoComments, &placeViewport);
    QResizeEvent layoutNote(memoComments->viewport()->size(), QSize());
    QCoreApplication::sendEvent(memoComments->viewport(), &layoutNote);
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
                platform::RunReportingErrors([this] { FormShow(); });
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
        platform::Beep();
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

void TfrmTemplate::btnclearDataClick()
{
    for (QLineEdit* entry : Entries())
        entry->clear();
    memoComments->clear();
    platform::DeleteFileIfExists(DataFilePath());
    FocusEntry(txtInput1);
}

void TfrmTemplate::ExitBtnClick() { ConfirmExit(); }

void TfrmTemplate::LoadPreviousData()
{
    const std::string path = DataFilePath();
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
    platform::SaveFileContents(DataFilePath(), EncodeDataFile(texts));
}
