#pragma once
// The application object: a QApplication whose event delivery shows any
// platform failure thrown by a handler in the error box, so that no exception
// crosses Qt's event loop and the program goes on.

#include <QApplication>

namespace platform {

class Application final : public QApplication {
public:
    // The program reads no command line: of main's arguments Qt is given the
    // program's name alone, so its own options (-style, -reverse, -platform,
    // …) change nothing. Environment variables such as QT_QPA_PLATFORM still
    // apply. Qt keeps no settings file either (KeepNoQtSettings).
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own widgets remember state in a settings file of the user's (the file
// dialog its last folder, history and column widths, read at the next run).
// The program keeps no configuration: this points Qt's settings at a path
// where no file can exist, so nothing is read from or written there.
void KeepNoQtSettings();

} // namespace platform
