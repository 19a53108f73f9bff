#include "analysis_window/single_case_tab.h"

namespace analysiswindow {

SingleCaseTab::SingleCaseTab(QWidget* parent) : QWidget(parent) {}

std::map<std::string, std::string> SingleCaseTab::Inputs() const { return {}; }

void SingleCaseTab::RestoreInputs(const std::map<std::string, std::string>&) {}

} // namespace analysiswindow
