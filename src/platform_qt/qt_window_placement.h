#pragma once

class QWidget;

namespace platform {

// Centres the window, frame included, in the usable area of its screen.
void CentreOnScreen(QWidget* window);

} // namespace platform
