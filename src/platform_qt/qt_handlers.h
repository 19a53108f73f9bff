#pragma once
// Connecting a control's event to its window's handler. A failure the handler
// throws (a file or printer error) is shown in the error box right there, so
// it never unwinds through Qt's signal delivery, which does not support it.

#include <QObject>

#include "ui/user_interface.h"

namespace qtplatform {

template <typename Sender, typename Signal, typename Window>
void ConnectHandler(Sender* sender, Signal signal, Window* window, void (Window::*handler)())
{
    QObject::connect(sender, signal, window, [window, handler] {
        ui::RunReportingErrors([window, handler] { (window->*handler)(); });
    });
}

} // namespace qtplatform
