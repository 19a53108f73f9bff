#pragma once
// The "Caso singolo" tab: the figures typed in its fields → the single-case
// model (analysis/single_case_model.h, over the batch command's own per-case
// steps, on a worker thread) → the shown strings in the result labels, the
// refusals beside their fields, the two pictures and the report, which is
// copied, saved as text, exported as PDF or CSV, or printed. A control file
// ("Carica controlli…", read by the batch command's reader) can stand for
// the six control figures: its tasks and covariates are chosen among its
// variables, the figures' fields then show the file's and are disabled. It computes
// nothing itself and saves no state: app/ keeps its inputs through Inputs()
// and RestoreInputs().

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "analysis/single_case_model.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrintDialog;
class QPushButton;
class QScrollArea;
class QThread;

namespace analysiswindow {

class PictureView;

class SingleCaseTab : public QWidget {
    Q_OBJECT
public:
    explicit SingleCaseTab(QWidget* parent = nullptr);
    ~SingleCaseTab() override;

    // Each input field's objectName → its text (a check box: "1" or "0"; the
    // prior: "calibrato" or "standard"), for the saved state.
    std::map<std::string, std::string> Inputs() const;
    // Puts saved texts back; a name the tab does not know is ignored.
    void RestoreInputs(const std::map<std::string, std::string>& inputs);

    // The dialogs, which tests replace: true when the user accepted.
    std::function<bool(QFileDialog&)> execSaveDialog;
    std::function<bool(QPrintDialog&)> execPrintDialog;
    std::function<bool(QFileDialog&)> execOpenDialog;
    // Where the worksheet keeps its data file ("Importa dal foglio di lavoro").
    std::function<std::string()> worksheetDataFile;
    // The date printed on the report's pages.
    std::function<QString()> today;

signals:
    // A computation has ended and its results (or refusals) are shown.
    void computed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildInputs();
    void BuildResults();
    void BuildPictures();
    void BuildReport();
    void Reflow();

    void CalcolaClick();
    void ImportaClick();
    void CopiaClick();
    void SalvaRelazioneClick();
    void EsportaPdfClick();
    void StampaClick();
    void EsportaCsvClick();
    void CaricaControlliClick();
    void UsaDigitatiClick();
    void ControlChoiceChanged();
    // Reads the control file at path: true when the batch command's reader
    // accepts it (the choices are then listed), else its refusal is shown.
    bool LoadControlFile(const QString& path);
    void ShowControlRefusal(const QString& text);
    void UseTypedFigures();
    // The covariates' check boxes, values and refusals removed.
    void ClearCovariates();
    void ApplyTabOrder();
    void CancelComputation();

    analysis::SingleCaseInputs ReadInputs() const;
    void ShowResult(const analysis::SingleCaseResult& result);
    void SetBusy(bool busy);
    // The path the user chose in the save dialog (its extension added when
    // none was typed), or empty.
    QString AskSavePath(const QString& title, const QString& filter, const QString& suffix, const QString& name);
    void SaveBytes(const QString& path, const QByteArray& bytes, const QString& what);

    char separator_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QGridLayout* columns_ = nullptr;
    int columnCount_ = 0;

    // Inputs, in reading order.
    QGroupBox* inputsGroup_ = nullptr;
    QLineEdit* nomeX_ = nullptr;
    QLineEdit* nomeY_ = nullptr;
    std::array<QLineEdit*, 8> figures_{};
    QCheckBox* peggioreX_ = nullptr;
    QCheckBox* peggioreY_ = nullptr;
    QLineEdit* livello_ = nullptr;
    QLineEdit* alfa_ = nullptr;
    QComboBox* prior_ = nullptr;
    std::array<QLabel*, analysis::FieldCount> fieldErrors_{};
    QGroupBox* controlsGroup_ = nullptr;
    QPushButton* caricaControlli_ = nullptr;
    QLabel* fileControlli_ = nullptr;
    QLabel* controlliErrore_ = nullptr;
    QComboBox* controlloX_ = nullptr;
    QComboBox* controlloY_ = nullptr;
    QWidget* covariatePanel_ = nullptr;
    QGridLayout* covariateGrid_ = nullptr;
    std::vector<QCheckBox*> covariateChecks_;   // one per variable of the file
    std::vector<QLabel*> covariateLabels_;
    std::vector<QLineEdit*> covariateValues_;   // the patient's value, shown when checked
    std::vector<QLabel*> covariateErrors_;      // its refusal
    QPushButton* usaDigitati_ = nullptr;
    QPushButton* importa_ = nullptr;
    QPushButton* calcola_ = nullptr;
    QLabel* stato_ = nullptr;

    // Results.
    QWidget* resultsPanel_ = nullptr;
    QGroupBox* deficitX_ = nullptr;
    QGroupBox* deficitY_ = nullptr;
    QGroupBox* differenza_ = nullptr;
    QGroupBox* conclusione_ = nullptr;
    std::map<std::string, QLabel*> values_;   // objectName → value label
    std::map<std::string, QLabel*> captions_;  // objectName → its caption

    // Pictures and report.
    QWidget* picturesPanel_ = nullptr;
    PictureView* plane_ = nullptr;
    PictureView* distributions_ = nullptr;
    QGroupBox* reportGroup_ = nullptr;
    QPlainTextEdit* relazione_ = nullptr;
    QPushButton* copia_ = nullptr;
    QPushButton* salvaRelazione_ = nullptr;
    QPushButton* esportaPdf_ = nullptr;
    QPushButton* stampa_ = nullptr;
    QPushButton* esportaCsv_ = nullptr;

    // The control file in use (none: the typed figures), and the typed
    // figures it hides, put back by "Usa valori digitati".
    bool usingFile_ = false;
    QString filePath_;
    std::string fileBytes_;
    analysis::ControlFileShown file_;
    std::array<QString, 6> typed_;

    std::shared_ptr<analysis::SingleCaseResult> shown_;  // the result on screen
    QThread* worker_ = nullptr;
    unsigned generation_ = 0;  // a computation's result shows only if still current
    QString savedFolder_;
};

} // namespace analysiswindow
