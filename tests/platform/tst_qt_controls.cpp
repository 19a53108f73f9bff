// Captions drawn for a narrow Windows face must stay whole under the
// desktop's own, often wider, face.

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include "platform/qt_controls.h"

class TestQtControls : public QObject {
    Q_OBJECT
private slots:
    void buttonCaptionFits_data();
    void buttonCaptionFits();
    void labelGrowsToTheRightOnly();
};

void TestQtControls::buttonCaptionFits_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    // Three rows: the short caption fits a 161-pixel button; the longest caption is given 174
    // pixels, where it may or may not fit at full size; at 120 pixels it cannot fit at full size
    // and must shrink.
    QTest::newRow("short caption keeps its size") << "Esci" << 161;
    QTest::newRow("long caption shrinks") << "Ritorna al foglio di lavoro" << 174;
    QTest::newRow("very narrow button") << "Ritorna al foglio di lavoro" << 120;
}

void TestQtControls::buttonCaptionFits()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QPushButton button(caption);
    button.setFont(platform::SystemFont(13, true));
    button.setGeometry(0, 0, width, 37);
    // The width the style asks for the caption in the button's current font: the text's advance
    // plus the style's push-button margins, at the fixed height of 37. It is called again after
    // FitCaption, so it measures whatever font FitCaption left behind.
    const auto needed = [&] {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = caption;
        const QSize text(button.fontMetrics().horizontalAdvance(caption), 37);
        return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, text, &button).width();
    };
    // Measured before FitCaption runs, so it decides which of the two outcomes below the row
    // expects.
    const bool fitsAtFullSize = needed() <= width;
    platform::FitCaption(&button);
    QVERIFY(button.font().bold());
    // A caption that already fits keeps 13 px. Otherwise the font shrinks, never below 9 px, and
    // either the caption then fits or the font has stopped at the 9-px floor.
    if (fitsAtFullSize) {
        QCOMPARE(button.font().pixelSize(), 13);
    } else {
        QVERIFY(button.font().pixelSize() < 13);
        QVERIFY(button.font().pixelSize() >= 9);
        QVERIFY(needed() <= width || button.font().pixelSize() == 9);
    }
    // Only the font may change: the button's width stays as set.
    QCOMPARE(button.width(), width);
}

void TestQtControls::labelGrowsToTheRightOnly()
{
    QLabel label(QStringLiteral("Note: a caption far wider than its box"));
    label.setFont(platform::SystemFont(13, true));
    // The box is 34 pixels wide at (6, 8), far narrower than its caption.
    label.setGeometry(6, 8, 34, 16);
    platform::FitCaption(&label);
    QCOMPARE(label.pos(), QPoint(6, 8));
    QCOMPARE(label.height(), 16);
    QVERIFY(label.width() >= label.sizeHint().width());

    // A short caption in a wide box: the box is never narrowed to the text.
    QLabel wide(QStringLiteral("ok"));
    wide.setGeometry(0, 0, 441, 16);
    platform::FitCaption(&wide);
    QCOMPARE(wide.width(), 441);
}

QTEST_MAIN(TestQtControls)
#include "tst_qt_controls.moc"
