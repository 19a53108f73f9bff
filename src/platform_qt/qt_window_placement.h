#pragma once

class QWidget;

namespace qtplatform {

// Centres the window, frame included, in the usable area of its screen. A
// window larger than that area is placed with its top-left corner (title
// bar, menu) at the area's top-left in the direction where it does not fit.
void CentreOnScreen(QWidget* window);

} // namespace qtplatform
