#include "platform_qt/qt_window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace qtplatform {

namespace {

// Once the window is on the screen, with the frame the window manager drew
// around it, a frame whose top or left edge lies off the usable area is
// moved back onto it: the title bar and the menu stay reachable.
class TopLeftGuard final : public QObject {
public:
    TopLeftGuard(QWidget* window, QWindow* handle) : QObject(handle), window_(window)
    {
        handle->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !window_ || !window_->isVisible())
            return false;
        const QScreen* screen = window_->screen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            const QRect frame = window_->frameGeometry();
            QPoint shift(std::max(0, area.left() - frame.left()), std::max(0, area.top() - frame.top()));
            if (!shift.isNull())
                window_->move(window_->pos() + shift);
        }
        watched->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    if (frame.width() > area.width())
        frame.moveLeft(area.left());
    if (frame.height() > area.height())
        frame.moveTop(area.top());
    window->move(frame.topLeft());
    // The position is the frame's: a window manager that draws the frame
    // when it maps the window puts the frame's top-left corner there (north-
    // west gravity), not the client area's, whose title bar would then lie
    // above it. Where Qt asks for the client area's place all the same, the
    // guard puts the frame right once it is known.
    if (QWindow* handle = window->windowHandle()) {
        handle->setFramePosition(frame.topLeft());
        new TopLeftGuard(window, handle);
    }
}

} // namespace qtplatform
