#include <cstdlib>

#include "analysis_app/analysis_program.h"
#include "analysis_window/planning_tab.h"
#include "platform_qt/qt_application.h"
#include "platform_qt/qt_user_interface.h"
#include "ui/user_interface.h"

int main(int argc, char** argv)
{
    qtplatform::Application app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("NALF_it Analisi"));
    app.Identify(QStringLiteral(NALF_ANALYSIS_APP_ID), QStringLiteral(":/icon"));
    qtplatform::QtUserInterface userInterface;
    ui::Install(&userInterface);
    const int status = analysisapp::RunAnalysisProgram(analysisapp::StateFilePath());
    ui::Install(nullptr);
    // A cancelled search for the smallest n may still be running on its
    // worker: it writes nothing, and the inputs are saved, so the process
    // ends without waiting for it.
    if (analysiswindow::PlanningTab::RunningWorkers() > 0)
        std::_Exit(status);
    return status;
}
