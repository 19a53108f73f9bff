// The analyses' main window offscreen: its title, a scrolling page per tab
// named by the tab's caption, a default size inside the screen, and Ctrl+Q
// (File > Esci) closing it.

#include <QtTest>

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "analysis_window/analysis_window.h"

class TestAnalysisWindow : public QObject {
    Q_OBJECT
private slots:
    void tabsScrollInsideTheScreen();
};

void TestAnalysisWindow::tabsScrollInsideTheScreen()
{
    analysiswindow::AnalysisWindow window;
    QCOMPARE(window.windowTitle(), QString("NALF_it Analisi"));
    // A page far taller and wider than the screen.
    auto* big = new QLabel("pagina");
    big->setObjectName("grande");
    big->setMinimumSize(3000, 3000);
    window.AddTab(big, "Pa&gina");
    window.AddTab(new QLabel("altra"), "&Altra");
    window.ShowAtDefaultSize();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* tabs = window.findChild<QTabWidget*>("tabAnalisi");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("Pa&gina"));
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(0));
    QVERIFY(scroll != nullptr);
    QCOMPARE(scroll->widget(), big);
    QCOMPARE(scroll->accessibleName(), QString("Pagina"));
    const QRect room = window.screen()->availableGeometry();
    QVERIFY2(room.contains(window.frameGeometry()), qPrintable(QString("%1x%2 in %3x%4")
                                                                    .arg(window.width()).arg(window.height())
                                                                    .arg(room.width()).arg(room.height())));
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysis_window.moc"
