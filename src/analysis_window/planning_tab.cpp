/*
 * Implements the planning tab. It has inputs for a power question, a Compute action that runs the
 * question on a detached worker thread, and a results column with value rows, a summary and a
 * power curve. computeClicked validates the inputs through analysis::ReadPlanning, then hands a
 * copy of the question and a shared Job to the thread. The thread posts finished back through the
 * Qt event queue only while Job::receiver is set. EndJob clears receiver under the Job's mutex
 * before a new job starts, on cancel, and on the tab's destruction, and finished ignores any job
 * but the current one. Reflow stacks or aligns the two columns on every resize.
 */
#include "analysis_window/planning_tab.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include "analysis_window/power_curve_picture.h"
#include "platform/worker_thread.h"

namespace analysiswindow {

using analysis::PlanningField;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A label that shows a result or a state, named by what it is: its text is
// also its accessible description, which AT-SPI offers with the name (a
// label has no text of its own there once it is named).
void Say(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

// Lists every input field. Refusals are cleared over this list, and errors_ is indexed by each
// field's enum value, so those values must stay below the list's length.
constexpr PlanningField Fields[] = {PlanningField::EffectX, PlanningField::EffectY, PlanningField::R,
                                    PlanningField::Alpha,   PlanningField::N,       PlanningField::Target};

// Counts worker threads still alive across all tabs. main reads it through RunningWorkers to
// decide whether to exit without waiting.
std::atomic<int> runningWorkers{0};

// A refusal's colour: 7:1 against the window's usual light background.
const char* ErrorStyle = "color: #a00000;";

} // namespace

// One computation: its own copy of the question, the flag the numerics read,
// and the tab it reports to (cleared, under the lock, when the tab goes).
struct PlanningTab::Job {
    // The computation reads this flag to stop early, and EndJob sets it.
    std::atomic<bool> cancelled{false};
    // Guards receiver, so a worker never posts to a tab once that tab's EndJob has returned.
    std::mutex mutex;
    // The tab to report to; it becomes null once the job is abandoned.
    PlanningTab* receiver = nullptr;
};

PlanningTab::PlanningTab(char decimal, QWidget* parent) : QWidget(parent), decimal_(decimal)
{
    setObjectName(QStringLiteral("pianificazione"));
    setAccessibleName(QStringLiteral("Pianificazione"));

    // The inputs: a caption, its field, and the field's refusal below it.
    auto* scenario = new QGroupBox(QStringLiteral("Scenario"));
    scenario->setObjectName(QStringLiteral("grpScenario"));
    auto* grid = new QGridLayout(scenario);
    // Sized before any addError runs, because each error label is stored at its field's index.
    errors_.resize(std::size(Fields));
    int row = 0;
    // Each call takes the next grid row. The field's accessible name is its caption without '&',
    // so "&Alfa:" gives "Alfa:".
    const auto addRow = [&](const QString& caption, QWidget* field, const QString& name) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        field->setObjectName(name);
        QString plain = caption;
        field->setAccessibleName(plain.remove(QLatin1Char('&')));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // Puts the refusal label on its own row under its field, hidden until ShowRefusals fills it.
    // It reads Field(f)'s names, so each addError must follow its field's addRow.
    const auto addError = [&](PlanningField f) {
        auto* error = new QLabel;
        error->setObjectName(QStringLiteral("errore_") + Field(f)->objectName());
        error->setStyleSheet(QString::fromLatin1(ErrorStyle));
        error->setWordWrap(true);
        error->setAccessibleName(QStringLiteral("Errore: ") + Field(f)->accessibleName());
        error->hide();
        errors_[static_cast<int>(f)] = error;
        grid->addWidget(error, row++, 1);
    };
    cmbTest_ = new QComboBox;
    cmbTest_->addItem(QStringLiteral("Deficit su X"));
    cmbTest_->addItem(QStringLiteral("Differenza tra X e Y"));
    addRow(QStringLiteral("&Test:"), cmbTest_, QStringLiteral("cmbTest"));
    edtEffectX_ = new QLineEdit;
    addRow(QStringLiteral("Effetto atteso su &X (DS):"), edtEffectX_, QStringLiteral("edtEffettoX"));
    addError(PlanningField::EffectX);
    edtEffectY_ = new QLineEdit;
    addRow(QStringLiteral("Effetto atteso su &Y (DS):"), edtEffectY_, QStringLiteral("edtEffettoY"));
    addError(PlanningField::EffectY);
    edtR_ = new QLineEdit;
    addRow(QStringLiteral("Correlazione &r tra X e Y:"), edtR_, QStringLiteral("edtR"));
    addError(PlanningField::R);
    edtAlpha_ = new QLineEdit;
    addRow(QStringLiteral("&Alfa:"), edtAlpha_, QStringLiteral("edtAlfa"));
    addError(PlanningField::Alpha);
    cmbTails_ = new QComboBox;
    cmbTails_->addItem(QStringLiteral("1 (unilaterale)"));
    cmbTails_->addItem(QStringLiteral("2 (bilaterale)"));
    addRow(QStringLiteral("Cod&e:"), cmbTails_, QStringLiteral("cmbCode"));
    cmbCase_ = new QComboBox;
    cmbCase_->addItem(QStringLiteral("casuale"));
    cmbCase_->addItem(QStringLiteral("fisso"));
    addRow(QStringLiteral("&Modello del caso:"), cmbCase_, QStringLiteral("cmbCaso"));

    // The question: the power at n, or the smallest n for a power.
    auto* question = new QGroupBox(QStringLiteral("Domanda"));
    question->setObjectName(QStringLiteral("grpDomanda"));
    auto* qgrid = new QGridLayout(question);
    // Both fields stay open: typing in one, or entering it, chooses its
    // question, so the keyboard needs no detour through the buttons.
    rbPower_ = new QRadioButton(QStringLiteral("La potenza con questo numero di controlli"));
    rbPower_->setObjectName(QStringLiteral("rbPotenza"));
    rbSampleSize_ = new QRadioButton(QStringLiteral("Il numero minimo di controlli per questa potenza"));
    rbSampleSize_->setObjectName(QStringLiteral("rbNumerosita"));
    auto* goal = new QButtonGroup(this);
    goal->addButton(rbPower_);
    goal->addButton(rbSampleSize_);
    edtN_ = new QLineEdit;
    edtN_->setObjectName(QStringLiteral("edtN"));
    // N and the target are not added through addRow, so their accessible names come from the
    // shared field captions instead.
    edtN_->setAccessibleName(Q(analysis::FieldCaption(PlanningField::N)));
    edtTarget_ = new QLineEdit;
    edtTarget_->setObjectName(QStringLiteral("edtPotenzaDesiderata"));
    edtTarget_->setAccessibleName(Q(analysis::FieldCaption(PlanningField::Target)));
    auto* lblN = new QLabel(QStringLiteral("N&umero di controlli:"));
    lblN->setBuddy(edtN_);
    auto* lblTarget = new QLabel(QStringLiteral("&Potenza desiderata:"));
    lblTarget->setBuddy(edtTarget_);
    qgrid->addWidget(lblN, 0, 0);
    qgrid->addWidget(edtN_, 0, 1);
    qgrid->addWidget(rbPower_, 1, 1);
    qgrid->addWidget(lblTarget, 3, 0);
    qgrid->addWidget(edtTarget_, 3, 1);
    qgrid->addWidget(rbSampleSize_, 4, 1);
    row = 0;
    // Points grid at the question box and sets row by hand, so each refusal lands on the empty row
    // under its field's radio button: row 2 for N and row 5 for the target.
    grid = qgrid;
    row = 2;
    addError(PlanningField::N);
    row = 5;
    addError(PlanningField::Target);

    btnCompute_ = new QPushButton(QStringLiteral("&Calcola"));
    btnCompute_->setObjectName(QStringLiteral("btnCalcola"));
    btnCancel_ = new QPushButton(QStringLiteral("Annulla calc&olo"));
    btnCancel_->setObjectName(QStringLiteral("btnAnnulla"));
    btnCancel_->setAccessibleDescription(QStringLiteral("Ferma il calcolo in corso (Esc)"));
    btnCancel_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCompute_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    barBusy_ = new QProgressBar;
    barBusy_->setObjectName(QStringLiteral("barOccupato"));
    barBusy_->setAccessibleName(QStringLiteral("Calcolo in corso"));
    // A 0–0 range turns the bar into an indeterminate busy indicator.
    barBusy_->setRange(0, 0);
    barBusy_->setTextVisible(false);
    barBusy_->hide();
    lblStatus_ = new QLabel;
    lblStatus_->setObjectName(QStringLiteral("lblStato"));
    lblStatus_->setAccessibleName(QStringLiteral("Stato"));
    lblStatus_->setWordWrap(true);

    inputsColumn_ = new QWidget;
    auto* inputs = new QVBoxLayout(inputsColumn_);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->addWidget(scenario);
    inputs->addWidget(question);
    inputs->addLayout(buttons);
    inputs->addWidget(barBusy_);
    inputs->addWidget(lblStatus_);
    inputs->addStretch();

    // The results: caption and value in pairs, the answer in words, the
    // scenario in words, the picture.
    auto* results = new QGroupBox(QStringLiteral("Risultati"));
    results->setObjectName(QStringLiteral("grpRisultati"));
    auto* rgrid = new QGridLayout(results);
    // Three caption/value pairs are made once; finished shows as many as the answer has rows and
    // hides the rest.
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel;
        auto* value = new QLabel;
        caption->setObjectName(QStringLiteral("lblRisultato%1").arg(i + 1));
        value->setObjectName(QStringLiteral("lblValore%1").arg(i + 1));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Tab focus lets the keyboard reach each value and select its text.
        value->setFocusPolicy(Qt::TabFocus);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        caption->setBuddy(value);
        rgrid->addWidget(caption, i, 0);
        rgrid->addWidget(value, i, 1);
        resultCaptions_.push_back(caption);
        resultValues_.push_back(value);
    }
    rgrid->setColumnStretch(1, 1);
    lblSummary_ = new QLabel;
    lblSummary_->setObjectName(QStringLiteral("lblRisposta"));
    lblSummary_->setAccessibleName(QStringLiteral("Risposta"));
    lblSummary_->setWordWrap(true);
    lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblSummary_->setFocusPolicy(Qt::TabFocus);
    lblScenario_ = new QLabel;
    lblScenario_->setObjectName(QStringLiteral("lblScenario"));
    lblScenario_->setAccessibleName(QStringLiteral("Scenario calcolato"));
    lblScenario_->setWordWrap(true);
    // The summary and scenario span both columns, on the rows after the three pairs.
    rgrid->addWidget(lblSummary_, 3, 0, 1, 2);
    rgrid->addWidget(lblScenario_, 4, 0, 1, 2);
    picture_ = new PowerCurveView(decimal_);
    rgrid->addWidget(picture_, 5, 0, 1, 2);
    rgrid->setRowStretch(5, 1);
    resultsColumn_ = results;

    // The columns start side by side; Reflow sets the direction to top-to-bottom when the width
    // falls short.
    columns_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    columns_->addWidget(inputsColumn_, 0);
    columns_->addWidget(resultsColumn_, 1);

    // The tab order follows the visual order: each question field comes before its radio button,
    // then the buttons, then the selectable results.
    setTabOrder(cmbTest_, edtEffectX_);
    setTabOrder(edtEffectX_, edtEffectY_);
    setTabOrder(edtEffectY_, edtR_);
    setTabOrder(edtR_, edtAlpha_);
    setTabOrder(edtAlpha_, cmbTails_);
    setTabOrder(cmbTails_, cmbCase_);
    setTabOrder(cmbCase_, edtN_);
    setTabOrder(edtN_, rbPower_);
    setTabOrder(rbPower_, edtTarget_);
    setTabOrder(edtTarget_, rbSampleSize_);
    setTabOrder(rbSampleSize_, btnCompute_);
    setTabOrder(btnCompute_, btnCancel_);
    setTabOrder(btnCancel_, resultValues_[0]);
    setTabOrder(resultValues_[0], resultValues_[1]);
    setTabOrder(resultValues_[1], resultValues_[2]);
    setTabOrder(resultValues_[2], lblSummary_);

    // The busy display waits 100 ms, so a quick computation ends without flashing the bar and
    // cursor; SetBusyDelay changes the wait.
    busyTimer_ = new QTimer(this);
    busyTimer_->setSingleShot(true);
    busyTimer_->setInterval(100);

    connect(cmbTest_, &QComboBox::currentIndexChanged, this, &PlanningTab::testChanged);
    // textEdited fires only on the user's typing, so the setText calls in FillFields do not change
    // the chosen question.
    connect(edtN_, &QLineEdit::textEdited, rbPower_, [this] { rbPower_->setChecked(true); });
    connect(edtTarget_, &QLineEdit::textEdited, rbSampleSize_, [this] { rbSampleSize_->setChecked(true); });
    // Entering either field by focus also chooses its question; see eventFilter.
    edtN_->installEventFilter(this);
    edtTarget_->installEventFilter(this);
    connect(btnCompute_, &QPushButton::clicked, this, &PlanningTab::computeClicked);
    connect(btnCancel_, &QPushButton::clicked, this, &PlanningTab::cancelClicked);
    connect(busyTimer_, &QTimer::timeout, this, &PlanningTab::showBusy);
    // Return, Enter and Escape act anywhere inside the tab through WidgetWithChildrenShortcut;
    // Enter goes through enterPressed and Escape cancels.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, &PlanningTab::enterPressed);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &PlanningTab::cancelClicked);

    // Defaults come first; the app then replaces them through RestoreInputs.
    FillFields(analysis::DefaultPlanningInputs(decimal_));
    ClearResults(QStringLiteral("Scrivere lo scenario e premere Calcola."));
}

// Destruction abandons any running job, so its late result is not delivered to this tab.
PlanningTab::~PlanningTab() { EndJob(); }

int PlanningTab::RunningWorkers() { return runningWorkers.load(); }

void PlanningTab::SetBusyDelay(int milliseconds) { busyTimer_->setInterval(milliseconds); }

std::map<std::string, std::string> PlanningTab::Inputs() const
{
    // Saved from the fields' current contents through ReadFields, whether or not they were ever
    // computed.
    return analysis::PlanningInputsToState(ReadFields());
}

void PlanningTab::RestoreInputs(const std::map<std::string, std::string>& inputs)
{
    // Goes through FillFields, so the enabled state of Y and r follows the restored test.
    FillFields(analysis::PlanningInputsFromState(inputs, decimal_));
}

QLineEdit* PlanningTab::Field(PlanningField field) const
{
    switch (field) {
    case PlanningField::EffectX: return edtEffectX_;
    case PlanningField::EffectY: return edtEffectY_;
    case PlanningField::R: return edtR_;
    case PlanningField::Alpha: return edtAlpha_;
    case PlanningField::N: return edtN_;
    case PlanningField::Target: return edtTarget_;
    }
    // Reached only by a value outside the listed cases; a valid pointer is returned so callers
    // never get null.
    return edtEffectX_;
}

QLabel* PlanningTab::ErrorLabel(PlanningField field) const { return errors_[static_cast<int>(field)]; }

analysis::PlanningInputs PlanningTab::ReadFields() const
{
    analysis::PlanningInputs in;
    // In each combo box, index 1 is the second item: the difference test, two tails, and the fixed
    // case.
    in.test = cmbTest_->currentIndex() == 1 ? analysis::PlanningTest::Difference : analysis::PlanningTest::Deficit;
    in.effectX = edtEffectX_->text().toStdString();
    in.effectY = edtEffectY_->text().toStdString();
    in.r = edtR_->text().toStdString();
    in.alpha = edtAlpha_->text().toStdString();
    in.tails = cmbTails_->currentIndex() == 1 ? 2 : 1;
    in.fixedCase = cmbCase_->currentIndex() == 1;
    in.goal = rbSampleSize_->isChecked() ? analysis::PlanningGoal::SampleSize : analysis::PlanningGoal::Power;
    in.n = edtN_->text().toStdString();
    in.target = edtTarget_->text().toStdString();
    return in;
}

void PlanningTab::FillFields(const analysis::PlanningInputs& in)
{
    {
        // Signals are blocked so setting the test does not run testChanged, which would overwrite
        // the tails restored below.
        const QSignalBlocker block(cmbTest_);
        cmbTest_->setCurrentIndex(in.test == analysis::PlanningTest::Difference ? 1 : 0);
    }
    edtEffectX_->setText(Q(in.effectX));
    edtEffectY_->setText(Q(in.effectY));
    edtR_->setText(Q(in.r));
    edtAlpha_->setText(Q(in.alpha));
    cmbTails_->setCurrentIndex(in.tails == 2 ? 1 : 0);
    cmbCase_->setCurrentIndex(in.fixedCase ? 1 : 0);
    (in.goal == analysis::PlanningGoal::SampleSize ? rbSampleSize_ : rbPower_)->setChecked(true);
    edtN_->setText(Q(in.n));
    edtTarget_->setText(Q(in.target));
    // With testChanged blocked above, the enabled states are set here from the fields as read
    // back.
    const analysis::PlanningInputs now = ReadFields();
    edtEffectY_->setEnabled(analysis::UsesField(now, PlanningField::EffectY));
    edtR_->setEnabled(analysis::UsesField(now, PlanningField::R));
}

void PlanningTab::testChanged()
{
    // Runs only on changes the user makes; FillFields blocks it.
    const analysis::PlanningInputs in = ReadFields();
    edtEffectY_->setEnabled(analysis::UsesField(in, PlanningField::EffectY));
    edtR_->setEnabled(analysis::UsesField(in, PlanningField::R));
    // Each test's usual tails, as nalf_it-power takes them by default.
    cmbTails_->setCurrentIndex(in.test == analysis::PlanningTest::Difference ? 1 : 0);
}

bool PlanningTab::eventFilter(QObject* watched, QEvent* event)
{
    // Focus on N or the target, as from Tab, chooses that field's question; the event is still
    // passed on.
    if (event->type() == QEvent::FocusIn) {
        if (watched == edtN_)
            rbPower_->setChecked(true);
        else if (watched == edtTarget_)
            rbSampleSize_->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void PlanningTab::enterPressed()
{
    // Enter computes, except on a button, which it presses.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
        // Compute itself falls through and is run directly, which has the same effect as clicking
        // it.
        if (button != btnCompute_) {
            button->click();
            return;
        }
    }
    computeClicked();
}

void PlanningTab::ShowRefusals(const std::vector<analysis::PlanningRefusal>& refusals)
{
    // All refusals are cleared first, so a field corrected since the last attempt loses its
    // message.
    for (const PlanningField f : Fields) {
        Say(ErrorLabel(f), QString());
        ErrorLabel(f)->hide();
        Field(f)->setAccessibleDescription(QString());
    }
    // Each refusal is shown under its field and set as that field's accessible description; two
    // refusals for one field leave the second one's text.
    for (const analysis::PlanningRefusal& r : refusals) {
        Say(ErrorLabel(r.field), Q(r.text));
        ErrorLabel(r.field)->show();
        Field(r.field)->setAccessibleDescription(Q(r.text));
    }
    // Focus goes to the first refusal's field, in the order ReadPlanning returned them.
    if (!refusals.empty())
        Field(refusals.front().field)->setFocus(Qt::OtherFocusReason);
}

void PlanningTab::ClearResults(const QString& why)
{
    // Hides every result pair, since the answer's rows are shown only by finished.
    for (std::size_t i = 0; i < resultValues_.size(); ++i) {
        resultCaptions_[i]->hide();
        resultValues_[i]->hide();
    }
    Say(lblSummary_, why);
    Say(lblScenario_, QString());
    // An empty curve with a description saying there is nothing to draw.
    picture_->SetCurve({}, QStringLiteral("Nessun grafico: nessun calcolo."));
}

void PlanningTab::EndJob()
{
    // The timer is stopped first so showBusy cannot show the bar after the job is gone.
    busyTimer_->stop();
    if (job_) {
        // Held under the Job's mutex: the worker either posted before this point, and finished
        // then drops that result as stale, or it finds receiver null and posts nothing.
        const std::lock_guard lock(job_->mutex);
        job_->cancelled = true;
        job_->receiver = nullptr;
    }
    // The tab lets go of the job; the worker's own shared copy keeps it alive until the thread
    // ends.
    job_.reset();
    barBusy_->hide();
    // Focus leaves the cancel button before the button is disabled.
    if (btnCancel_->hasFocus())
        btnCompute_->setFocus(Qt::OtherFocusReason);
    btnCancel_->setEnabled(false);
    unsetCursor();
}

void PlanningTab::computeClicked()
{
    // Any running job is abandoned before a new one starts, so at most one job reports to this
    // tab.
    EndJob();
    const analysis::PlanningRead read = analysis::ReadPlanning(ReadFields(), decimal_);
    ShowRefusals(read.refusals);
    if (!read.refusals.empty()) {
        ClearResults(QStringLiteral("Nessun risultato: correggere i dati segnati."));
        Say(lblStatus_, QStringLiteral("Dati da correggere."));
        emit computationEnded(false);
        return;
    }
    // Kept so finished shows the answer against the question it was computed for, even if the
    // fields change meanwhile.
    question_ = read.question;
    auto job = std::make_shared<Job>();
    job->receiver = this;
    job_ = job;
    btnCancel_->setEnabled(true);
    Say(lblStatus_, QString());
    busyTimer_->start();
    // Counted before the thread exists, so RunningWorkers cannot miss it.
    ++runningWorkers;
    // The worker captures the shared Job, a copy of the question and a copy of the computation,
    // and touches no widget.
    std::thread([job, question = read.question, compute = computation_]() mutable {
        platform::PrepareWorkerThread();
        {
            analysis::PlanningOutcome outcome;
            const bool done = compute(question, job->cancelled, outcome);
            // The lock is held while posting, so EndJob cannot clear receiver between the check
            // and the post. The queued call runs finished on the tab's thread, and Qt drops it if
            // tab, its context object, is destroyed first.
            const std::lock_guard lock(job->mutex);
            if (job->receiver != nullptr) {
                PlanningTab* tab = job->receiver;
                QMetaObject::invokeMethod(
                    tab, [tab, job, done, outcome] { tab->finished(job, done, outcome); }, Qt::QueuedConnection);
            }
        }
        // The worker releases its Job before it counts itself out.
        job.reset();
        --runningWorkers;
    }).detach();
}

void PlanningTab::showBusy()
{
    // A job that ended before the delay shows nothing.
    if (!job_)
        return;
    barBusy_->show();
    Say(lblStatus_, QStringLiteral("Calcolo in corso\xE2\x80\xA6 (Esc per annullare)"));
    setCursor(Qt::BusyCursor);
}

void PlanningTab::cancelClicked()
{
    // With no job, Escape or Cancel does nothing, leaving the results and status as they are.
    if (!job_)
        return;
    EndJob();
    ClearResults(QStringLiteral("Calcolo annullato."));
    Say(lblStatus_, QStringLiteral("Calcolo annullato."));
    emit computationEnded(false);
}

void PlanningTab::finished(const std::shared_ptr<Job>& job, bool done, const analysis::PlanningOutcome& outcome)
{
    // Comparing shared pointers tells the current job from any earlier one.
    if (job != job_)
        return;  // a computation replaced or cancelled since
    EndJob();
    // A false done is shown as a cancellation with no results.
    if (!done) {
        ClearResults(QStringLiteral("Calcolo annullato."));
        emit computationEnded(false);
        return;
    }
    const analysis::PlanningShown shown = analysis::ShowPlanning(question_, outcome.answer, decimal_);
    for (std::size_t i = 0; i < resultValues_.size(); ++i) {
        // A two-row answer, for example, shows pairs 1 and 2 and hides pair 3.
        const bool used = i < shown.rows.size();
        resultCaptions_[i]->setVisible(used);
        resultValues_[i]->setVisible(used);
        if (used) {
            resultCaptions_[i]->setText(Q(shown.rows[i].caption));
            Say(resultValues_[i], Q(shown.rows[i].value));
            // Named by its caption without the colon, which the caption
            // label itself is named by.
            QString name = Q(shown.rows[i].caption);
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            resultValues_[i]->setAccessibleName(name);
        }
    }
    Say(lblSummary_, Q(shown.summary));
    Say(lblScenario_, Q(shown.scenario));
    // The picture's description reads, for example, "La potenza da 3 a 60 controlli (scala
    // logaritmica). " followed by the summary; the scale note appears only when logAxis is set.
    picture_->SetCurve(outcome.curve, QStringLiteral("La potenza da 3 a %1 controlli%2. %3")
                                          .arg(outcome.curve.nLast)
                                          .arg(outcome.curve.logAxis ? QStringLiteral(" (scala logaritmica)")
                                                                     : QString())
                                          .arg(Q(shown.summary)));
    Say(lblStatus_, QStringLiteral("Calcolo completato."));
    // Reflowed again because the new texts change the columns' widths.
    Reflow();
    // Below the inputs (a narrow window, a large scale) the answer is
    // brought into the scrolling panel's view.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            QScrollBar* bar = scroll->verticalScrollBar();
            const int top = resultsColumn_->mapTo(this, QPoint(0, 0)).y();
            if (top > bar->value() + scroll->viewport()->height() / 2)
                bar->setValue(top);
            break;
        }
    emit computationEnded(true);
}

QSize PlanningTab::minimumSizeHint() const
{
    // Reports the wider and the taller of the two columns' minimums, plus margins, not the
    // side-by-side sum. The scroll area can then narrow the tab, and Reflow stacks the columns.
    const QMargins m = columns_->contentsMargins();
    const QSize inputs = inputsColumn_->minimumSizeHint();
    const QSize results = resultsColumn_->minimumSizeHint();
    return {std::max(inputs.width(), results.width()) + m.left() + m.right(),
            std::max(inputs.height(), results.height()) + m.top() + m.bottom()};
}

void PlanningTab::resizeEvent(QResizeEvent* event)
{
    // The direction is set before the base handler, so the layout uses the direction that fits
    // this size.
    Reflow();
    QWidget::resizeEvent(event);
}

void PlanningTab::Reflow()
{
    // Side by side when both columns fit at their preferred widths, else the
    // results below the inputs.
    const int wanted = inputsColumn_->sizeHint().width() + resultsColumn_->minimumSizeHint().width()
                       + columns_->spacing() + columns_->contentsMargins().left()
                       + columns_->contentsMargins().right();
    const auto direction = width() >= wanted ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it changes, so a resize that keeps it causes no relayout.
    if (columns_->direction() != direction)
        columns_->setDirection(direction);
}

} // namespace analysiswindow
