#pragma once

class QWidget;

namespace platform {

// Asks the window manager for a title bar with no buttons and no window
// menu: the window can be moved, not minimised, maximised or closed from its
// frame. Qt's window flags say this on Windows. On X11 Qt leaves the
// functions of a customised title bar unset, which managers read as
// "everything allowed", so the Motif hints are set here, functions and
// decorations both. Some managers (openbox) let no hint of a normal window
// remove its close and minimise buttons; where the manager says it still
// offers them, the window's frame is asked to go without a title bar, so
// that no button is drawn. Requests that reach the window all the same
// (keyboard shortcuts) need a sensible meaning in the window itself.
// Call it from the window's show event, before the window is mapped.
void ShowTitleBarWithoutButtons(QWidget* window);

} // namespace platform
