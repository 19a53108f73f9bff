#pragma once
// The application object: a QApplication whose event delivery shows any
// platform failure thrown by a handler in the error box, so that no exception
// crosses Qt's event loop and the program goes on.

#include <QApplication>

namespace platform {

class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
