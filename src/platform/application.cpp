/*
 * Runs each event delivery inside RunReportingErrors; if the delivery throws and that call
 * returns, the event counts as not handled.
 */
#include "platform/application.h"

#include "platform/user_interface.h"

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunReportingErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace platform
