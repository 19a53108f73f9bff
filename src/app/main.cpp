#include "app/program.h"
#include "app/windows.h"
#include "platform/application.h"
#include "platform/qt_user_interface.h"
#include "worksheet/worksheet_window.h"

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    platform::QtUserInterface ui;
    platform::Install(&ui);
    SetProgramStrings();
    CreateProgramWindows();
    // Closing the worksheet, the only visible window then, ends the loop.
    frmTemplate->show();
    app.exec();
    DestroyProgramWindows();
    platform::Install(nullptr);
    return 0;
}
