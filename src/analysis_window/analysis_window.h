#pragma once
// NALF_it Analisi's main window: a tab per analysis, each in a scrolling
// panel so that a small screen at a large scale reaches every control. The
// tabs come from app/, which creates and wires them; the window knows them
// only as widgets. Ctrl+Tab and the tabs' access keys move between them;
// File > Esci (Ctrl+Q) closes it.

#include <QMainWindow>

class QTabWidget;

namespace analysiswindow {

class AnalysisWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AnalysisWindow(QWidget* parent = nullptr);

    // Adds tab as a page titled title (with its access key, "&Pianificazione").
    void AddTab(QWidget* tab, const QString& title);
    // The size the tabs ask for (at least 90 by 40 characters), within the
    // usable area of the screen it opens on (nine tenths of it at most), the
    // window centred there.
    void ShowAtDefaultSize();

private:
    QTabWidget* tabs_;
};

} // namespace analysiswindow
