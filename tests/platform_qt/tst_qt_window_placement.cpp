// First placement of a window: centred in the screen's usable area; a window
// larger than that area, in either direction, starts at the area's edge in
// that direction, so that its title bar and menu are on the screen.

#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform_qt/qt_window_placement.h"

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
};

void TestWindowPlacement::placement_data()
{
    QTest::addColumn<QSize>("extra");  // the window's size beyond the area
    QTest::addColumn<bool>("leftEdge");
    QTest::addColumn<bool>("topEdge");
    QTest::newRow("fits") << QSize(-200, -200) << false << false;
    QTest::newRow("too tall") << QSize(-200, 100) << false << true;
    QTest::newRow("too wide") << QSize(100, -200) << true << false;
    QTest::newRow("too large") << QSize(100, 100) << true << true;
}

void TestWindowPlacement::placement()
{
    QFETCH(QSize, extra);
    QFETCH(bool, leftEdge);
    QFETCH(bool, topEdge);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setFixedSize(area.size() + extra);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qtplatform::CentreOnScreen(&window);
    const QRect frame = window.frameGeometry();
    const QPoint centred = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    QVERIFY(qAbs(frame.left() - (leftEdge ? area.left() : centred.x())) <= 1);
    QVERIFY(qAbs(frame.top() - (topEdge ? area.top() : centred.y())) <= 1);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_qt_window_placement.moc"
