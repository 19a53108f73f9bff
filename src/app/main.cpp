#include <QLabel>

#include "app/program.h"
#include "platform/application.h"
#include "platform/qt_user_interface.h"

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    platform::QtUserInterface ui;
    platform::Install(&ui);
    SetProgramStrings();
    QLabel placeholder(QString::fromStdString(ProgramTitle));
    placeholder.show();
    const int rc = app.exec();
    platform::Install(nullptr);
    return rc;
}
