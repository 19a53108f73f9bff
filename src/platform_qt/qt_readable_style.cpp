#include "platform_qt/qt_readable_style.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace qtplatform {

namespace {

// The edge: about 3.4:1 against the light grey of a window, 3.9:1 against
// white. Not darker: the focus ring must stand 3:1 away from it too.
const QColor Edge(0x80, 0x80, 0x80);
// Selection and focus: a dark blue, 3.6:1 against the edge and over 12:1
// against the window; white text on it reads at over 14:1.
const QColor Selection(0x06, 0x28, 0x5a);

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

// Draws a rectangle `width` pixels wide just inside `rect`.
void Outline(QPainter* painter, const QRect& rect, const QColor& colour, int width)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < width; ++i) {
        painter->setPen(colour);
        painter->drawRect(rect.adjusted(i, i, -1 - i, -1 - i));
    }
    painter->restore();
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette ReadablePalette(QPalette base)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        base.setColor(group, QPalette::Highlight, Selection);
        base.setColor(group, QPalette::HighlightedText, Qt::white);
        base.setColor(group, QPalette::Dark, Edge);
    }
    return base;
}

QColor EdgeColour(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::Dark); }

QColor FocusRingColour(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool textField = element == PE_FrameLineEdit
                           || (element == PE_Frame && qobject_cast<const QAbstractScrollArea*>(widget));
    if (!textField && element != PE_PanelButtonCommand)
        return;
    const bool focused = (option->state & State_HasFocus) && (option->state & State_Enabled);
    if (focused)
        Outline(painter, option->rect, FocusRingColour(option->palette), 2);
    else
        Outline(painter, option->rect, EdgeColour(option->palette), 1);
}

} // namespace qtplatform
