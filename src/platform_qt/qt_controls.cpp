/*
 * Builds the shared fonts, command buttons and panels for the Qt windows. Buttons take a bold
 * 13-pixel sans face and keep their given geometry. Panels are framed QFrames that are also
 * exposed to assistive technology as groups.
 */
#include "platform_qt/qt_controls.h"

#include "platform_qt/qt_accessibility.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace qtplatform {

QFont SystemFont(int pixels, bool bold)
{
#ifdef Q_OS_WIN
    const QString Preferred = QStringLiteral("Arial");
#else
    const QString Preferred = QStringLiteral("Liberation Sans");
#endif
    // Falls back to the application font's family when the preferred face is not installed; size
    // and weight are set explicitly either way.
    QFont font(QFontDatabase::hasFamily(Preferred) ? Preferred : QApplication::font().family());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont CourierNewFont(int pixels)
{
    QFont font(QStringLiteral("Courier New"));
    // The TypeWriter hint asks for a monospaced substitute when Courier New itself is missing.
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixels);
    return font;
}

void FitCaption(QLabel* label)
{
    // Only widens to the size hint and never narrows; the height is unchanged.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

QPushButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                               const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(caption.trimmed());
    button->setGeometry(geometry);
    button->setFont(SystemFont(13, true));
    QPalette palette = button->palette();
    // The caption text is forced to black whatever the style's palette gives.
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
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
    // Replaces Qt's frame role with a grouping role, after the accessible name has been set.
    ExposeAsGroup(panel);
    return panel;
}

} // namespace qtplatform
