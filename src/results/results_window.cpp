#include "results/results_window.h"

#include "rules/results_file.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStyleHints>
#include <QFileDialog>
#include <QFont>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "dialogs/exit_confirmation.h"
#include "rules/program_strings.h"
#include "platform_qt/qt_controls.h"
#include "platform_qt/qt_file_icons.h"
#include "platform_qt/qt_window_decoration.h"
#include "platform_qt/qt_window_placement.h"
#include "platform_qt/qt_handlers.h"
#include "platform/file_system.h"
#include "platform_qt/qt_printer.h"
#include "platform_qt/qt_save_dialog.h"
#include "platform_qt/qt_text_filter.h"
#include "ui/user_interface.h"

// The text area as the report builder sees it. Inside Qt a line break
// separates two blocks, so the text "a\r\n" is the blocks "a" and "": the last
// block is the line still open, and it is empty exactly when the text ends
// with a line break (or holds nothing).
class TfrmTemplateResults::MemoTarget final : public rules::ReportTarget {
public:
    explicit MemoTarget(QPlainTextEdit* memo) : memo_(memo) {}

    bool IsEmpty() const override { return memo_->document()->isEmpty(); }

    void StartReport() override { startPending_ = true; }

    void AppendLine(const std::string& line) override
    {
        QTextDocument* document = memo_->document();
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        if (document->lastBlock().length() > 1) // the user's last line has no break yet
            cursor.insertBlock();
        if (startPending_) {
            startPending_ = false;
            reportStart_ = cursor.position();
        }
        cursor.insertText(QString::fromStdString(line));
        cursor.insertBlock();
        cursor.endEditBlock();
        // The view shows the new report's end, then its start, with the caret
        // there: a screen reader that moves to the text starts reading the
        // new report, not the empty line after it.
        memo_->setTextCursor(cursor);
        memo_->ensureCursorVisible();
        cursor.setPosition(reportStart_);
        memo_->setTextCursor(cursor);
        memo_->ensureCursorVisible();
    }

private:
    QPlainTextEdit* memo_;
    bool startPending_ = false;
    int reportStart_ = 0;
};

namespace {

// The text area's own line breaks (between blocks, and within one) as '\n'.
QString WithLineFeeds(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void Name(QWidget* widget, const QString& name, const QString& accessibleName)
{
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
}

} // namespace

TfrmTemplateResults::TfrmTemplateResults(QWidget* parent)
    // A title bar without buttons (see also OfferOnly).
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmTemplateResults"));  // named by its title for assistive technology
    setWindowTitle(QStringLiteral("Output"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = bar->addMenu(QStringLiteral("Opzioni di stampa..."));
    Name(File1, QStringLiteral("File1"), QStringLiteral("Opzioni di stampa..."));
    File1->menuAction()->setObjectName(QStringLiteral("File1"));
    mnuPrint = File1->addAction(QStringLiteral("Stampa tutto"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintSelection = File1->addAction(QStringLiteral("Selezione di stampa"));
    mnuPrintSelection->setObjectName(QStringLiteral("mnuPrintSelection"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(792, 554);
    setCentralWidget(client);
    // The window is as large as the menu bar and the client area, no more.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The panels only frame the controls: assistive technology names nothing.
    Panel1 = qtplatform::MakePanel(client, QStringLiteral("Panel1"), QString(),
                                 QFrame::Raised, {12, 2, 765, 468});

    memoResults = new QPlainTextEdit(Panel1);
    Name(memoResults, QStringLiteral("memoResults"), QStringLiteral("Risultati"));
    memoResults->setGeometry(8, 8, 749, 452);
    memoResults->setFont(qtplatform::CourierNewFont(12));
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoResults->setTabChangesFocus(true);
    QPalette memoPalette = memoResults->palette();
    memoPalette.setColor(QPalette::Text, Qt::black);
    // The selection stays visible while the menu is open or the focus is elsewhere.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        memoPalette.setColor(QPalette::Inactive, role, memoPalette.color(QPalette::Active, role));
    memoResults->setPalette(memoPalette);

    Panel2 = qtplatform::MakePanel(client, QStringLiteral("Panel2"), QString(),
                                 QFrame::Sunken, {12, 482, 765, 49});

    using qtplatform::MakeCommandButton;
    cmdSaveOutput = MakeCommandButton(client, QStringLiteral("cmdSaveOutput"),
                                      QStringLiteral("Salva l'Output"), {28, 488, 161, 37});
    cmdClearResults = MakeCommandButton(client, QStringLiteral("cmdClearResults"),
                                        QStringLiteral("Cancella Risultati"), {220, 488, 161, 37});
    cmdReturn = MakeCommandButton(client, QStringLiteral("cmdReturn"),
                                  QStringLiteral("Ritorna al foglio di lavoro"), {403, 488, 174, 37});
    cmdExit = MakeCommandButton(client, QStringLiteral("cmdExit"), QStringLiteral("Esci"),
                                {603, 488, 161, 37});

    for (QPushButton* button : {cmdSaveOutput, cmdClearResults, cmdReturn, cmdExit})
        button->installEventFilter(this);

    setTabOrder(memoResults, cmdSaveOutput);
    setTabOrder(cmdSaveOutput, cmdClearResults);
    setTabOrder(cmdClearResults, cmdReturn);
    setTabOrder(cmdReturn, cmdExit);

    qtplatform::ConnectHandler(cmdSaveOutput, &QPushButton::clicked, this, &TfrmTemplateResults::cmdSaveOutputClick);
    qtplatform::ConnectHandler(cmdClearResults, &QPushButton::clicked, this, &TfrmTemplateResults::cmdClearResultsClick);
    qtplatform::ConnectHandler(cmdReturn, &QPushButton::clicked, this, &TfrmTemplateResults::cmdReturnClick);
    qtplatform::ConnectHandler(cmdExit, &QPushButton::clicked, this, &TfrmTemplateResults::cmdExitClick);
    connect(memoResults->document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) { memoResultsChange(position, added); });
    qtplatform::ConnectHandler(mnuPrint, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintClick);
    qtplatform::ConnectHandler(mnuPrintSelection, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintSelectionClick);

    target_ = std::make_unique<MemoTarget>(memoResults);
    execSaveDialog = [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    printText = &qtplatform::PrintOnDefaultPrinter;

}

TfrmTemplateResults::~TfrmTemplateResults()
{
    delete SaveDialog1;  // before fileIcons_, which its file model uses
}

rules::ReportTarget& TfrmTemplateResults::ResultsTarget() { return *target_; }

void TfrmTemplateResults::FormCreate() { memoResults->clear(); }

void TfrmTemplateResults::FormShow()
{
    raise();
    activateWindow();
}

void TfrmTemplateResults::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // restored by the window system, not shown by the program
    qtplatform::OfferOnly(this, qtplatform::Move);
    shownAt_.start();
    if (!shownBefore_) {
        shownBefore_ = true;
        qtplatform::CentreOnScreen(this);
        cmdReturn->setFocus();
    }
    FormShow();
}

bool TfrmTemplateResults::eventFilter(QObject* watched, QEvent* event)
{
    // "Calcola" stands where "Salva l'Output" appears: the second click of a
    // double click on it must not press a button of this window.
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && shownAt_.isValid()
        && shownAt_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmTemplateResults::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window manager that keeps a minimise button on this window: minimised,
    // it would leave the screen empty with the worksheet hidden. It goes back
    // to the worksheet instead, as a close request does, and comes back
    // unminimised with the next report.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                setWindowState(windowState() & ~Qt::WindowMinimized);
                if (isVisible())
                    cmdReturnClick();
            },
            Qt::QueuedConnection);
    }
}

void TfrmTemplateResults::closeEvent(QCloseEvent* event)
{
    // The window offers no close control; a close request that reaches it
    // anyway (a desktop shortcut) returns to the worksheet, so the program
    // never ends up with no window on screen. A hidden window, or one closed
    // while the application shuts down, just closes.
    if (!isVisible() || QCoreApplication::closingDown()) {
        event->accept();
        return;
    }
    event->ignore();
    cmdReturnClick();
}

QString TfrmTemplateResults::PlainText() const
{
    // toRawText, unlike toPlainText, keeps non-breaking spaces as they are.
    return WithLineFeeds(memoResults->document()->toRawText());
}

void TfrmTemplateResults::EnableCompletion(bool enable)
{
    for (QCompleter* completer : SaveDialog1->findChildren<QCompleter*>()) {
        if (!enable) {
            completer->popup()->hide();
            completionModels_[completer] = completer->model();
            completer->setModel(nullptr);  // the model belongs to the dialog
        } else if (const auto saved = completionModels_.find(completer); saved != completionModels_.end()) {
            completer->setModel(saved->second);
        }
    }
}

void TfrmTemplateResults::cmdSaveOutputClick()
{
    if (!SaveDialog1) {
        SaveDialog1 = new qtplatform::SaveFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setOption(QFileDialog::DontUseCustomDirectoryIcons);
        SaveDialog1->setIconProvider(&fileIcons_);
        // The file name's completion list is a window of its own, and the
        // dialog's file model may finish listing a folder after the dialog
        // has closed: the list would then open by itself over this window
        // and take the next click. Completion works only while the dialog
        // is open.
        connect(SaveDialog1, &QDialog::finished, this, [this] { EnableCompletion(false); });
    }
    // A wildcard typed last time filtered the listing only for that time.
    SaveDialog1->setNameFilter(QStringLiteral("*.txt"));
    // The folder of this run's last save, else the current folder: nothing
    // carries over from earlier runs.
    if (savePath_.isEmpty()) {
        SaveDialog1->setDirectory(QDir::currentPath());
        SaveDialog1->selectFile(QStringLiteral("results.txt"));
    } else {
        SaveDialog1->setDirectory(QFileInfo(savePath_).absolutePath());
        SaveDialog1->selectFile(savePath_);
    }
    EnableCompletion(true);
    if (!execSaveDialog(*SaveDialog1))
        return;
    const QStringList chosen = SaveDialog1->selectedFiles();
    if (chosen.isEmpty() || qtplatform::HasWildcard(chosen.front()))
        return;
    savePath_ = chosen.front();

    // Exactly the characters of the text, lines ended by CR LF, nothing added.
    // A failed write leaves the old file whole (see SaveFileContents).
    platform::SaveFileContents(savePath_.toStdString(),
                               rules::ResultsFileBytes(PlainText().toStdString()));
}

// The text is saved in Windows-1252: what it cannot hold is refused with
// the beep where it is typed or pasted, rather than saved as '?'.
void TfrmTemplateResults::memoResultsChange(int position, int added)
{
    if (added > 0 && qtplatform::RemoveCharactersOutsideCp1252(memoResults->document(), position, added) > 0)
        ui::Beep();
}

void TfrmTemplateResults::cmdClearResultsClick() { memoResults->clear(); }

void TfrmTemplateResults::cmdReturnClick()
{
    hide();
    emit returnRequested();
}

void TfrmTemplateResults::cmdExitClick() { dialogs::ConfirmExit(); }

void TfrmTemplateResults::PrintWithMemoFont(const QString& text)
{
    QFont font = memoResults->font();
    font.setPointSize(8);
    printText(text + QLatin1Char('\n'), font);
}

void TfrmTemplateResults::mnuPrintClick() { PrintWithMemoFont(PlainText()); }

void TfrmTemplateResults::mnuPrintSelectionClick()
{
    const QTextCursor cursor = memoResults->textCursor();
    if (!cursor.hasSelection()) {
        ui::ShowMessageDialog("You have not selected any text.", ui::DialogType::Warning,
                              ui::DialogButtons::Ok);
        return;
    }
    PrintWithMemoFont(WithLineFeeds(cursor.selectedText()));
}
