#pragma once
// What a window's frame offers: the window manager is told which functions
// the window has, so that it draws no button that would do nothing. Qt's
// window flags say this on Windows; on X11 Qt leaves the functions of a
// customised title bar unset, which managers read as "everything allowed",
// so the Motif hints are set here, functions and decorations both. A
// manager may draw buttons all the same (openbox keeps close and minimise on
// every normal window): the window then gives those requests a sensible
// meaning itself.

class QWidget;

namespace qtplatform {

enum WindowFunction : unsigned {
    Move = 1u << 0,
    Resize = 1u << 1,
    Minimise = 1u << 2,
    Close = 1u << 3,
};

// Always a title bar with the caption; a button only for what `functions`
// holds (a window menu with Close). Never maximise. Call it from the
// window's show event, before the window is mapped.
void OfferOnly(QWidget* window, unsigned functions);

// A modal dialog: movable and closable (resizable when asked), never
// minimised or maximised. Where the manager minimises it anyway, it comes
// straight back, since the window behind it takes no input meanwhile.
void MakeModalFrame(QWidget* dialog, bool resizable);

} // namespace qtplatform
