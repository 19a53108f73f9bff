// The faces and controls both windows are built from: captions and six
// digits stay whole at their full size.

#include <QLabel>
#include <QPushButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include "platform_qt/qt_controls.h"
#include "support/control_fit.h"

class TestQtControls : public QObject {
    Q_OBJECT
private slots:
    void systemFaceIsLiberationSans_data();
    void systemFaceIsLiberationSans();
    void commandButtonKeepsFullSize();
    void labelGrowsToTheRightOnly();
};

// "System" is Liberation Sans wherever it is installed (the test set-up
// installs it), bold or regular at the pixel size asked for.
void TestQtControls::systemFaceIsLiberationSans_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::newRow("13 px bold") << 13 << true;
    QTest::newRow("13 px regular") << 13 << false;
}

void TestQtControls::systemFaceIsLiberationSans()
{
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")), "fonts-liberation is not installed");
    const QFont font = qtplatform::SystemFont(pixels, bold);
    const QFontInfo info(font);
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(info.pixelSize(), pixels);
    QCOMPARE(info.bold(), bold);
    // Six digits in a 56-pixel entry, the longest caption in a 174-pixel button.
    const QFontMetrics metrics(font);
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("888888")) < 48);
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("Ritorna al foglio di lavoro")) < 160);
}

// A command button keeps its caption at full size, whatever its length.
void TestQtControls::commandButtonKeepsFullSize()
{
    QWidget parent;
    QPushButton* button = qtplatform::MakeCommandButton(&parent, QStringLiteral("cmdReturn"),
                                                      QStringLiteral("Ritorna al foglio di lavoro"),
                                                      {403, 488, 174, 37});
    QCOMPARE(button->font().pixelSize(), 13);
    QVERIFY(button->font().bold());
    QCOMPARE(button->geometry(), QRect(403, 488, 174, 37));
    QVERIFY(controlfit::CaptionFits(*button));
}

void TestQtControls::labelGrowsToTheRightOnly()
{
    QLabel label(QStringLiteral("Note: a caption far wider than its box"));
    label.setFont(qtplatform::SystemFont(13, true));
    label.setGeometry(6, 8, 34, 16);
    qtplatform::FitCaption(&label);
    QCOMPARE(label.pos(), QPoint(6, 8));
    QCOMPARE(label.height(), 16);
    QVERIFY(label.width() >= label.sizeHint().width());

    QLabel wide(QStringLiteral("ok"));
    wide.setGeometry(0, 0, 441, 16);
    qtplatform::FitCaption(&wide);
    QCOMPARE(wide.width(), 441);
}

QTEST_MAIN(TestQtControls)
#include "tst_qt_controls.moc"
