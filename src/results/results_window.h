#pragma once
// The results window: the accumulated reports as one editable text, saved to
// a Windows-1252 file or printed on the default printer.
// Flow: compute command → AppendResultsReport → memoResults (via
// ResultsTarget) → save / print / clear; "Ritorna al foglio di lavoro" hides
// this window and asks for the worksheet (returnRequested).

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "platform_qt/qt_file_icons.h"
#include "rules/report.h"

class QAbstractItemModel;
class QAction;
class QCompleter;
class QFileDialog;
class QFont;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TfrmTemplateResults : public QMainWindow {
    Q_OBJECT
public:
    // Builds the controls; FormCreate is run by whoever creates the window.
    explicit TfrmTemplateResults(QWidget* parent = nullptr);
    ~TfrmTemplateResults() override;

    // memoResults seen as the report builder's text target.
    rules::ReportTarget& ResultsTarget();

    // Controls, in the order of the window's layout.
    QFrame* Panel1 = nullptr;
    QPlainTextEdit* memoResults = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* cmdSaveOutput = nullptr;
    QPushButton* cmdClearResults = nullptr;
    QPushButton* cmdReturn = nullptr;
    QPushButton* cmdExit = nullptr;
    QMenu* File1 = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPrintSelection = nullptr;
    QFileDialog* SaveDialog1 = nullptr;  // created at the first save

    // Runs the save dialog, true when the user chose a file. Tests replace it
    // so that no modal dialog blocks them.
    std::function<bool(QFileDialog&)> execSaveDialog;
    // Prints a text (lines broken by '\n') in a font: the default printer
    // unless a test replaces it.
    std::function<void(const QString&, const QFont&)> printText;

    // Handlers, one per control event.
    void FormCreate();
    void FormShow();
    void memoResultsChange(int position, int added);
    void cmdSaveOutputClick();
    void cmdClearResultsClick();
    void cmdReturnClick();
    void cmdExitClick();
    void mnuPrintClick();
    void mnuPrintSelectionClick();

signals:
    // The window has hidden itself: the worksheet is to be shown again.
    void returnRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MemoTarget;
    std::unique_ptr<MemoTarget> target_;
    bool shownBefore_ = false;
    QString savePath_;  // the file chosen at the last save, proposed next time
    QElapsedTimer shownAt_;  // buttons ignore presses for a double-click interval
    qtplatform::PlainFileIconProvider fileIcons_;
    // The save dialog's file name completion, taken away while it is closed.
    void EnableCompletion(bool enable);
    std::map<QCompleter*, QPointer<QAbstractItemModel>> completionModels_;

    // The text as it is saved and printed: lines broken by '\n'.
    QString PlainText() const;
    void PrintWithMemoFont(const QString& text);
};
