#pragma once
// Whether a control shows its whole text in its own font at its own size,
// measured with the style's own rules, independently of how the program
// chose the font.

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

namespace controlfit {

// The width a text may take in a line edit without scrolling: the style's
// contents rectangle, less the text margins and the two pixels a QLineEdit
// keeps clear on each side of its text.
inline int LineEditTextWidth(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

inline bool TextFits(const QLineEdit& edit, const QString& text)
{
    return QFontMetrics(edit.font()).horizontalAdvance(text) <= LineEditTextWidth(edit);
}

// A push button's caption with the style's margins around it.
inline bool CaptionFits(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QSize text(QFontMetrics(button.font()).horizontalAdvance(button.text()), button.height());
    return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, text, &button).width()
           <= button.width();
}

inline bool CaptionFits(const QLabel& label)
{
    return QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.contentsRect().width();
}

} // namespace controlfit
