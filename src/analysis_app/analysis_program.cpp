/*
 * Runs the analysis window from start to end. It restores both tabs' inputs from the state file,
 * runs the Qt event loop, and then writes the inputs back only if they changed. The state is a map
 * keyed by section name, with one section per tab.
 */
#include "analysis_app/analysis_program.h"

#include <memory>

#include <QApplication>

#include "analysis/analysis_state.h"
#include "analysis_window/analysis_window.h"
#include "analysis_window/planning_tab.h"
#include "analysis_window/single_case_tab.h"
#include "platform/data_folder.h"
#include "platform/io_error.h"
#include "ui/user_interface.h"

namespace analysisapp {
namespace {

// These are the section keys in the state file; inputs saved under a different key are not read
// back.
constexpr const char* SingleCaseSection = "caso_singolo";
constexpr const char* PlanningSection = "pianificazione";

} // namespace

std::string StateFilePath()
{
    // If the data folder cannot be located, the path is empty, and RunAnalysisProgram then loads
    // and saves nothing.
    try {
        return platform::RunningProgramDataFilePath(analysis::StateFileName);
    } catch (const platform::PlatformError&) {
        return {};
    }
}

int RunAnalysisProgram(const std::string& statePath)
{
    analysis::AnalysisState state = statePath.empty() ? analysis::AnalysisState{}
                                                      : analysis::LoadAnalysisState(statePath);
    auto window = std::make_unique<analysiswindow::AnalysisWindow>();
    // Created with a bare new because AddTab hands each tab to a scroll area, which becomes its Qt
    // parent and owner.
    auto* single = new analysiswindow::SingleCaseTab;
    auto* planning = new analysiswindow::PlanningTab(ui::DecimalSeparator());
    single->RestoreInputs(state[SingleCaseSection]);
    planning->RestoreInputs(state[PlanningSection]);
    // The tabs' access keys are letters neither tab uses for its own controls.
    window->AddTab(single, QStringLiteral("Caso sin&golo"));
    window->AddTab(planning, QStringLiteral("Pia&nificazione"));
    window->ShowAtDefaultSize();
    const int status = QApplication::exec();

    // Compared with the loaded state, so an unchanged session writes nothing. A failed save is
    // shown to the user but does not change the exit status.
    const analysis::AnalysisState last{{SingleCaseSection, single->Inputs()}, {PlanningSection, planning->Inputs()}};
    if (!statePath.empty() && last != state) {
        try {
            analysis::SaveAnalysisState(statePath, last);
        } catch (const platform::PlatformError& e) {
            ui::Current().ShowErrorBox("Gli ultimi dati inseriti non sono stati salvati in " + statePath + ": "
                                       + e.what() + ".");
        }
    }
    // The window and its tabs are destroyed here, after the inputs were read from them.
    window.reset();
    return status;
}

} // namespace analysisapp
