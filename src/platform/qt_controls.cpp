/*
 * Builds the fonts and standard controls the windows share. A command button takes the bold
 * 13-pixel system face, and FitCaption then shrinks that face until the caption fits the given
 * geometry; labels are widened instead. Panels are plain framed QFrames at a fixed geometry.
 */
#include "platform/qt_controls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace platform {

QFont SystemFont(int pixels, bool bold)
{
    // Only the application font's family is kept; size and weight are set here, so the desktop's
    // own font size never applies.
    QFont font(QApplication::font().family());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont CourierNewFont(int pixels)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixels);
    return font;
}

void FitCaption(QLabel* label)
{
    // Never narrows: the width becomes the larger of the current and the hinted width, and the
    // height is unchanged.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

void FitCaption(QPushButton* button)
{
    const auto neededWidth = [button](const QFont& font) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // Measures the caption in the candidate font rather than the button's current one; the
        // style then adds its margins and bevel, giving the width the style would need.
        const QSize text(QFontMetrics(font).horizontalAdvance(button->text()), button->height());
        return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
    };
    QFont font = button->font();
    // Stops at 9 pixels even if the caption still does not fit. E.g. a 13 px face needing 90 px in
    // an 80 px button steps to 12, then 11, and so on until it fits or reaches 9.
    while (font.pixelSize() > 9 && neededWidth(font) > button->width())
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

QPushButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                               const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Trimmed so that leading or trailing spaces of the caption stay out of the accessible name.
    button->setAccessibleName(caption.trimmed());
    button->setGeometry(geometry);
    button->setFont(SystemFont(13, true));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    // Comes after setFont and setGeometry, since fitting measures against both.
    FitCaption(button);
    button->setAutoDefault(true);
    return button;
}

QFrame* MakePanel(QWidget* parent, const QString& name, const QString& accessibleName,
                  QFrame::Shadow shadow, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setAccessibleName(accessibleName);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(shadow);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

} // namespace platform
