#pragma once
// The windows' two faces, and the fitting of captions drawn for them.

#include <QFont>

class QLabel;
class QPushButton;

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

} // namespace platform
