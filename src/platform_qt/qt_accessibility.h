#pragma once
// What assistive technology (a screen reader, through AT-SPI or UI
// Automation) reaches of the program's controls, beyond Qt's defaults.

#include <functional>

class QLineEdit;
class QString;
class QWidget;

namespace qtplatform {

// A top-level window built on a plain QWidget, exposed with the role of a
// window (Qt exposes it as a client area) and named by its title.
void ExposeAsWindow(QWidget* window);

// A panel that frames other controls, exposed as a group of them (Qt
// exposes a QFrame with the role screen readers announce as a window frame).
void ExposeAsGroup(QWidget* panel);

// Text that assistive technology sets in the entry (its value, or an edit
// through the editable-text interface) does not reach the entry: it is
// handed, as the entry's whole new text, to `offered`, after the call that
// brought it has returned, so that a dialog shown then does not hold up the
// screen reader. Call it before the entry is first reached.
void RouteAccessibleText(QLineEdit* entry, std::function<void(const QString&)> offered);

} // namespace qtplatform
