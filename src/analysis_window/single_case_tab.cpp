/*
 * A Qt tab for one patient against a control sample: the user types the control figures and the
 * two scores, or loads a control file, computes, and reads the results, two pictures and a report.
 * The constructor builds four areas (inputs, results, pictures, report) inside a scroll area, and
 * Reflow lays them out in one, two or three columns whenever the viewport is resized. Calcola
 * copies the fields into an analysis::SingleCaseInputs, computes on a worker thread and hands the
 * result to ShowResult, unless a newer generation number says it was cancelled. ShowResult keeps
 * the result in shown_, which the two PictureViews and the save, PDF, CSV and print handlers all
 * read. A loaded control file switches the tab into file mode: the typed figures are set aside in
 * typed_, the six control fields show the file's figures read-only, and UseTypedFigures undoes all
 * of this; Inputs and RestoreInputs save and restore the whole state as a map of strings.
 */
#include "analysis_window/single_case_tab.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>

#include "analysis/shown_numbers.h"
#include "analysis/worksheet_import.h"
#include "analysis_window/report_document.h"
#include "analysis_window/single_case_pictures.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/system_locale.h"
#include "platform/worker_thread.h"
#include "platform_qt/qt_accessibility.h"
#include "platform_qt/qt_handlers.h"
#include "platform_qt/qt_save_dialog.h"
#include "rules/entry_captions.h"

namespace analysiswindow {

// A picture drawn by one of the routines of single_case_pictures.h, sized
// from the font; before the first computation it says how to get it.
class PictureView final : public QWidget {
public:
    using Draw = void (*)(QPainter&, const QRectF&, const analysis::SingleCaseResult&, char);
    // The draw and size routines are plain function pointers to matching routines of
    // single_case_pictures.h, and the separator is handed to the draw routine on every paint so
    // numbers use the tab's decimal mark.
    PictureView(QWidget* parent, Draw draw, QSizeF (*size)(const QFontMetricsF&), char separator)
        : QWidget(parent), draw_(draw), size_(size), separator_(separator)
    {
        // The picture never takes keyboard focus, which keeps it out of the tab chain that
        // ApplyTabOrder builds; its content reaches screen readers through the description
        // instead.
        setFocusPolicy(Qt::NoFocus);
        // Width follows the column; height stays at the size hint, which comes from the font, so
        // the layout never squeezes the drawing vertically.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The result is shared with the tab's shown_ and the other view, not copied; a null or
    // uncomputed result makes paintEvent draw the prompt text instead.
    void Show(std::shared_ptr<analysis::SingleCaseResult> result)
    {
        result_ = std::move(result);
        update();
    }
    // Measured from the widget's current font, so a larger font or scale factor grows the picture
    // without any other change.
    QSize sizeHint() const override { return size_(QFontMetricsF(font())).toSize(); }
    // Four fifths of the hint lets a narrow column shrink the picture a little before it scrolls;
    // a hint of 600 by 400 gives a minimum of 480 by 320.
    QSize minimumSizeHint() const override { return sizeHint() * 0.8; }
    // The same text goes to the accessible description and the tooltip, so screen-reader users and
    // mouse users get the same summary of the picture.
    void SetDescription(const QString& text)
    {
        setAccessibleDescription(text);
        setToolTip(text);
    }

protected:
    // The whole widget is painted white first, whatever the palette, so the window shows the same
    // background the PDF and the printer get.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(font());
        // Only a computed result is drawn; a refused case keeps the prompt text rather than a
        // half-empty plot.
        if (result_ && result_->computed) {
            draw_(painter, QRectF(rect()), *result_, separator_);
        } else {
            painter.setPen(Qt::black);
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                             QStringLiteral("Il grafico compare dopo \u00abCalcola\u00bb."));
        }
    }

private:
    Draw draw_;
    // Gives the preferred size for a font's metrics; sizeHint calls it on each layout pass.
    QSizeF (*size_)(const QFontMetricsF&);
    char separator_;
    // Shared with the tab so the drawing survives until the next ShowResult replaces it.
    std::shared_ptr<analysis::SingleCaseResult> result_;
};

namespace {

// QString to and from std::string through UTF-8, the form the analysis and platform layers take
// and return.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The figures' names in the saved state and for tests, in the worksheet's
// order of its eight entries.
const std::array<const char*, 8> FigureNames = {"mediaX", "dsX", "mediaY", "dsY",
                                                "correlazione", "numerosita", "punteggioX", "punteggioY"};

// The object name lets tests and saved state find the button; the '&' in the caption marks its
// access key and is removed for the accessible name, so "&Calcola" is read as "Calcola".
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    button->setAccessibleName(plain);
    button->setAutoDefault(true);  // Enter clicks the focused button
    return button;
}

// Starts hidden and empty; callers set the text and show the label only when there is an error to
// show.
QLabel* MakeErrorLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Dark red on the window's light grey: above 4.5:1; the word "Errore"
    // says it without the colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    label->setPalette(palette);
    label->hide();
    return label;
}

} // namespace

// The decimal separator is read once from the system locale and used for every number this tab
// shows or hands to the pictures and reports.
SingleCaseTab::SingleCaseTab(QWidget* parent) : QWidget(parent), separator_(platform::SystemDecimalSeparator())
{
    setObjectName(QStringLiteral("casoSingolo"));
    // The dialog runners, the worksheet path and the date are replaceable function members; these
    // defaults run the dialogs modally and ask the real system.
    execSaveDialog = [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    execPrintDialog = [](QPrintDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    execOpenDialog = [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    worksheetDataFile = [] { return analysis::WorksheetDataFilePath(); };
    // Day, month and four-digit year, the form passed to the PDF and print routines as the
    // report's date.
    today = [] { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); };

    // The tab is only a scroll area: a zero margin lets it fill the tab, and the content widget
    // beneath holds everything else.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scorrimento"));
    // A resizable widget follows the viewport's width, so Reflow's measure of the viewport is the
    // width the columns really get.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_);
    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("contenuto"));
    auto* contentLayout = new QVBoxLayout(content_);
    columns_ = new QGridLayout;
    contentLayout->addLayout(columns_);
    scroll_->setWidget(content_);
    // The viewport's resize events reach eventFilter, which calls Reflow.
    scroll_->viewport()->installEventFilter(this);

    // The widgets must all exist before Reflow measures their minimum sizes and before
    // ApplyTabOrder chains them, hence this order.
    BuildInputs();
    BuildResults();
    BuildPictures();
    BuildReport();
    // The report always sits below the columns, whatever number of columns Reflow chooses.
    contentLayout->addWidget(reportGroup_);
    contentLayout->addStretch(1);
    Reflow();

    // setFocusProxy makes focus given to the tab land on the first name field.
    ApplyTabOrder();
    // The tab's focus goes to its first field.
    setFocusProxy(nomeX_);

    using qtplatform::ConnectHandler;
    // Button clicks and the two variable choices go through qtplatform::ConnectHandler to the
    // handlers below.
    ConnectHandler(calcola_, &QPushButton::clicked, this, &SingleCaseTab::CalcolaClick);
    ConnectHandler(importa_, &QPushButton::clicked, this, &SingleCaseTab::ImportaClick);
    ConnectHandler(copia_, &QPushButton::clicked, this, &SingleCaseTab::CopiaClick);
    ConnectHandler(salvaRelazione_, &QPushButton::clicked, this, &SingleCaseTab::SalvaRelazioneClick);
    ConnectHandler(esportaPdf_, &QPushButton::clicked, this, &SingleCaseTab::EsportaPdfClick);
    ConnectHandler(stampa_, &QPushButton::clicked, this, &SingleCaseTab::StampaClick);
    ConnectHandler(esportaCsv_, &QPushButton::clicked, this, &SingleCaseTab::EsportaCsvClick);
    ConnectHandler(caricaControlli_, &QPushButton::clicked, this, &SingleCaseTab::CaricaControlliClick);
    ConnectHandler(usaDigitati_, &QPushButton::clicked, this, &SingleCaseTab::UsaDigitatiClick);
    ConnectHandler(controlloX_, &QComboBox::currentIndexChanged, this, &SingleCaseTab::ControlChoiceChanged);
    ConnectHandler(controlloY_, &QComboBox::currentIndexChanged, this, &SingleCaseTab::ControlChoiceChanged);
    // The report's buttons wait for a result; ShowResult enables them according to what was
    // computed.
    for (QPushButton* b : {copia_, salvaRelazione_, esportaPdf_, stampa_, esportaCsv_})
        b->setEnabled(false);
}

SingleCaseTab::~SingleCaseTab()
{
    // A computation still running finishes on its own; its result is dropped.
    if (worker_) {
        // Disconnecting first keeps the finished handler, which uses this tab, from running on a
        // destroyed object; wait then blocks until the numerics end.
        worker_->disconnect(this);
        worker_->wait();
    }
}

// Builds the input grid: two columns, caption and field, with an error row under each field that
// the computation checks.
void SingleCaseTab::BuildInputs()
{
    inputsGroup_ = new QGroupBox(QStringLiteral("Dati"), content_);
    inputsGroup_->setObjectName(QStringLiteral("gruppoDati"));
    auto* grid = new QGridLayout(inputsGroup_);
    // The average character width, used as the unit for widths so the form scales with the font.
    const qreal em = QFontMetricsF(font()).averageCharWidth();
    int row = 0;
    // Adds a caption and a field on one row; a non-negative errorIndex also adds an error label
    // below and stores it at that index of fieldErrors_, so for example mediaX at index 0 gets
    // "mediaXErrore" in fieldErrors_[0].
    const auto addField = [&](QLineEdit*& field, const QString& name, const QString& caption, int errorIndex,
                              const QString& placeholder = {}) {
        auto* label = new QLabel(caption, inputsGroup_);
        label->setObjectName(name + QStringLiteral("Etichetta"));
        label->setWordWrap(true);
        // Captions at least 26 characters wide; fields between 12 and 24, wide enough for a number
        // but never stretched across the window.
        label->setMinimumWidth(static_cast<int>(em * 26));
        field = new QLineEdit(inputsGroup_);
        field->setObjectName(name);
        field->setAccessibleName(caption);
        field->setPlaceholderText(placeholder);
        field->setMinimumWidth(static_cast<int>(em * 12));
        field->setMaximumWidth(static_cast<int>(em * 24));
        // The buddy link makes a caption's access key move focus into its field.
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        if (errorIndex >= 0) {
            QLabel* error = MakeErrorLabel(inputsGroup_, name + QStringLiteral("Errore"));
            fieldErrors_[static_cast<std::size_t>(errorIndex)] = error;
            grid->addWidget(error, row, 0, 1, 2);
            ++row;
        }
    };
    // The names take no error row (index -1); their placeholders show the default names X and Y.
    addField(nomeX_, QStringLiteral("nomeX"), QStringLiteral("Nome del test X:"), -1, QStringLiteral("X"));
    addField(nomeY_, QStringLiteral("nomeY"), QStringLiteral("Nome del test Y:"), -1, QStringLiteral("Y"));
    // The eight figure fields take the names of FigureNames and captions from
    // rules::EntryCaptions, with error index equal to their position, so figures_[i] and
    // fieldErrors_[i] always pair up.
    for (int i = 0; i < 8; ++i)
        addField(figures_[static_cast<std::size_t>(i)], QString::fromLatin1(FigureNames[static_cast<std::size_t>(i)]),
                 QString::fromUtf8(rules::EntryCaptions[static_cast<std::size_t>(i)]), i);
    // The visible text names the test; the accessible name leaves it out and the description adds
    // it, so a screen reader does not repeat the long phrase with the test in the middle.
    const auto addCheck = [&](QCheckBox*& box, const QString& name, const QString& task) {
        box = new QCheckBox(QStringLiteral("Punteggi più alti indicano una prestazione peggiore (test ") + task
                                + QStringLiteral(")"),
                            inputsGroup_);
        box->setObjectName(name);
        box->setAccessibleName(QStringLiteral("Punteggi più alti indicano una prestazione peggiore"));
        box->setAccessibleDescription(QStringLiteral("Test ") + task);
        grid->addWidget(box, row++, 0, 1, 2);
    };
    addCheck(peggioreX_, QStringLiteral("peggioreX"), QStringLiteral("X"));
    addCheck(peggioreY_, QStringLiteral("peggioreY"), QStringLiteral("Y"));
    // Level and alpha use the analysis's own field indices, so their errors land where ShowResult
    // looks for them.
    addField(livello_, QStringLiteral("livello"), QStringLiteral("Livello degli intervalli (%):"), analysis::Level);
    livello_->setText(QStringLiteral("95"));
    addField(alfa_, QStringLiteral("alfa"), QStringLiteral("Alfa:"), analysis::Alpha);
    // The default alpha is written with the tab's separator, so it matches what the user would
    // type.
    alfa_->setText(Q(analysis::ShowTrimmed(0.05, 2, separator_)));
    // Access keys on the captions that start a group of fields (the fields'
    // accessible names stay the captions as written).
    for (const auto& [name, caption] : {std::pair{"nomeXEtichetta", "Nome del test &X:"},
                                         std::pair{"nomeYEtichetta", "Nome del test &Y:"},
                                         std::pair{"mediaXEtichetta", "&Media del campione di controllo al Test X:"},
                                         std::pair{"livelloEtichetta", "&Livello degli intervalli (%):"},
                                         std::pair{"alfaEtichetta", "&Alfa:"}})
        inputsGroup_->findChild<QLabel*>(QString::fromLatin1(name))->setText(QString::fromUtf8(caption));
    // The prior is chosen by item data; ReadInputs compares that data with "standard", and Inputs
    // saves it.
    auto* priorLabel = new QLabel(QStringLiteral("P&rior:"), inputsGroup_);
    priorLabel->setObjectName(QStringLiteral("priorEtichetta"));
    prior_ = new QComboBox(inputsGroup_);
    prior_->setObjectName(QStringLiteral("prior"));
    prior_->setAccessibleName(QStringLiteral("Prior:"));
    prior_->addItem(QStringLiteral("calibrato"), QStringLiteral("calibrato"));
    prior_->addItem(QStringLiteral("standard"), QStringLiteral("standard"));
    priorLabel->setBuddy(prior_);
    grid->addWidget(priorLabel, row, 0);
    grid->addWidget(prior_, row++, 1);

    // The control sample from a file, in place of the six control figures.
    controlsGroup_ = new QGroupBox(QStringLiteral("Campione di controllo da file"), inputsGroup_);
    controlsGroup_->setObjectName(QStringLiteral("gruppoControlli"));
    auto* controls = new QGridLayout(controlsGroup_);
    int controlRow = 0;
    auto* fileButtons = new QHBoxLayout;
    caricaControlli_ = MakeButton(controlsGroup_, "caricaControlli", QStringLiteral("Car&ica controlli…"));
    usaDigitati_ = MakeButton(controlsGroup_, "usaDigitati", QStringLiteral("&Usa valori digitati"));
    // Going back to the typed values only makes sense once a file is loaded; LoadControlFile
    // enables this button.
    usaDigitati_->setEnabled(false);
    fileButtons->addWidget(caricaControlli_);
    fileButtons->addWidget(usaDigitati_);
    fileButtons->addStretch(1);
    controls->addLayout(fileButtons, controlRow++, 0, 1, 2);
    // Whenever this text changes, the accessible name is set to it as well, so screen readers read
    // the current file.
    fileControlli_ = new QLabel(QStringLiteral("Nessun file: si usano i valori digitati."), controlsGroup_);
    fileControlli_->setObjectName(QStringLiteral("fileControlli"));
    fileControlli_->setWordWrap(true);
    fileControlli_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileControlli_->setAccessibleName(fileControlli_->text());
    controls->addWidget(fileControlli_, controlRow++, 0, 1, 2);
    controlliErrore_ = MakeErrorLabel(controlsGroup_, QStringLiteral("controlliErrore"));
    controlliErrore_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    controls->addWidget(controlliErrore_, controlRow++, 0, 1, 2);
    // The variable choices stay disabled and empty until a file gives them items; AdjustToContents
    // widens each to its longest variable name.
    const auto addCombo = [&](QComboBox*& combo, const char* name, const QString& caption) {
        auto* label = new QLabel(caption, controlsGroup_);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Etichetta"));
        label->setWordWrap(true);
        combo = new QComboBox(controlsGroup_);
        combo->setObjectName(QString::fromLatin1(name));
        QString plain = caption;
        plain.remove(QLatin1Char('&'));
        combo->setAccessibleName(plain);
        combo->setEnabled(false);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(combo);
        controls->addWidget(label, controlRow, 0);
        controls->addWidget(combo, controlRow++, 1);
    };
    addCombo(controlloX_, "controlloX", QStringLiteral("Varia&bile del test X:"));
    addCombo(controlloY_, "controlloY", QStringLiteral("Variabile del test Y:"));
    auto* covariateTitle = new QLabel(QStringLiteral("Covariate (con il valore del paziente):"), controlsGroup_);
    covariateTitle->setObjectName(QStringLiteral("covariateEtichetta"));
    covariateTitle->setWordWrap(true);
    controls->addWidget(covariateTitle, controlRow++, 0, 1, 2);
    // An empty panel whose grid LoadControlFile fills with one checkbox, value field and error
    // label per variable, and ClearCovariates empties.
    covariatePanel_ = new QWidget(controlsGroup_);
    covariatePanel_->setObjectName(QStringLiteral("covariate"));
    covariateGrid_ = new QGridLayout(covariatePanel_);
    covariateGrid_->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(covariatePanel_, controlRow++, 0, 1, 2);
    controls->setColumnStretch(1, 1);
    grid->addWidget(controlsGroup_, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    importa_ = MakeButton(inputsGroup_, "importa", QStringLiteral("Importa &dal foglio di lavoro"));
    calcola_ = MakeButton(inputsGroup_, "calcola", QStringLiteral("&Calcola"));
    buttons->addWidget(importa_);
    buttons->addStretch(1);
    buttons->addWidget(calcola_);
    grid->addLayout(buttons, row++, 0, 1, 2);
    // The status line: every handler sets its text and then copies it to the accessible name, so
    // the name always reads the current status.
    stato_ = new QLabel(inputsGroup_);
    stato_->setObjectName(QStringLiteral("stato"));
    stato_->setWordWrap(true);
    stato_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stato_->setText(QStringLiteral("Inserire i dati e premere \u00abCalcola\u00bb (o Invio)."));
    stato_->setAccessibleName(stato_->text());
    grid->addWidget(stato_, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    // A wide single column keeps each field beside its caption.
    grid->setColumnStretch(2, 1);
}

// Builds the four result groups; each value is a selectable label showing an em dash until
// ShowResult fills it.
void SingleCaseTab::BuildResults()
{
    resultsPanel_ = new QWidget(content_);
    resultsPanel_->setObjectName(QStringLiteral("risultati"));
    auto* layout = new QVBoxLayout(resultsPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    // Creates a titled group with a form layout, adds it to the panel, and returns both so the
    // caller can keep the box and add rows.
    const auto group = [&](const char* name, const QString& title) {
        auto* box = new QGroupBox(title, resultsPanel_);
        box->setObjectName(QString::fromLatin1(name));
        auto* form = new QFormLayout(box);
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        layout->addWidget(box);
        return std::pair<QGroupBox*, QFormLayout*>(box, form);
    };
    // Registers the value label in values_ and its caption in captions_ under the same name;
    // ShowResult finds both with at(), so every name it sets must be registered here.
    const auto value = [&](QFormLayout* form, const std::string& name, const QString& caption) {
        auto* label = new QLabel(caption, form->parentWidget());
        label->setObjectName(Q(name) + QStringLiteral("Etichetta"));
        auto* shown = new QLabel(QStringLiteral("\u2014"), form->parentWidget());
        shown->setObjectName(Q(name));
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setAccessibleName(caption + QStringLiteral(" \u2014"));
        form->addRow(label, shown);
        values_[name] = shown;
        captions_[name] = label;
    };
    // The prefix builds the keys for both tasks, for example "xT" and "yPercentuale".
    for (const char* task : {"x", "y"}) {
        const bool isX = task[0] == 'x';
        auto [box, form] = group(isX ? "deficitX" : "deficitY", isX ? QStringLiteral("Deficit su X") : QStringLiteral("Deficit su Y"));
        (isX ? deficitX_ : deficitY_) = box;
        const std::string p = task;
        // The expected score comes from a control file, so this row starts hidden and ShowResult
        // shows it only when one was used.
        value(form, p + "Atteso", QStringLiteral("Punteggio atteso (dal file dei controlli)"));
        value(form, p + "T", QStringLiteral("t"));
        value(form, p + "Gl", QStringLiteral("Gradi di libertà"));
        value(form, p + "P", QStringLiteral("p unilaterale (verso punteggi più bassi)"));
        value(form, p + "Percentuale", QStringLiteral("Controlli con punteggio più basso"));
        value(form, p + "PercentualeIntervallo", QStringLiteral("Intervallo della percentuale"));
        value(form, p + "Zcc", QStringLiteral("z_CC"));
        value(form, p + "ZccIntervallo", QStringLiteral("Intervallo di z_CC"));
        value(form, p + "Posizione", QStringLiteral("Posizione del paziente"));
    }
    auto [diff, form] = group("differenza", QStringLiteral("Differenza tra X e Y"));
    differenza_ = diff;
    // The worksheet's t has no sign: the row "Prestazione peggiore" says
    // which way the difference goes.
    value(form, "dT", QStringLiteral("t (in valore assoluto)"));
    value(form, "dGl", QStringLiteral("Gradi di libertà"));
    value(form, "dP", QStringLiteral("p bilaterale"));
    value(form, "dPercentuale", QStringLiteral("Controlli con una differenza più ampia"));
    value(form, "dZdcc", QStringLiteral("Z_DCC"));
    value(form, "dPeggiore", QStringLiteral("Prestazione peggiore (in punti z)"));
    value(form, "bP", QStringLiteral("Test bayesiano: p bilaterale"));
    value(form, "bPercentuale", QStringLiteral("Test bayesiano: controlli con una differenza più estrema"));
    value(form, "bPercentualeIntervallo", QStringLiteral("Intervallo di credibilità della percentuale"));
    value(form, "bZdccIntervallo", QStringLiteral("Intervallo di credibilità di Z_DCC"));
    auto [conclusion, conclusionForm] = group("conclusione", QStringLiteral("Conclusione"));
    conclusione_ = conclusion;
    value(conclusionForm, "verdetto", QStringLiteral("Verdetto"));
    value(conclusionForm, "base", QStringLiteral("Base della conclusione"));
    // Three rows start hidden: the two expected scores and the basis, which ShowResult shows only
    // with a control file and with covariates respectively.
    for (const char* name : {"xAtteso", "yAtteso", "base"})
        static_cast<QFormLayout*>(values_.at(name)->parentWidget()->layout())->setRowVisible(values_.at(name), false);
    layout->addStretch(1);
}

// Both pictures stack in one column; each gets its own draw and size routine and the tab's
// separator.
void SingleCaseTab::BuildPictures()
{
    picturesPanel_ = new QWidget(content_);
    picturesPanel_->setObjectName(QStringLiteral("grafici"));
    auto* layout = new QVBoxLayout(picturesPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    plane_ = new PictureView(picturesPanel_, &DrawPlane, &PlaneSize, separator_);
    plane_->setObjectName(QStringLiteral("graficoPiano"));
    plane_->setAccessibleName(QStringLiteral("Grafico dei punteggi standardizzati"));
    distributions_ = new PictureView(picturesPanel_, &DrawDistributions, &DistributionsSize, separator_);
    distributions_->setObjectName(QStringLiteral("graficoDistribuzioni"));
    distributions_->setAccessibleName(QStringLiteral("Grafico delle distribuzioni dei controlli"));
    layout->addWidget(plane_);
    layout->addWidget(distributions_);
    layout->addStretch(1);
}

// The report is a read-only text box with the output buttons below it.
void SingleCaseTab::BuildReport()
{
    reportGroup_ = new QGroupBox(QStringLiteral("Relazione"), content_);
    reportGroup_->setObjectName(QStringLiteral("gruppoRelazione"));
    auto* layout = new QVBoxLayout(reportGroup_);
    relazione_ = new QPlainTextEdit(reportGroup_);
    relazione_->setObjectName(QStringLiteral("relazione"));
    relazione_->setAccessibleName(QStringLiteral("Relazione"));
    relazione_->setReadOnly(true);
    // Tab moves on to the buttons instead of inserting a tab character into the text.
    relazione_->setTabChangesFocus(true);
    // At least seven lines tall, measured from the font.
    relazione_->setMinimumHeight(QFontMetrics(font()).lineSpacing() * 7);
    layout->addWidget(relazione_);
    auto* buttons = new QHBoxLayout;
    copia_ = MakeButton(reportGroup_, "copia", QStringLiteral("C&opia negli appunti"));
    salvaRelazione_ = MakeButton(reportGroup_, "salvaRelazione", QStringLiteral("&Salva relazione…"));
    esportaPdf_ = MakeButton(reportGroup_, "esportaPdf", QStringLiteral("Esporta &PDF…"));
    stampa_ = MakeButton(reportGroup_, "stampa", QStringLiteral("S&tampa…"));
    esportaCsv_ = MakeButton(reportGroup_, "esportaCsv", QStringLiteral("Esporta CS&V…"));
    for (QPushButton* b : {copia_, salvaRelazione_, esportaPdf_, stampa_, esportaCsv_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Three columns when they fit (inputs, results, pictures), two with the
// pictures under them, else one: nothing is off screen at scale 2, and what
// still does not fit scrolls.
void SingleCaseTab::Reflow()
{
    // The viewport's width is the room the columns really have; the scrollbar's width is already
    // taken out.
    const int available = scroll_->viewport()->width();
    // The three panels' minimum widths decide the count; with a, b and c of 400, 350 and 450 and a
    // spacing of 6, the allowance is 3*6+24 = 42, so three columns need 1242 and two need 792; a
    // viewport 1000 wide gets two.
    const int a = inputsGroup_->minimumSizeHint().width();
    const int b = resultsPanel_->minimumSizeHint().width();
    const int c = picturesPanel_->minimumSizeHint().width();
    const int spacing = 3 * columns_->spacing() + 24;
    const int count = a + b + c + spacing <= available ? 3 : a + b + spacing <= available ? 2 : 1;
    // Same count as before: the widgets stay where they are, so resizing within one layout does no
    // work.
    if (count == columnCount_)
        return;
    columnCount_ = count;
    // The panels are taken out and the stretches zeroed before the new layout is built, so no
    // setting from the old count carries over.
    for (QWidget* w : std::initializer_list<QWidget*>{inputsGroup_, resultsPanel_, picturesPanel_})
        columns_->removeWidget(w);
    for (int i = 0; i < 3; ++i)
        columns_->setColumnStretch(i, 0);
    // In three columns the results and pictures share the extra width and the inputs keep their
    // own.
    if (count == 3) {
        columns_->addWidget(inputsGroup_, 0, 0);
        columns_->addWidget(resultsPanel_, 0, 1);
        columns_->addWidget(picturesPanel_, 0, 2);
        columns_->setColumnStretch(1, 1);
        columns_->setColumnStretch(2, 1);
    } else if (count == 2) {
        columns_->addWidget(inputsGroup_, 0, 0);
        columns_->addWidget(resultsPanel_, 0, 1);
        // In two columns the pictures span both columns of a second row.
        columns_->addWidget(picturesPanel_, 1, 0, 1, 2);
        columns_->setColumnStretch(1, 1);
    } else {
        columns_->addWidget(inputsGroup_, 0, 0);
        columns_->addWidget(resultsPanel_, 1, 0);
        columns_->addWidget(picturesPanel_, 2, 0);
        columns_->setColumnStretch(0, 1);
    }
}

bool SingleCaseTab::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area's viewport, once its new width is known.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        Reflow();
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SingleCaseTab::keyPressEvent(QKeyEvent* event)
{
    // Enter not used by a child computes from anywhere in the tab; click() does nothing while the
    // button is disabled during a computation.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        calcola_->click();
        return;
    }
    // Escape cancels only while a worker exists; otherwise it goes on to the base class.
    if (event->key() == Qt::Key_Escape && worker_) {
        CancelComputation();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The tab's state as strings keyed by object names: fields as typed, checkboxes as "1" or "0", the
// prior by its item data.
std::map<std::string, std::string> SingleCaseTab::Inputs() const
{
    std::map<std::string, std::string> inputs;
    for (QLineEdit* field : {nomeX_, nomeY_, livello_, alfa_})
        inputs[S(field->objectName())] = S(field->text());
    for (QLineEdit* field : figures_)
        inputs[S(field->objectName())] = S(field->text());
    for (QCheckBox* box : {peggioreX_, peggioreY_})
        inputs[S(box->objectName())] = std::string(1, box->isChecked() ? '1' : '0');
    inputs[S(prior_->objectName())] = S(prior_->currentData().toString());
    // The control file by its path, the choices by their variables' names
    // (covariates and their values one a line); the typed figures it hides
    // are kept as typed.
    if (usingFile_) {
        // In file mode the figure fields show the file's numbers, so the figures set aside in
        // typed_ are saved in their place.
        for (std::size_t i = 0; i < typed_.size(); ++i)
            inputs[S(figures_[i]->objectName())] = S(typed_[i]);
        inputs["fileControlli"] = S(filePath_);
        inputs[S(controlloX_->objectName())] = S(controlloX_->currentText());
        inputs[S(controlloY_->objectName())] = S(controlloY_->currentText());
        std::string names, values;
        bool first = true;
        // Only checked covariates are saved, in panel order, one per line; names and values line
        // up by position, so "A\nB" goes with "60\n12".
        for (std::size_t v = 0; v < covariateChecks_.size(); ++v)
            if (covariateChecks_[v]->isChecked()) {
                const char* separator = first ? "" : "\n";
                names += separator + S(covariateChecks_[v]->text());
                values += separator + S(covariateValues_[v]->text());
                first = false;
            }
        inputs["covariate"] = names;
        inputs["valoriCovariate"] = values;
    }
    return inputs;
}

// Keys missing from the map leave their widgets as they are; the control file is loaded again from
// its path and the choices are made by name.
void SingleCaseTab::RestoreInputs(const std::map<std::string, std::string>& inputs)
{
    const auto find = [&](const QString& name) -> const std::string* {
        const auto at = inputs.find(S(name));
        return at == inputs.end() ? nullptr : &at->second;
    };
    for (QLineEdit* field : {nomeX_, nomeY_, livello_, alfa_})
        if (const std::string* text = find(field->objectName()))
            field->setText(Q(*text));
    for (QLineEdit* field : figures_)
        if (const std::string* text = find(field->objectName()))
            field->setText(Q(*text));
    for (QCheckBox* box : {peggioreX_, peggioreY_})
        if (const std::string* text = find(box->objectName()))
            box->setChecked(*text == "1");
    if (const std::string* text = find(prior_->objectName())) {
        // A saved prior that is not among the items leaves the current choice.
        const int index = prior_->findData(Q(*text));
        if (index >= 0)
            prior_->setCurrentIndex(index);
    }
    // Any file now loaded is let go, so only a saved path brings one back.
    UseTypedFigures();
    const std::string* path = find(QStringLiteral("fileControlli"));
    // No path, or an empty one, means the case was saved with typed figures, and there is nothing
    // more to restore.
    if (!path || path->empty())
        return;
    // A file gone or refused since: back to the typed figures, with a note.
    if (!LoadControlFile(Q(*path))) {
        // The reason LoadControlFile put in the error label is kept and shown inside the longer
        // note.
        const QString reason = controlliErrore_->text();
        ShowControlRefusal(QStringLiteral("Il file dei controlli salvato (") + QDir::toNativeSeparators(Q(*path))
                           + QStringLiteral(") non è più utilizzabile: si usano i valori digitati. ") + reason);
        return;
    }
    // A saved variable name not in the file leaves LoadControlFile's default of the first two
    // variables.
    const auto choose = [&](QComboBox* combo) {
        if (const std::string* name = find(combo->objectName()))
            if (const int index = combo->findText(Q(*name)); index >= 0)
                combo->setCurrentIndex(index);
    };
    choose(controlloX_);
    choose(controlloY_);
    // A missing key gives an empty list, so no covariate is checked.
    const auto lines = [](const std::string* text) {
        return text ? Q(*text).split(QLatin1Char('\n')) : QStringList();
    };
    const QStringList names = lines(find(QStringLiteral("covariate")));
    const QStringList values = lines(find(QStringLiteral("valoriCovariate")));
    // Covariates are matched by name; the value is taken from the same line, and a name without a
    // value line gets an empty value, so names "A", "B" with values "60" give B an empty field.
    for (qsizetype c = 0; c < names.size(); ++c)
        for (std::size_t v = 0; v < covariateChecks_.size(); ++v)
            if (covariateChecks_[v]->text() == names[c] && covariateChecks_[v]->isEnabled()) {
                covariateChecks_[v]->setChecked(true);
                covariateValues_[v]->setText(c < values.size() ? values[c] : QString());
            }
}

// Copies the fields as raw text; parsing and checking happen in analysis::ComputeSingleCase, whose
// field errors come back in the result. Only the names are trimmed here.
analysis::SingleCaseInputs SingleCaseTab::ReadInputs() const
{
    analysis::SingleCaseInputs in;
    for (std::size_t i = 0; i < figures_.size(); ++i)
        in.figures[i] = S(figures_[i]->text());
    in.nameX = S(nomeX_->text().trimmed());
    in.nameY = S(nomeY_->text().trimmed());
    in.xHigherIsWorse = peggioreX_->isChecked();
    in.yHigherIsWorse = peggioreY_->isChecked();
    in.level = S(livello_->text());
    in.alpha = S(alfa_->text());
    in.standardPrior = prior_->currentData().toString() == QStringLiteral("standard");
    // The computation gets the bytes read when the file was loaded, not the path, so it does not
    // depend on the file as it is now; the quoted name is for its messages.
    if (usingFile_) {
        in.controls.used = true;
        in.controls.bytes = fileBytes_;
        in.controls.name = S(QStringLiteral("'") + QFileInfo(filePath_).fileName() + QStringLiteral("'"));
        in.controls.taskX = S(controlloX_->currentText());
        in.controls.taskY = S(controlloY_->currentText());
        // Checked covariates in panel order, names and values paired by position; ShowResult
        // relies on the same order to place each covariate's error.
        for (std::size_t v = 0; v < covariateChecks_.size(); ++v)
            if (covariateChecks_[v]->isChecked()) {
                in.controls.covariates.push_back(S(covariateChecks_[v]->text()));
                in.controls.covariateValues.push_back(S(covariateValues_[v]->text()));
            }
    }
    return in;
}

// Rebuilt after each file load or release, because the covariate widgets change.
void SingleCaseTab::ApplyTabOrder()
{
    // The tab order follows the reading order: inputs, their buttons, the
    // results' panel is read, not visited, then the report and its buttons.
    QList<QWidget*> order = {nomeX_, nomeY_};
    for (QLineEdit* field : figures_)
        order.append(field);
    order.append({peggioreX_, peggioreY_, livello_, alfa_, prior_, caricaControlli_, usaDigitati_, controlloX_,
                  controlloY_});
    // Each covariate's checkbox is followed by its value field.
    for (std::size_t v = 0; v < covariateChecks_.size(); ++v)
        order.append({covariateChecks_[v], covariateValues_[v]});
    order.append({importa_, calcola_, relazione_, copia_, salvaRelazione_, esportaPdf_, stampa_, esportaCsv_});
    // Chaining consecutive pairs makes Tab walk the list in order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Empty text hides the error and clears the load button's description; any other text is shown
// with the "Errore: " prefix.
void SingleCaseTab::ShowControlRefusal(const QString& text)
{
    controlliErrore_->setText(text.isEmpty() ? QString() : QStringLiteral("Errore: ") + text);
    controlliErrore_->setVisible(!text.isEmpty());
    // The error also becomes the load button's description, announced only when assistive
    // technology is active and there is an error.
    caricaControlli_->setAccessibleDescription(controlliErrore_->text());
    if (QAccessible::isActive() && !text.isEmpty()) {
        QAccessibleEvent event(caricaControlli_, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Reads and checks a control file; any refusal returns false with the reason in the error label
// and leaves the current mode, file and fields untouched.
bool SingleCaseTab::LoadControlFile(const QString& path)
{
    std::string bytes;
    // The file name in single quotes, as every message about the file shows it.
    const QString name = QStringLiteral("'") + QFileInfo(path).fileName() + QStringLiteral("'");
    try {
        // A read failure is reported with the text analysis::FileFailureText gives for it.
        bytes = platform::ReadFileBytes(S(QDir::toNativeSeparators(path)));
    } catch (const platform::IoError& error) {
        ShowControlRefusal(QStringLiteral("impossibile aprire il file dei controlli ") + name + QStringLiteral(": ")
                           + Q(analysis::FileFailureText(error.Failure())) + QStringLiteral("."));
        return false;
    }
    // The parsed file either carries a refusal or the variable names, their description and the
    // data ControlFiguresShown later reads.
    analysis::ControlFileShown file = analysis::ReadControlFileShown(bytes, S(name));
    if (!file.refusal.empty()) {
        ShowControlRefusal(Q(file.refusal));
        return false;
    }
    // X and Y need two different variables, so a one-variable file is refused here rather than at
    // computation.
    if (file.names.size() < 2) {
        ShowControlRefusal(QStringLiteral("il file dei controlli ") + name
                           + QStringLiteral(" ha una sola variabile: servono i due test X e Y."));
        return false;
    }
    ShowControlRefusal({});
    // The typed figures are set aside only on the switch from typed mode; loading a second file
    // keeps the figures saved before the first.
    if (!usingFile_)
        for (std::size_t i = 0; i < typed_.size(); ++i)
            typed_[i] = figures_[i]->text();
    usingFile_ = true;
    filePath_ = path;
    fileBytes_ = std::move(bytes);
    file_ = std::move(file);

    // The choices listed anew: X and Y the first two variables, no covariate.
    for (QComboBox* combo : {controlloX_, controlloY_}) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const std::string& variable : file_.names)
            combo->addItem(Q(variable));
        combo->setEnabled(true);
    }
    {
        const QSignalBlocker block(controlloY_);
        // X stays on the first variable and Y moves to the second.
        controlloY_->setCurrentIndex(1);
    }
    // The previous file's covariate widgets go before the new ones are built.
    ClearCovariates();
    const qreal em = QFontMetricsF(font()).averageCharWidth();
    // One checkbox per variable, including the two chosen as tasks; ControlChoiceChanged hides
    // those.
    for (std::size_t v = 0; v < file_.names.size(); ++v) {
        const QString variable = Q(file_.names[v]);
        auto* box = new QCheckBox(variable, covariatePanel_);
        // Covariate widgets are numbered from 1 in their object names.
        box->setObjectName(QStringLiteral("covariata%1").arg(v + 1));
        box->setAccessibleName(variable);
        const QString caption = QStringLiteral("Valore del paziente per ") + variable + QStringLiteral(":");
        auto* label = new QLabel(caption, covariatePanel_);
        label->setObjectName(QStringLiteral("valoreCovariata%1Etichetta").arg(v + 1));
        label->setWordWrap(true);
        auto* field = new QLineEdit(covariatePanel_);
        field->setObjectName(QStringLiteral("valoreCovariata%1").arg(v + 1));
        field->setAccessibleName(caption);
        field->setMinimumWidth(static_cast<int>(em * 8));
        field->setMaximumWidth(static_cast<int>(em * 16));
        label->setBuddy(field);
        // A value field appears only when its covariate is checked.
        label->hide();
        field->hide();
        QLabel* error = MakeErrorLabel(covariatePanel_, QStringLiteral("valoreCovariata%1Errore").arg(v + 1));
        // Three grid rows per variable: checkbox, value and error; the third variable (v = 2) uses
        // rows 6, 7 and 8.
        const int at = static_cast<int>(v) * 3;
        covariateGrid_->addWidget(box, at, 0, 1, 2);
        covariateGrid_->addWidget(label, at + 1, 0);
        covariateGrid_->addWidget(field, at + 1, 1);
        covariateGrid_->addWidget(error, at + 2, 0, 1, 2);
        // Checking shows the caption and field; unchecking also hides any old error. The captured
        // widgets and the connection go away together when ClearCovariates deletes them.
        connect(box, &QCheckBox::toggled, this, [label, field, error](bool on) {
            label->setVisible(on);
            field->setVisible(on);
            if (!on)
                error->hide();
        });
        covariateErrors_.push_back(error);
        covariateChecks_.push_back(box);
        covariateLabels_.push_back(label);
        covariateValues_.push_back(field);
    }
    usaDigitati_->setEnabled(true);
    fileControlli_->setText(QStringLiteral("File: ") + QDir::toNativeSeparators(path) + QStringLiteral(". ")
                            + Q(file_.description));
    fileControlli_->setAccessibleName(fileControlli_->text());
    // Fills the six control figures from the default choices and hides the task variables from the
    // covariates.
    ControlChoiceChanged();
    ApplyTabOrder();
    return true;
}

// Deletes every widget in the panel, the grid itself stays, and empties the four lists so no
// pointer to a deleted widget is kept.
void SingleCaseTab::ClearCovariates()
{
    for (QWidget* w : covariatePanel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete w;
    covariateChecks_.clear();
    covariateLabels_.clear();
    covariateValues_.clear();
    covariateErrors_.clear();
}

// Runs when either variable choice changes; in typed mode it does nothing.
void SingleCaseTab::ControlChoiceChanged()
{
    if (!usingFile_)
        return;
    const int x = controlloX_->currentIndex(), y = controlloY_->currentIndex();
    // Six texts fill the first six figure fields, the control figures of FigureNames; the
    // patient's two scores stay editable.
    const std::array<std::string, 6> texts =
        analysis::ControlFiguresShown(file_, static_cast<std::size_t>(x), static_cast<std::size_t>(y), separator_);
    // Read-only rather than disabled: the file's figures stay legible (full
    // contrast) and a screen reader still visits them.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        figures_[i]->setText(Q(texts[i]));
        figures_[i]->setReadOnly(true);
        figures_[i]->setAccessibleDescription(QStringLiteral("Dal file dei controlli"));
        // The window's grey behind the black text: not a field to type in.
        QPalette palette = figures_[i]->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        figures_[i]->setPalette(palette);
    }
    // A task is not its own covariate: only the other variables are offered.
    for (std::size_t v = 0; v < covariateChecks_.size(); ++v) {
        // With X on variable 0 and Y on variable 1 of four, only variables 2 and 3 remain as
        // covariates; a task variable that was checked is unchecked first.
        const bool task = static_cast<int>(v) == x || static_cast<int>(v) == y;
        if (task)
            covariateChecks_[v]->setChecked(false);
        covariateChecks_[v]->setVisible(!task);
    }
}

// Qt's own file dialog, run through execOpenDialog, starts in the folder of the last save, or else
// in the current folder.
void SingleCaseTab::CaricaControlliClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dialogoApri"));
    dialog.setWindowTitle(QStringLiteral("Carica controlli"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("File CSV o di testo (*.csv *.txt *.tsv)"), QStringLiteral("Tutti i file (*)")});
    dialog.setDirectory(savedFolder_.isEmpty() ? QDir::currentPath() : savedFolder_);
    if (!execOpenDialog(dialog))
        return;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no file chosen changes nothing.
    if (chosen.isEmpty())
        return;
    // On success focus goes to the X variable to choose the tests; on failure it goes back to the
    // load button, whose description carries the error.
    if (LoadControlFile(chosen.front())) {
        stato_->setText(QStringLiteral("Controlli caricati: scegliere i test e le covariate, poi «Calcola»."));
        controlloX_->setFocus(Qt::OtherFocusReason);
    } else {
        stato_->setText(QStringLiteral("File dei controlli non caricato: ") + controlliErrore_->text());
        caricaControlli_->setFocus(Qt::OtherFocusReason);
    }
    stato_->setAccessibleName(stato_->text());
}

// Leaves file mode: the figures typed before come back editable with the default palette, and the
// file, the choices and the covariates are dropped.
void SingleCaseTab::UseTypedFigures()
{
    if (!usingFile_)
        return;
    usingFile_ = false;
    for (std::size_t i = 0; i < typed_.size(); ++i) {
        figures_[i]->setText(typed_[i]);
        figures_[i]->setReadOnly(false);
        figures_[i]->setAccessibleDescription({});
        figures_[i]->setPalette(QPalette());
    }
    filePath_.clear();
    fileBytes_.clear();
    file_ = {};
    // The choices are emptied with signals blocked, so ControlChoiceChanged is not called
    // mid-change.
    for (QComboBox* combo : {controlloX_, controlloY_}) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->setEnabled(false);
    }
    ClearCovariates();
    usaDigitati_->setEnabled(false);
    fileControlli_->setText(QStringLiteral("Nessun file: si usano i valori digitati."));
    fileControlli_->setAccessibleName(fileControlli_->text());
    ShowControlRefusal({});
    ApplyTabOrder();
}

void SingleCaseTab::UsaDigitatiClick()
{
    // Focus goes to the first control figure, the first field that becomes editable again.
    UseTypedFigures();
    stato_->setText(QStringLiteral("Si usano i valori digitati."));
    stato_->setAccessibleName(stato_->text());
    figures_[0]->setFocus(Qt::OtherFocusReason);
}

// One computation at a time: while a worker exists, even a cancelled one, this returns.
void SingleCaseTab::CalcolaClick()
{
    if (worker_)
        return;
    // The inputs and separator are copied into the thread's lambda, so later edits to the fields
    // do not reach a running computation.
    const analysis::SingleCaseInputs inputs = ReadInputs();
    const char separator = separator_;
    // The result object is shared by the thread, which fills it, and the finished handler, which
    // reads it after the thread has ended.
    auto result = std::make_shared<analysis::SingleCaseResult>();
    // Each run takes the next number and Esc bumps the counter; with generation_ at 4 this run is
    // 5, Esc makes it 6, and when run 5 finishes its result is not shown.
    const unsigned generation = ++generation_;
    // The Bayesian test takes some milliseconds, a very large sample longer:
    // off the user interface's thread, on copies of the inputs.
    worker_ = QThread::create([inputs, separator, result] {
        platform::PrepareWorkerThread();
        *result = analysis::ComputeSingleCase(inputs, separator);
    });
    // The handler runs in the tab's thread; it releases the worker, clears the busy state, and
    // signals computed even when the result is dropped.
    connect(worker_, &QThread::finished, this, [this, result, generation] {
        worker_->deleteLater();
        worker_ = nullptr;
        SetBusy(false);
        if (generation == generation_)
            ShowResult(*result);
        emit computed();
    });
    // The tab turns busy before the thread starts.
    SetBusy(true);
    worker_->start();
}

void SingleCaseTab::CancelComputation()
{
    // The numerics cannot be stopped midway; their result is dropped.
    ++generation_;
    // The worker still exists until it finishes, so Calcola stays disabled until then.
    stato_->setText(QStringLiteral("Calcolo annullato."));
    stato_->setAccessibleName(stato_->text());
}

// While busy, Calcola is disabled, the status tells how to cancel, and the tab shows a busy
// cursor; afterwards the status is left to ShowResult or the cancel note.
void SingleCaseTab::SetBusy(bool busy)
{
    calcola_->setEnabled(!busy);
    if (busy) {
        stato_->setText(QStringLiteral("Calcolo in corso… (Esc annulla)"));
        stato_->setAccessibleName(stato_->text());
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

// Shows a result, computed or refused: errors beside their fields, values and captions, pictures,
// report, buttons and status, then focus on the first field in error.
void SingleCaseTab::ShowResult(const analysis::SingleCaseResult& result)
{
    // Refusals beside their fields.
    QWidget* firstBad = nullptr;
    // The result's field errors are indexed like this array: the eight figures first, then level
    // and alpha at their analysis indices.
    std::array<QWidget*, analysis::FieldCount> fields{};
    for (std::size_t i = 0; i < 8; ++i)
        fields[i] = figures_[i];
    fields[analysis::Level] = livello_;
    fields[analysis::Alpha] = alfa_;
    // Each field's error goes both to its label and to the field's accessible description; the
    // first field in error, in index order, gets the focus at the end.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString error = Q(result.fieldErrors[i]);
        QLabel* label = fieldErrors_[i];
        label->setText(error.isEmpty() ? QString() : QStringLiteral("Errore: ") + error);
        label->setVisible(!error.isEmpty());
        fields[i]->setAccessibleDescription(error.isEmpty() ? QString() : QStringLiteral("Errore: ") + error);
        if (!error.isEmpty() && !firstBad)
            firstBad = fields[i];
    }

    // A copy of the result is kept and shared with the pictures and the output handlers, which
    // read it after this call.
    shown_ = std::make_shared<analysis::SingleCaseResult>(result);
    const QString nameX = Q(result.nameX), nameY = Q(result.nameY);
    deficitX_->setTitle(QStringLiteral("Deficit su ") + nameX);
    deficitY_->setTitle(QStringLiteral("Deficit su ") + nameY);
    differenza_->setTitle(QStringLiteral("Differenza tra ") + nameX + QStringLiteral(" e ") + nameY);
    // The level as shown, for example " (95 %)", is added to the captions of the interval rows.
    const QString level = QStringLiteral(" (") + Q(result.levelShown) + QStringLiteral(" %)");
    // A caption replaces the current one only when given; the value shows an em dash unless the
    // result was computed, and the accessible name reads caption and value together, such as "t:
    // 2,31".
    const auto set = [&](const std::string& name, const std::string& text, const QString& caption = {}) {
        QLabel* label = values_.at(name);
        QLabel* captionLabel = captions_.at(name);
        if (!caption.isEmpty())
            captionLabel->setText(caption);
        const QString shown = result.computed ? Q(text) : QStringLiteral("\u2014");
        label->setText(shown);
        label->setAccessibleName(captionLabel->text() + QStringLiteral(": ") + shown);
    };
    for (const auto& [prefix, task] : {std::pair<std::string, const analysis::TaskShown*>{"x", &result.x},
                                       std::pair<std::string, const analysis::TaskShown*>{"y", &result.y}}) {
        set(prefix + "T", task->t);
        set(prefix + "Gl", task->df);
        set(prefix + "P", task->p, result.computed ? Q(task->pCaption) : QString());
        set(prefix + "Percentuale", task->percent, result.computed ? Q(task->percentCaption) : QString());
        set(prefix + "PercentualeIntervallo", task->percentInterval,
            QStringLiteral("Intervallo della percentuale") + level);
        set(prefix + "Zcc", task->zCc, result.covariates ? QStringLiteral("z_CC (rispetto ai controlli ")
                                                                + Q(result.covariatePhrase) + QStringLiteral(")")
                                                          : QStringLiteral("z_CC"));
        set(prefix + "ZccIntervallo", task->zCcInterval, QStringLiteral("Intervallo di z_CC") + level);
        set(prefix + "Posizione", task->position);
    }
    const analysis::DifferenceShown& d = result.difference;
    set("dT", d.t);
    set("dGl", d.df);
    set("dP", d.pTwoTailed);
    set("dPercentuale", d.percentLarger);
    set("dZdcc", d.zDcc, result.covariates ? QStringLiteral("Z_DCC (con covariate)") : QStringLiteral("Z_DCC"));
    set("dPeggiore", d.weakerName);
    const QString prior = QStringLiteral(" (prior ") + Q(d.priorName) + QStringLiteral(")");
    const QString bayes = result.covariates ? QStringLiteral("Test bayesiano con covariate") : QStringLiteral("Test bayesiano");
    set("bP", d.bayesNote.empty() ? d.bayesP : d.bayesNote, bayes + prior + QStringLiteral(": p bilaterale"));
    set("bPercentuale", d.bayesPercent, QStringLiteral("Test bayesiano: controlli con una differenza più estrema"));
    set("bPercentualeIntervallo", d.bayesPercentInterval,
        QStringLiteral("Intervallo di credibilità della percentuale") + level);
    set("bZdccIntervallo", d.bayesZDccInterval, QStringLiteral("Intervallo di credibilità di Z_DCC") + level);
    set("verdetto", result.verdict);
    set("xAtteso", result.predictedX);
    set("yAtteso", result.predictedY);
    set("base", result.basis);
    // The expected scores show only for a computed case with a control file, the basis only with
    // covariates.
    for (const char* name : {"xAtteso", "yAtteso"})
        static_cast<QFormLayout*>(values_.at(name)->parentWidget()->layout())
            ->setRowVisible(values_.at(name), result.computed && result.controls);
    static_cast<QFormLayout*>(conclusione_->layout())->setRowVisible(values_.at("base"),
                                                                      result.computed && result.covariates);
    // The worksheet's test has no form with covariates: its rows go.
    for (const char* name : {"dT", "dGl", "dP", "dPercentuale"})
        static_cast<QFormLayout*>(differenza_->layout())->setRowVisible(values_.at(name), !result.covariates);
    // The file's refusal, or an empty one that hides the old error.
    ShowControlRefusal(Q(result.controlRefusal));
    // Each chosen covariate's refusal beside its value, in the choice's order.
    std::size_t chosen = 0;
    for (std::size_t v = 0; v < covariateChecks_.size(); ++v) {
        const bool checked = covariateChecks_[v]->isChecked();
        // The result's covariate errors follow the checked covariates in order; with boxes 0 and 2
        // checked and errors [a, b], box 0 gets a and box 2 gets b.
        const QString error = checked && chosen < result.covariateErrors.size()
                                  ? Q(result.covariateErrors[chosen]) : QString();
        chosen += checked ? 1 : 0;
        const QString text = error.isEmpty() ? QString() : QStringLiteral("Errore: ") + error;
        covariateErrors_[v]->setText(text);
        covariateErrors_[v]->setVisible(!text.isEmpty());
        covariateValues_[v]->setAccessibleDescription(text);
        // Field errors come first, so a covariate gets focus only when no field is in error.
        if (!text.isEmpty() && !firstBad)
            firstBad = covariateValues_[v];
    }

    // Both views share the new result and repaint; a refused case shows their prompt text.
    plane_->Show(shown_);
    distributions_->Show(shown_);
    // Descriptions are set only for a computed case; they name the patient's z_CC point and the
    // two percentages.
    if (result.computed) {
        plane_->SetDescription(QStringLiteral("Paziente nel punto z ") + nameX + QStringLiteral(" = ") + Q(result.x.zCc)
                               + QStringLiteral(", z ") + nameY + QStringLiteral(" = ") + Q(result.y.zCc)
                               + QStringLiteral(", con le ellissi del 50, 95 e 99 % dei controlli."));
        distributions_->SetDescription(Q(result.x.percentCaption) + QStringLiteral(" a ") + nameX + QStringLiteral(": ")
                                       + Q(result.x.percent) + QStringLiteral("; ") + Q(result.y.percentCaption)
                                       + QStringLiteral(" a ") + nameY + QStringLiteral(": ") + Q(result.y.percent) + QStringLiteral("."));
    }
    // A refused case empties the report, and with it copy, save, PDF and print are disabled.
    relazione_->setPlainText(result.computed ? Q(result.report) : QString());
    for (QPushButton* b : {copia_, salvaRelazione_, esportaPdf_, stampa_})
        b->setEnabled(result.computed);
    // A case the rules refuse still has its CSV row, with the reason.
    esportaCsv_->setEnabled(!result.csv.empty());

    // The status gives the verdict, or the reason the case was refused, and is announced to
    // assistive technology below.
    stato_->setText(result.computed ? QStringLiteral("Calcolato: ") + Q(result.verdict)
                                    : QStringLiteral("Caso non calcolato. ") + Q(result.refusal));
    stato_->setAccessibleName(stato_->text());
    if (firstBad)
        firstBad->setFocus(Qt::OtherFocusReason);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(stato_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void SingleCaseTab::ImportaClick()
{
    // The worksheet's control figures come from the file that worksheetDataFile names, formatted
    // with the tab's separator.
    const analysis::WorksheetImport imported = analysis::ImportWorksheetControls(worksheetDataFile(), separator_);
    if (!imported.error.empty()) {
        stato_->setText(Q(imported.error));
    } else {
        // The imported texts fill the figure fields from the first one on, in FigureNames order.
        for (std::size_t i = 0; i < imported.texts.size(); ++i)
            figures_[i]->setText(Q(imported.texts[i]));
        stato_->setText(QStringLiteral("Importati i dati del campione di controllo dal foglio di lavoro (")
                        + QDir::toNativeSeparators(Q(imported.path)) + QStringLiteral(")."));
        // Focus goes to the patient's score on X, the field the import does not fill.
        figures_[6]->setFocus(Qt::OtherFocusReason);
    }
    stato_->setAccessibleName(stato_->text());
}

void SingleCaseTab::CopiaClick()
{
    QApplication::clipboard()->setText(relazione_->toPlainText());
    stato_->setText(QStringLiteral("Relazione copiata negli appunti."));
    stato_->setAccessibleName(stato_->text());
}

// Asks for a path to save to; returns empty when the dialog is cancelled, nothing is chosen or the
// name has a wildcard.
QString SingleCaseTab::AskSavePath(const QString& title, const QString& filter, const QString& suffix,
                                   const QString& name)
{
    qtplatform::SaveFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dialogoSalva"));
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    // A name typed without an extension gets this one.
    dialog.setDefaultSuffix(suffix);
    dialog.setDirectory(savedFolder_.isEmpty() ? QDir::currentPath() : savedFolder_);
    dialog.selectFile(name);
    if (!execSaveDialog(dialog))
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || qtplatform::HasWildcard(chosen.front()))
        return {};
    QString path = chosen.front();
    // A name with no extension gets the default, so "caso" becomes "caso.csv".
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    // The folder is remembered for the next save and for the control file dialog.
    savedFolder_ = QFileInfo(path).absolutePath();
    return path;
}

void SingleCaseTab::SaveBytes(const QString& path, const QByteArray& bytes, const QString& what)
{
    try {
        // A failed write leaves an old file whole (SaveFileContents).
        platform::SaveFileContents(S(QDir::toNativeSeparators(path)), bytes.toStdString());
    } catch (const platform::IoError& error) {
        stato_->setText(what + QStringLiteral(" non salvato: ") + Q(analysis::FileFailureText(error.Failure()))
                        + QStringLiteral("."));
        stato_->setAccessibleName(stato_->text());
        return;
    }
    // The status names the saved path, or on failure the reason.
    stato_->setText(what + QStringLiteral(" salvato in ") + QDir::toNativeSeparators(path));
    stato_->setAccessibleName(stato_->text());
}

void SingleCaseTab::SalvaRelazioneClick()
{
    // Saves only a computed report; the text is written as UTF-8 with a final newline.
    if (!shown_ || !shown_->computed)
        return;
    const QString path = AskSavePath(QStringLiteral("Salva relazione"), QStringLiteral("Testo (*.txt)"),
                                     QStringLiteral("txt"), QStringLiteral("relazione.txt"));
    if (!path.isEmpty())
        SaveBytes(path, relazione_->toPlainText().toUtf8() + '\n', QStringLiteral("File di testo"));
}

void SingleCaseTab::EsportaPdfClick()
{
    if (!shown_ || !shown_->computed)
        return;
    const QString path = AskSavePath(QStringLiteral("Esporta PDF"), QStringLiteral("PDF (*.pdf)"),
                                     QStringLiteral("pdf"), QStringLiteral("relazione.pdf"));
    if (path.isEmpty())
        return;
    // The PDF is built from the shown result and today's date, not from the report box, and an
    // empty result counts as failure.
    const QByteArray pdf = ReportPdf(*shown_, separator_, today());
    if (pdf.isEmpty()) {
        stato_->setText(QStringLiteral("PDF non creato."));
        stato_->setAccessibleName(stato_->text());
        return;
    }
    SaveBytes(path, pdf, QStringLiteral("PDF"));
}

void SingleCaseTab::EsportaCsvClick()
{
    // The CSV needs only a CSV row, which a refused case also has.
    if (!shown_ || shown_->csv.empty())
        return;
    const QString path = AskSavePath(QStringLiteral("Esporta CSV"), QStringLiteral("CSV (*.csv)"),
                                     QStringLiteral("csv"), QStringLiteral("caso.csv"));
    if (!path.isEmpty())
        SaveBytes(path, QByteArray::fromStdString(shown_->csv), QStringLiteral("File CSV"));
}

void SingleCaseTab::StampaClick()
{
    if (!shown_ || !shown_->computed)
        return;
    // A4 at high resolution; the report is painted from the shown result only after the print
    // dialog is accepted.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Caso singolo"));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Stampa relazione"));
    if (!execPrintDialog(dialog))
        return;
    // PaintReport tells whether printing succeeded, and the status reports which printer was used.
    const bool printed = PaintReport(printer, *shown_, separator_, today());
    stato_->setText(printed ? QStringLiteral("Relazione inviata alla stampante ") + printer.printerName()
                            : QStringLiteral("Stampa non riuscita."));
    stato_->setAccessibleName(stato_->text());
}

} // namespace analysiswindow
