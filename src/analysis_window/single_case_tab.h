#pragma once
// The "Caso singolo" tab: the figures typed in its fields → the single-case
// model (analysis/single_case_model.h: the batch command's own per-case
// calls) → the shown strings in the result labels, the refusals beside their
// fields, the two pictures and the report. It computes nothing itself and
// saves nothing: app/ keeps its inputs through Inputs() and RestoreInputs().

#include <map>
#include <string>

#include <QWidget>

namespace analysiswindow {

class SingleCaseTab : public QWidget {
    Q_OBJECT
public:
    explicit SingleCaseTab(QWidget* parent = nullptr);

    // Each input field's objectName → its text (a check box: "1" or "0"; the
    // prior: its choice's key), for the saved state.
    std::map<std::string, std::string> Inputs() const;
    // Puts the saved texts back; a name the tab does not know is ignored.
    void RestoreInputs(const std::map<std::string, std::string>& inputs);
};

} // namespace analysiswindow
