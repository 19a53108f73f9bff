/*
 * Builds the main window: a document-mode tab widget as the central widget, and a File menu whose
 * quit action closes the window. AddTab wraps each page in a resizable scroll area.
 * ShowAtDefaultSize measures every page to choose the first size, so it must be called after all
 * tabs are added.
 */
#include "analysis_window/analysis_window.h"

#include <algorithm>

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "platform_qt/qt_window_placement.h"

namespace analysiswindow {

AnalysisWindow::AnalysisWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmAnalisi"));
    setWindowTitle(QStringLiteral("NALF_it Analisi"));
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabAnalisi"));
    tabs_->setAccessibleName(QStringLiteral("Analisi"));
    tabs_->setDocumentMode(true);
    setCentralWidget(tabs_);

    // Closing the window ends the program (the inputs are kept by app/).
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* quit = file->addAction(QStringLiteral("&Esci"));
    quit->setObjectName(QStringLiteral("actEsci"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Closing the window ends QApplication::exec in the caller, which then saves the inputs.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void AnalysisWindow::AddTab(QWidget* tab, const QString& title)
{
    auto* scroll = new QScrollArea;
    // The scroll area is named after the page, so each page needs its object name set before
    // AddTab.
    scroll->setObjectName(tab->objectName() + QStringLiteral("_scorrimento"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(tab);
    QString plain = title;
    // The accessible name drops every '&', so "Pia&nificazione" gives "Pianificazione"; the tab
    // title keeps the '&' as its access key.
    scroll->setAccessibleName(plain.remove(QLatin1Char('&')));
    tabs_->addTab(scroll, title);
}

void AnalysisWindow::ShowAtDefaultSize()
{
    QSize wanted(0, 0);
    for (int i = 0; i < tabs_->count(); ++i) {
        // The static_cast holds because AddTab puts only scroll areas into tabs_.
        auto* scroll = static_cast<QScrollArea*>(tabs_->widget(i));
        const QSize page = scroll->widget()->sizeHint();
        // Each page's hint is widened by one vertical scroll bar, and the largest width and the
        // largest height across all pages win.
        wanted = wanted.expandedTo(page + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0));
    }
    // Adds the heights of the tab bar and the menu bar, plus 24 pixels each way.
    wanted += QSize(0, tabs_->tabBar()->sizeHint().height() + menuBar()->sizeHint().height()) + QSize(24, 24);
    // A tab that scrolls inside asks for little: room enough to read both
    // columns of results all the same.
    const QFontMetrics fm(font());
    wanted = wanted.expandedTo(QSize(fm.horizontalAdvance(QLatin1Char('M')) * 90, fm.height() * 40));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The size is capped at nine tenths of the usable area, so a 1920×1040 area allows at most
        // 1728×936.
        const QSize room = screen->availableGeometry().size() * 0.9;
        wanted = wanted.boundedTo(room);
    }
    resize(wanted);
    qtplatform::CentreOnScreen(this);
    show();
}

} // namespace analysiswindow
