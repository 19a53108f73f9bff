// The worksheet's controls, built in the order of the window's layout tables:
// the description, the note, the eight entries with their captions, and the
// command buttons; then the tab order and the handlers.

#include "worksheet/worksheet_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform_qt/qt_accessibility.h"
#include "platform_qt/qt_controls.h"
#include "platform_qt/qt_entry_keys.h"
#include "platform_qt/qt_note_field.h"
#include "platform_qt/qt_handlers.h"
#include "rules/entry_captions.h"

namespace {

using KeyPressHandler = void (TfrmTemplate::*)(unsigned char&);
using KeyUpHandler = void (TfrmTemplate::*)();

// Entry k's key-press handler sits at index k - 1; ConnectHandlers indexes this table with the
// same i it uses for Entries(), so the order here must match that one.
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

} // namespace

// Builds every control with fixed pixel geometry, then the tab chain and the handlers; the
// constructor calls it, and FormCreate fills in the texts afterwards.
void TfrmTemplate::BuildControls()
{
    setObjectName(QStringLiteral("frmTemplate"));
    qtplatform::ExposeAsWindow(this);  // named by its title
    // The absolute geometry below assumes this size: the panels are 768 wide from x 12, leaving 12
    // pixels on the right of 792.
    setFixedSize(792, 573);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(qtplatform::SystemFont(13, false));
    const QFont bold = qtplatform::SystemFont(13, true);

    // The note must exist before BuildEntries so it can be raised over Panel1, and every control
    // must exist before the tab order and ConnectHandlers use them.
    BuildDescription();
    BuildNote(bold);
    BuildEntries(bold);
    // The note grows down over Panel1 to 70 pixels; it must stay on top there
    // to take clicks and the wheel.
    memoComments->raise();
    BuildCommands();

    // Entries 1 to 8, the note, the three buttons, and round to entry 1.
    QWidget* tabOrder[] = {txtInput1, txtInput2, txtInput3, txtInput4, txtInput5, txtInput6,
                           txtInput7, txtinput8, memoComments, cmdCompute, btnclearData, ExitBtn};
    // setTabOrder links each control to the next; stopping at i + 1 < size makes eleven links for
    // the twelve controls.
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    ConnectHandlers();

    // The note's displayed lines go into the report, even before the
    // window is first shown.
    ensurePolished();
    // ensurePolished runs first so the note is laid out with its style already applied.
    qtplatform::LayOutAtCurrentWidth(memoComments);
}

void TfrmTemplate::BuildDescription()
{
    DescripFld = new QPlainTextEdit(this);
    DescripFld->setObjectName(QStringLiteral("DescripFld"));
    DescripFld->setAccessibleName(QStringLiteral("Descrizione del programma"));
    DescripFld->setGeometry(12, 7, 768, 94);
    DescripFld->setReadOnly(true);
    DescripFld->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Words too long for a line are broken anywhere, so the horizontal bar can stay off;
    // DescripFldChange turns the vertical bar on for long texts.
    DescripFld->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Click focus keeps the read-only description out of the Tab chain but still lets a click
    // select its text.
    DescripFld->setFocusPolicy(Qt::ClickFocus);
    DescripFld->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescripFld->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = DescripFld->palette();
    // Giving the text area the button colour makes the description blend with the window, whose
    // background role is also QPalette::Button.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    DescripFld->setPalette(palette);
}

void TfrmTemplate::BuildNote(const QFont& bold)
{
    // A raised 33-pixel strip that holds only the caption; the note field is not its child.
    Panel3 = qtplatform::MakePanel(this, QStringLiteral("Panel3"), QStringLiteral("Note"),
                                 QFrame::Raised, {12, 106, 768, 33});
    lblComments = new QLabel(QString::fromUtf8(rules::NoteCaption), Panel3);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    lblComments->setAccessibleName(QString::fromUtf8(rules::NoteCaption));
    lblComments->setFont(bold);
    lblComments->setGeometry(6, 8, 34, 16);
    qtplatform::FitCaption(lblComments);

    // Parented to the window, not to Panel3, so it can grow past the strip's bottom (106 + 33 =
    // 139): at the expanded height of 70 it reaches y 180, over Panel1, which starts at 143.
    memoComments = new QPlainTextEdit(this);
    memoComments->setObjectName(QStringLiteral("memoComments"));
    memoComments->setAccessibleName(QStringLiteral("Note"));
    memoComments->setGeometry(112, 110, 666, NoteCollapsedHeight);
    memoComments->setFont(qtplatform::CourierNewFont(12));
    memoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoComments->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always on, the width the text wraps to does not change between a short
    // note and a long one.
    memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control in the chain instead of typing a tab character into the note.
    memoComments->setTabChangesFocus(true);
    lblComments->setBuddy(memoComments);
}

void TfrmTemplate::BuildEntries(const QFont& bold)
{
    Panel1 = qtplatform::MakePanel(this, QStringLiteral("Panel1"), QStringLiteral("Dati"),
                                 QFrame::Raised, {12, 143, 768, 346});
    static const char* const labelNames[8] = {"Label1", "Label2", "Label3", "Label4",
                                              "Label5", "Label6", "Label7", "Label8"};
    static const char* const entryNames[8] = {"txtInput1", "txtInput2", "txtInput3", "txtInput4",
                                              "txtInput5", "txtInput6", "txtInput7", "txtinput8"};
    QLabel** labels[8] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8};
    QLineEdit** entries[8] = {&txtInput1, &txtInput2, &txtInput3, &txtInput4,
                              &txtInput5, &txtInput6, &txtInput7, &txtinput8};
    // Row i holds entry i + 1, 32 pixels apart: entry 1's caption is at y 44 and its field at y
    // 40; entry 8's are at 268 and 264, inside Panel1's 346-pixel height.
    for (int i = 0; i < 8; ++i) {
        // The caption is only the accessible name here; FormCreate sets the visible caption text.
        const QString caption = QString::fromUtf8(rules::EntryCaptions[static_cast<std::size_t>(i)]);
        auto* label = new QLabel(Panel1);
        label->setObjectName(QLatin1String(labelNames[i]));
        label->setAccessibleName(caption);
        label->setGeometry(192, 44 + 32 * i, 441, 16);
        label->setWordWrap(false);
        *labels[i] = label;

        auto* entry = new QLineEdit(Panel1);
        entry->setObjectName(QLatin1String(entryNames[i]));
        entry->setAccessibleName(caption);
        entry->setAccessibleDescription(QString::fromUtf8(rules::EntryDescriptions[static_cast<std::size_t>(i)]));
        entry->setGeometry(640, 40 + 32 * i, 56, 24);
        entry->setFont(bold);
        label->setBuddy(entry);
        *entries[i] = entry;
    }
}

void TfrmTemplate::BuildCommands()
{
    // The buttons are children of the window, placed over the sunken panel's area (y 500 to 549)
    // rather than inside it.
    pan1 = qtplatform::MakePanel(this, QStringLiteral("pan1"), QStringLiteral("Comandi"),
                               QFrame::Sunken, {12, 500, 768, 49});
    using qtplatform::MakeCommandButton;
    cmdCompute = MakeCommandButton(this, QStringLiteral("cmdCompute"), QStringLiteral("Calcola"),
                                   {28, 506, 165, 37});
    btnclearData = MakeCommandButton(this, QStringLiteral("btnclearData"),
                                     QStringLiteral("Cancella Dati "), {220, 506, 161, 37});
    ExitBtn = MakeCommandButton(this, QStringLiteral("ExitBtn"), QStringLiteral("Esci"),
                                {603, 506, 161, 37});
}

void TfrmTemplate::ConnectHandlers()
{
    const auto entries = Entries();
    // Each lambda captures its index by value, so every entry calls its own handlers from the two
    // tables.
    for (std::size_t i = 0; i < entries.size(); ++i)
        qtplatform::EmulateWindowsEntryKeys(
            entries[i], {[this, i](unsigned char& key) { (this->*KeyPressHandlers[i])(key); },
                         [this, i] { (this->*KeyUpHandlers[i])(); }});
    qtplatform::WatchKeysAndFocus(memoComments, {[this](int key) { memoCommentsKeyUp(key); },
                                               [this] { memoCommentsEnter(); },
                                               [this] { memoCommentsExit(); }});
    connect(DescripFld, &QPlainTextEdit::textChanged, this, [this] { DescripFldChange(); });
    // The removed count is ignored because memoCommentsChange acts only on insertions.
    connect(memoComments->document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) { memoCommentsChange(position, added); });
    qtplatform::ConnectHandler(cmdCompute, &QPushButton::clicked, this, &TfrmTemplate::cmdComputeClick);
    qtplatform::ConnectHandler(btnclearData, &QPushButton::clicked, this, &TfrmTemplate::btnclearDataClick);
    qtplatform::ConnectHandler(ExitBtn, &QPushButton::clicked, this, &TfrmTemplate::ExitBtnClick);
}
