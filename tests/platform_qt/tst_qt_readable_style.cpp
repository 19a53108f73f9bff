// Contrast computed from the palette and from what the style draws: control
// edges and the focus ring at least 3:1 against their surroundings and
// against each other, text at least 4.5:1 against its background; and the
// style changes no size.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

#include "platform_qt/qt_readable_style.h"

using qtplatform::ContrastRatio;

// initTestCase runs before the other slots, so palette_ is filled before contrast_data and
// drawnEdges read it.
class TestReadableStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void contrast_data();
    void contrast();
    void drawnEdges_data();
    void drawnEdges();
    void sizesKept();

private:
    QPalette palette_;
};

void TestReadableStyle::initTestCase()
{
    // The palette under test is derived from the standard palette of the style the application
    // runs with.
    palette_ = qtplatform::ReadablePalette(QApplication::style()->standardPalette());
}

void TestReadableStyle::contrast_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("least");

    const QColor edge = qtplatform::EdgeColour(palette_);
    const QColor ring = qtplatform::FocusRingColour(palette_);
    // Reads only the Active group. The inactive selection colours are checked in their own row
    // below.
    const auto c = [this](QPalette::ColorRole role) { return palette_.color(QPalette::Active, role); };
    // Edges and the focus ring need 3:1, text needs 4.5:1. The ring is also checked against the
    // edge, so that a focused control can be told from an unfocused one.
    QTest::newRow("edge on window") << edge << c(QPalette::Window) << 3.0;
    QTest::newRow("edge on button face") << edge << c(QPalette::Button) << 3.0;
    QTest::newRow("edge on field") << edge << c(QPalette::Base) << 3.0;
    QTest::newRow("focus ring on window") << ring << c(QPalette::Window) << 3.0;
    QTest::newRow("focus ring on field") << ring << c(QPalette::Base) << 3.0;
    QTest::newRow("focus ring against the edge") << ring << edge << 3.0;
    QTest::newRow("selected text") << c(QPalette::HighlightedText) << c(QPalette::Highlight) << 4.5;
    QTest::newRow("selected text, window inactive")
        << palette_.color(QPalette::Inactive, QPalette::HighlightedText)
        << palette_.color(QPalette::Inactive, QPalette::Highlight) << 4.5;
    QTest::newRow("field text") << c(QPalette::Text) << c(QPalette::Base) << 4.5;
    QTest::newRow("window text") << c(QPalette::WindowText) << c(QPalette::Window) << 4.5;
    // Button captions are drawn in fixed black, not a palette colour, so black is checked against
    // the button face.
    QTest::newRow("button caption") << QColor(Qt::black) << c(QPalette::Button) << 4.5;
}

void TestReadableStyle::contrast()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(double, least);
    const double ratio = ContrastRatio(foreground, background);
    // On failure the message names both colours and gives the ratio to two decimals.
    QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                            .arg(foreground.name(), background.name())
                                            .arg(ratio, 0, 'f', 2)));
}

void TestReadableStyle::drawnEdges_data()
{
    // The element is kept as an int and turned back into a QStyle::PrimitiveElement before
    // drawing.
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("focused");
    // Six rows: entry, button and text area, each unfocused and focused.
    for (const bool focused : {false, true}) {
        const char* state = focused ? ", focused" : "";
        QTest::newRow(qPrintable(QStringLiteral("entry%1").arg(QLatin1String(state))))
            << int(QStyle::PE_FrameLineEdit) << "entry" << focused;
        QTest::newRow(qPrintable(QStringLiteral("button%1").arg(QLatin1String(state))))
            << int(QStyle::PE_PanelButtonCommand) << "button" << focused;
        QTest::newRow(qPrintable(QStringLiteral("text area%1").arg(QLatin1String(state))))
            << int(QStyle::PE_Frame) << "text area" << focused;
    }
}

// The pixels at the middle of each side are the edge, or the focus ring,
// as the style draws them over the window's colour.
void TestReadableStyle::drawnEdges()
{
    QFETCH(int, element);
    QFETCH(QString, kind);
    QFETCH(bool, focused);

    qtplatform::ReadableStyle style(QStringLiteral("Fusion"));
    // The widget's kind is passed to drawPrimitive along with the option, because a style may draw
    // differently depending on the widget it is given.
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("entry"))
        widget = std::make_unique<QLineEdit>();
    else if (kind == QLatin1String("button"))
        widget = std::make_unique<QPushButton>();
    else
        widget = std::make_unique<QPlainTextEdit>();
    widget->setPalette(palette_);
    // The widget, the option's rect and the image are all 56 by 24. The checked points (0,12),
    // (55,12), (28,0) and (28,23) are therefore the middles of the left, right, top and bottom
    // sides.
    widget->resize(56, 24);

    QStyleOptionFrame option;
    option.initFrom(widget.get());
    option.palette = palette_;
    option.rect = QRect(0, 0, 56, 24);
    option.lineWidth = 1;
    // Focus is set or cleared here explicitly, because initFrom copies the widget's own focus, and
    // the row, not the widget, must decide.
    option.state |= QStyle::State_Enabled;
    if (focused)
        option.state |= QStyle::State_HasFocus;
    else
        option.state &= ~QStyle::State_HasFocus;

    // The image is filled with the window colour first, so that any pixel the style does not draw
    // reads as the window behind the control.
    QImage image(56, 24, QImage::Format_RGB32);
    image.fill(palette_.color(QPalette::Window));
    {
        // The painter is scoped so that it has finished before the pixels are read.
        QPainter painter(&image);
        style.drawPrimitive(static_cast<QStyle::PrimitiveElement>(element), &option, &painter,
                            widget.get());
    }
    const QColor expected = focused ? qtplatform::FocusRingColour(palette_) : qtplatform::EdgeColour(palette_);
    // Each midpoint must be exactly the expected colour, with no blending.
    for (const QPoint at : {QPoint(0, 12), QPoint(55, 12), QPoint(28, 0), QPoint(28, 23)})
        QCOMPARE(image.pixelColor(at), expected);
    // The pixel one step inside the left edge is checked too, because the focus ring is two pixels
    // wide.
    if (focused) // two pixels wide
        QCOMPARE(image.pixelColor(1, 12), expected);
}

void TestReadableStyle::sizesKept()
{
    // QStyleFactory::create returns a new style, owned here, and it serves as the plain Fusion
    // reference.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    qtplatform::ReadableStyle readable(QStringLiteral("Fusion"));
    // Frame width, button margin and focus-frame margins must match Fusion exactly.
    for (const QStyle::PixelMetric metric : {QStyle::PM_DefaultFrameWidth, QStyle::PM_ButtonMargin,
                                              QStyle::PM_FocusFrameHMargin, QStyle::PM_FocusFrameVMargin})
        QCOMPARE(readable.pixelMetric(metric), fusion->pixelMetric(metric));
    // A line edit under each style must ask for the same size, so the readable style moves no
    // control.
    QLineEdit plain;
    plain.setStyle(fusion.get());
    QLineEdit styled;
    styled.setStyle(&readable);
    QCOMPARE(styled.sizeHint(), plain.sizeHint());
}

QTEST_MAIN(TestReadableStyle)
#include "tst_qt_readable_style.moc"
