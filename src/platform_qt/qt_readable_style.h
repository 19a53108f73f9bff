#pragma once
// Edges, focus and selection that stand out (WCAG 2.1: a control's edge and
// the focus indication at least 3:1 against what surrounds them, text at
// least 4.5:1). The platform's style keeps drawing everything, at the same
// sizes and places; this style only draws the edges of entries, text
// fields and buttons again in a stronger colour, and a focus ring on them.

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

namespace qtplatform {

// The base palette with a darker selection (its text white) and a
// mid-grey edge colour (the Dark role, which the panels' bevels use too).
QPalette ReadablePalette(QPalette base);

// The colours the style draws with, from a palette.
QColor EdgeColour(const QPalette& palette);
QColor FocusRingColour(const QPalette& palette);

class ReadableStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// The contrast ratio of two colours (WCAG 2.1), from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

} // namespace qtplatform
