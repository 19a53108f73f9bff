#pragma once
// What both windows build their controls from: the two faces, the fitting of
// captions drawn for narrower faces, the command buttons and the panels.

#include <QFont>
#include <QFrame>

class QLabel;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace platform {

// "System": the desktop's own UI face at the given pixel size.
QFont SystemFont(int pixels, bool bold);

// "Courier New", asked for by name; where it is missing fontconfig
// substitutes its metric twin (Liberation Mono).
QFont CourierNewFont(int pixels);

// The layouts were drawn for narrower faces than many desktops use. These
// keep a caption whole: a label grows to the right, a button's face shrinks
// a pixel at a time until its caption fits.
void FitCaption(QLabel* label);
void FitCaption(QPushButton* button);

// A command button: objectName name, accessible name the caption, "System"
// 13 px bold in black, the caption fitted, and Enter clicking it when focused.
QPushButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                               const QRect& geometry);

// A bevelled panel without caption, raised or sunken.
QFrame* MakePanel(QWidget* parent, const QString& name, const QString& accessibleName,
                  QFrame::Shadow shadow, const QRect& geometry);

} // namespace platform
