/*
 * Starts the program: names the application and its icon, installs the Qt user interface, sets the
 * program strings, builds both windows and runs the event loop with the worksheet shown, then
 * deletes the windows and uninstalls the interface.
 */
#include "app/program_windows.h"
#include "platform/data_folder.h"
#include "platform_qt/qt_application.h"
#include "platform_qt/qt_user_interface.h"
#include "rules/program_strings.h"
#include "worksheet/worksheet_window.h"

int main(int argc, char** argv)
{
    qtplatform::Application app(argc, argv);
    app.Identify(QStringLiteral(NALF_APP_ID), QStringLiteral(":/icon"));
    qtplatform::QtUserInterface userInterface;
    ui::Install(&userInterface);
    // Comes before CreateProgramWindows, which needs ProgramTitle and DataFileName already set.
    rules::SetProgramStrings();
    CreateProgramWindows([] { return platform::RunningProgramDataFilePath(rules::DataFileName); });
    // Closing the worksheet, the only visible window then, ends the loop.
    frmTemplate->show();
    app.exec();
    DestroyProgramWindows();
    ui::Install(nullptr);
    return 0;
}
