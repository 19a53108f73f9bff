#pragma once
// What both windows build their controls from: the two faces, the fitting of
// a caption label, the command buttons and the panels.

#include <QFont>
#include <QFrame>

class QLabel;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace qtplatform {

// "System": the layouts were drawn for the narrow Windows UI face, whose
// nearest match is Arial on Windows and Liberation Sans (Arial's metrics)
// elsewhere; six digits fit in an entry and every caption at full size.
// Without it, the desktop's face.
QFont SystemFont(int pixels, bool bold);

// "Courier New", asked for by name: Windows has it; where it is missing
// fontconfig substitutes its metric twin (Liberation Mono).
QFont CourierNewFont(int pixels);

// Keeps a label's caption whole under a face wider than the layout's: the
// label grows to the right.
void FitCaption(QLabel* label);

// A command button: objectName name, accessible name the caption, "System"
// 13 px bold in black, and Enter clicking it when focused.
QPushButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                               const QRect& geometry);

// A bevelled panel without caption, raised or sunken.
QFrame* MakePanel(QWidget* parent, const QString& name, const QString& accessibleName,
                  QFrame::Shadow shadow, const QRect& geometry);

} // namespace qtplatform
