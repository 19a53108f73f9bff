#pragma once
// The "Pianificazione" tab: the scenario typed in its fields -> the planning
// model (analysis/planning_model.h: nalf_it-power's own reader and solver)
// -> the refusals beside their fields, or a worker thread that computes the
// answer and the curve -> the result labels and the picture. While the
// worker runs the tab shows it is busy and Escape or "Annulla calcolo"
// cancels: the curve stops between two powers, a search for the smallest n
// runs to its end on the worker and its result is dropped. It saves
// nothing: app/ keeps its inputs through Inputs() and RestoreInputs().

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "analysis/planning_model.h"

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace analysiswindow {

class PowerCurveView;

class PlanningTab : public QWidget {
    Q_OBJECT
public:
    // decimal: the user's decimal separator, for every figure shown.
    explicit PlanningTab(char decimal, QWidget* parent = nullptr);
    ~PlanningTab() override;

    std::map<std::string, std::string> Inputs() const;
    void RestoreInputs(const std::map<std::string, std::string>& inputs);

    // Whether a computation is under way (the busy state, once shown).
    bool IsComputing() const { return job_ != nullptr; }
    // How long a computation runs before the busy state shows (100 ms).
    void SetBusyDelay(int milliseconds);
    // The computation the worker runs: analysis::ComputePlanning, which
    // tests replace (a slow one, to cancel it). Called on the worker thread
    // with its own copy of the question.
    using Computation = std::function<bool(const analysis::PowerQuestion&, const std::atomic<bool>& cancelled,
                                           analysis::PlanningOutcome&)>;
    void SetComputation(Computation computation) { computation_ = std::move(computation); }
    // Workers still running, in this process, cancelled ones included (a
    // search for the smallest n cannot be stopped): the program's end need
    // not wait for them, since they write nothing.
    static int RunningWorkers();

    // The narrowest the tab can be: the columns one above the other. The
    // scrolling panel it sits in may then make it as narrow as its view,
    // and resizeEvent chooses the columns' arrangement.
    QSize minimumSizeHint() const override;

signals:
    // A computation ended: its results are shown (finished) or it was
    // refused or cancelled (not).
    void computationEnded(bool finished);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;

    void testChanged();
    void computeClicked();
    void cancelClicked();
    void enterPressed();
    void showBusy();
    void finished(const std::shared_ptr<Job>& job, bool done, const analysis::PlanningOutcome& outcome);

    analysis::PlanningInputs ReadFields() const;
    void FillFields(const analysis::PlanningInputs& inputs);
    void ShowRefusals(const std::vector<analysis::PlanningRefusal>& refusals);
    void ClearResults(const QString& why);
    void EndJob();
    void Reflow();
    QLineEdit* Field(analysis::PlanningField field) const;
    QLabel* ErrorLabel(analysis::PlanningField field) const;

    char decimal_;
    // In the layout's order.
    QComboBox* cmbTest_;
    QLineEdit* edtEffectX_;
    QLineEdit* edtEffectY_;
    QLineEdit* edtR_;
    QLineEdit* edtAlpha_;
    QComboBox* cmbTails_;
    QComboBox* cmbCase_;
    QRadioButton* rbPower_;
    QLineEdit* edtN_;
    QRadioButton* rbSampleSize_;
    QLineEdit* edtTarget_;
    QPushButton* btnCompute_;
    QPushButton* btnCancel_;
    QProgressBar* barBusy_;
    QLabel* lblStatus_;
    std::vector<QLabel*> resultCaptions_;
    std::vector<QLabel*> resultValues_;
    QLabel* lblSummary_;
    QLabel* lblScenario_;
    PowerCurveView* picture_;
    std::vector<QLabel*> errors_;  // by PlanningField
    QBoxLayout* columns_;
    QWidget* inputsColumn_;
    QWidget* resultsColumn_;

    std::shared_ptr<Job> job_;
    analysis::PowerQuestion question_;
    QTimer* busyTimer_;
    Computation computation_ = analysis::ComputePlanning;
};

} // namespace analysiswindow
