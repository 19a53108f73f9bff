#pragma once
// The application object: a QApplication whose event delivery shows any
// platform failure thrown by a handler in the error box, so that no exception
// crosses Qt's event loop and the program goes on.

#include <QApplication>

namespace qtplatform {

class Application final : public QApplication {
public:
    // The program reads no command line: of main's arguments Qt is given the
    // program's name alone, so its own options (-style, -reverse, -platform,
    // …) change nothing. Environment variables such as QT_QPA_PLATFORM still
    // apply. Qt keeps no settings file either (KeepNoQtSettings).
    // Qt's own dialogs (the file dialog, its completer, printing) speak
    // Italian, as the program does, whatever the user's locale.
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The desktop entry's id, which desktops (Wayland included) match the
    // windows with, and the windows' icon: the PNG files of the resource
    // folder iconFolder, each one size of the same picture.
    void Identify(const QString& desktopEntryId, const QString& iconFolder);
};

// Installs Qt's Italian translation of its own texts: from Qt's translations
// folder, else from "translations" beside the executable (where a portable
// copy carries it). False when neither has it.
bool LoadItalianQtTranslation();

// Qt's own widgets remember state in a settings file of the user's (the file
// dialog its last folder, history and column widths, read at the next run).
// The program keeps no configuration: this points Qt's settings at a path
// where no file can exist, so nothing is read from or written there.
void KeepNoQtSettings();

} // namespace qtplatform
