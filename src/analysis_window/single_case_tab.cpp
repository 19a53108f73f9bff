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
#include <QThread>
#include <QVBoxLayout>

#include "analysis/shown_numbers.h"
#include "analysis/worksheet_import.h"
#include "analysis_window/report_document.h"
#include "analysis_window/single_case_pictures.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/system_locale.h"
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
    PictureView(QWidget* parent, Draw draw, QSizeF (*size)(const QFontMetricsF&), char separator)
        : QWidget(parent), draw_(draw), size_(size), separator_(separator)
    {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void Show(std::shared_ptr<analysis::SingleCaseResult> result)
    {
        result_ = std::move(result);
        update();
    }
    QSize sizeHint() const override { return size_(QFontMetricsF(font())).toSize(); }
    QSize minimumSizeHint() const override { return sizeHint() * 0.8; }
    void SetDescription(const QString& text)
    {
        setAccessibleDescription(text);
        setToolTip(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(font());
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
    QSizeF (*size_)(const QFontMetricsF&);
    char separator_;
    std::shared_ptr<analysis::SingleCaseResult> result_;
};

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The figures' names in the saved state and for tests, in the worksheet's
// order of its eight entries.
const std::array<const char*, 8> FigureNames = {"mediaX", "dsX", "mediaY", "dsY",
                                                "correlazione", "numerosita", "punteggioX", "punteggioY"};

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

SingleCaseTab::SingleCaseTab(QWidget* parent) : QWidget(parent), separator_(platform::SystemDecimalSeparator())
{
    setObjectName(QStringLiteral("casoSingolo"));
    execSaveDialog = [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    execPrintDialog = [](QPrintDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    worksheetDataFile = [] { return analysis::WorksheetDataFilePath(); };
    today = [] { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scorrimento"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_);
    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("contenuto"));
    auto* contentLayout = new QVBoxLayout(content_);
    columns_ = new QGridLayout;
    contentLayout->addLayout(columns_);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);

    BuildInputs();
    BuildResults();
    BuildPictures();
    BuildReport();
    contentLayout->addWidget(reportGroup_);
    contentLayout->addStretch(1);
    Reflow();

    // The tab order follows the reading order: inputs, their buttons, the
    // results' panel is read, not visited, then the report and its buttons.
    QList<QWidget*> order = {nomeX_, nomeY_};
    for (QLineEdit* field : figures_)
        order.append(field);
    order.append({peggioreX_, peggioreY_, livello_, alfa_, prior_, importa_, calcola_, relazione_, copia_,
                  salvaRelazione_, esportaPdf_, stampa_, esportaCsv_});
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The tab's focus goes to its first field.
    setFocusProxy(nomeX_);

    using qtplatform::ConnectHandler;
    ConnectHandler(calcola_, &QPushButton::clicked, this, &SingleCaseTab::CalcolaClick);
    ConnectHandler(importa_, &QPushButton::clicked, this, &SingleCaseTab::ImportaClick);
    ConnectHandler(copia_, &QPushButton::clicked, this, &SingleCaseTab::CopiaClick);
    ConnectHandler(salvaRelazione_, &QPushButton::clicked, this, &SingleCaseTab::SalvaRelazioneClick);
    ConnectHandler(esportaPdf_, &QPushButton::clicked, this, &SingleCaseTab::EsportaPdfClick);
    ConnectHandler(stampa_, &QPushButton::clicked, this, &SingleCaseTab::StampaClick);
    ConnectHandler(esportaCsv_, &QPushButton::clicked, this, &SingleCaseTab::EsportaCsvClick);
    for (QPushButton* b : {copia_, salvaRelazione_, esportaPdf_, stampa_, esportaCsv_})
        b->setEnabled(false);
}

SingleCaseTab::~SingleCaseTab()
{
    // A computation still running finishes on its own; its result is dropped.
    if (worker_) {
        worker_->disconnect(this);
        worker_->wait();
    }
}

void SingleCaseTab::BuildInputs()
{
    inputsGroup_ = new QGroupBox(QStringLiteral("Dati"), content_);
    inputsGroup_->setObjectName(QStringLiteral("gruppoDati"));
    auto* grid = new QGridLayout(inputsGroup_);
    const qreal em = QFontMetricsF(font()).averageCharWidth();
    int row = 0;
    const auto addField = [&](QLineEdit*& field, const QString& name, const QString& caption, int errorIndex,
                              const QString& placeholder = {}) {
        auto* label = new QLabel(caption, inputsGroup_);
        label->setObjectName(name + QStringLiteral("Etichetta"));
        label->setWordWrap(true);
        label->setMinimumWidth(static_cast<int>(em * 26));
        field = new QLineEdit(inputsGroup_);
        field->setObjectName(name);
        field->setAccessibleName(caption);
        field->setPlaceholderText(placeholder);
        field->setMinimumWidth(static_cast<int>(em * 12));
        field->setMaximumWidth(static_cast<int>(em * 24));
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
    addField(nomeX_, QStringLiteral("nomeX"), QStringLiteral("Nome del test X:"), -1, QStringLiteral("X"));
    addField(nomeY_, QStringLiteral("nomeY"), QStringLiteral("Nome del test Y:"), -1, QStringLiteral("Y"));
    for (int i = 0; i < 8; ++i)
        addField(figures_[static_cast<std::size_t>(i)], QString::fromLatin1(FigureNames[static_cast<std::size_t>(i)]),
                 QString::fromUtf8(rules::EntryCaptions[static_cast<std::size_t>(i)]), i);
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
    addField(livello_, QStringLiteral("livello"), QStringLiteral("Livello degli intervalli (%):"), analysis::Level);
    livello_->setText(QStringLiteral("95"));
    addField(alfa_, QStringLiteral("alfa"), QStringLiteral("Alfa:"), analysis::Alpha);
    alfa_->setText(Q(analysis::ShowTrimmed(0.05, 2, separator_)));
    // Access keys on the captions that start a group of fields (the fields'
    // accessible names stay the captions as written).
    for (const auto& [name, caption] : {std::pair{"nomeXEtichetta", "Nome del test &X:"},
                                         std::pair{"nomeYEtichetta", "Nome del test &Y:"},
                                         std::pair{"mediaXEtichetta", "&Media del campione di controllo al Test X:"},
                                         std::pair{"livelloEtichetta", "&Livello degli intervalli (%):"},
                                         std::pair{"alfaEtichetta", "&Alfa:"}})
        inputsGroup_->findChild<QLabel*>(QString::fromLatin1(name))->setText(QString::fromUtf8(caption));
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

    auto* buttons = new QHBoxLayout;
    importa_ = MakeButton(inputsGroup_, "importa", QStringLiteral("&Importa dal foglio di lavoro"));
    calcola_ = MakeButton(inputsGroup_, "calcola", QStringLiteral("&Calcola"));
    buttons->addWidget(importa_);
    buttons->addStretch(1);
    buttons->addWidget(calcola_);
    grid->addLayout(buttons, row++, 0, 1, 2);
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

void SingleCaseTab::BuildResults()
{
    resultsPanel_ = new QWidget(content_);
    resultsPanel_->setObjectName(QStringLiteral("risultati"));
    auto* layout = new QVBoxLayout(resultsPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto group = [&](const char* name, const QString& title) {
        auto* box = new QGroupBox(title, resultsPanel_);
        box->setObjectName(QString::fromLatin1(name));
        auto* form = new QFormLayout(box);
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        layout->addWidget(box);
        return std::pair<QGroupBox*, QFormLayout*>(box, form);
    };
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
    for (const char* task : {"x", "y"}) {
        const bool isX = task[0] == 'x';
        auto [box, form] = group(isX ? "deficitX" : "deficitY", isX ? QStringLiteral("Deficit su X") : QStringLiteral("Deficit su Y"));
        (isX ? deficitX_ : deficitY_) = box;
        const std::string p = task;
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
    layout->addStretch(1);
}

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

void SingleCaseTab::BuildReport()
{
    reportGroup_ = new QGroupBox(QStringLiteral("Relazione"), content_);
    reportGroup_->setObjectName(QStringLiteral("gruppoRelazione"));
    auto* layout = new QVBoxLayout(reportGroup_);
    relazione_ = new QPlainTextEdit(reportGroup_);
    relazione_->setObjectName(QStringLiteral("relazione"));
    relazione_->setAccessibleName(QStringLiteral("Relazione"));
    relazione_->setReadOnly(true);
    relazione_->setTabChangesFocus(true);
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
    const int available = scroll_->viewport()->width();
    const int a = inputsGroup_->minimumSizeHint().width();
    const int b = resultsPanel_->minimumSizeHint().width();
    const int c = picturesPanel_->minimumSizeHint().width();
    const int spacing = 3 * columns_->spacing() + 24;
    const int count = a + b + c + spacing <= available ? 3 : a + b + spacing <= available ? 2 : 1;
    if (count == columnCount_)
        return;
    columnCount_ = count;
    for (QWidget* w : std::initializer_list<QWidget*>{inputsGroup_, resultsPanel_, picturesPanel_})
        columns_->removeWidget(w);
    for (int i = 0; i < 3; ++i)
        columns_->setColumnStretch(i, 0);
    if (count == 3) {
        columns_->addWidget(inputsGroup_, 0, 0);
        columns_->addWidget(resultsPanel_, 0, 1);
        columns_->addWidget(picturesPanel_, 0, 2);
        columns_->setColumnStretch(1, 1);
        columns_->setColumnStretch(2, 1);
    } else if (count == 2) {
        columns_->addWidget(inputsGroup_, 0, 0);
        columns_->addWidget(resultsPanel_, 0, 1);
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
    return QWidget::eventFilter(watched, event);
}

void SingleCaseTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        calcola_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && worker_) {
        CancelComputation();
        return;
    }
    QWidget::keyPressEvent(event);
}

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
    return inputs;
}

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
        const int index = prior_->findData(Q(*text));
        if (index >= 0)
            prior_->setCurrentIndex(index);
    }
}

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
    return in;
}

void SingleCaseTab::CalcolaClick()
{
    if (worker_)
        return;
    const analysis::SingleCaseInputs inputs = ReadInputs();
    const char separator = separator_;
    auto result = std::make_shared<analysis::SingleCaseResult>();
    const unsigned generation = ++generation_;
    // The Bayesian test takes some milliseconds, a very large sample longer:
    // off the user interface's thread, on copies of the inputs.
    worker_ = QThread::create([inputs, separator, result] { *result = analysis::ComputeSingleCase(inputs, separator); });
    connect(worker_, &QThread::finished, this, [this, result, generation] {
        worker_->deleteLater();
        worker_ = nullptr;
        SetBusy(false);
        if (generation == generation_)
            ShowResult(*result);
        emit computed();
    });
    SetBusy(true);
    worker_->start();
}

void SingleCaseTab::CancelComputation()
{
    // The numerics cannot be stopped midway; their result is dropped.
    ++generation_;
    stato_->setText(QStringLiteral("Calcolo annullato."));
    stato_->setAccessibleName(stato_->text());
}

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

void SingleCaseTab::ShowResult(const analysis::SingleCaseResult& result)
{
    // Refusals beside their fields.
    QWidget* firstBad = nullptr;
    std::array<QWidget*, analysis::FieldCount> fields{};
    for (std::size_t i = 0; i < 8; ++i)
        fields[i] = figures_[i];
    fields[analysis::Level] = livello_;
    fields[analysis::Alpha] = alfa_;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString error = Q(result.fieldErrors[i]);
        QLabel* label = fieldErrors_[i];
        label->setText(error.isEmpty() ? QString() : QStringLiteral("Errore: ") + error);
        label->setVisible(!error.isEmpty());
        fields[i]->setAccessibleDescription(error.isEmpty() ? QString() : QStringLiteral("Errore: ") + error);
        if (!error.isEmpty() && !firstBad)
            firstBad = fields[i];
    }

    shown_ = std::make_shared<analysis::SingleCaseResult>(result);
    const QString nameX = Q(result.nameX), nameY = Q(result.nameY);
    deficitX_->setTitle(QStringLiteral("Deficit su ") + nameX);
    deficitY_->setTitle(QStringLiteral("Deficit su ") + nameY);
    differenza_->setTitle(QStringLiteral("Differenza tra ") + nameX + QStringLiteral(" e ") + nameY);
    const QString level = QStringLiteral(" (") + Q(result.levelShown) + QStringLiteral(" %)");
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
        set(prefix + "Zcc", task->zCc);
        set(prefix + "ZccIntervallo", task->zCcInterval, QStringLiteral("Intervallo di z_CC") + level);
        set(prefix + "Posizione", task->position);
    }
    const analysis::DifferenceShown& d = result.difference;
    set("dT", d.t);
    set("dGl", d.df);
    set("dP", d.pTwoTailed);
    set("dPercentuale", d.percentLarger);
    set("dZdcc", d.zDcc);
    set("dPeggiore", d.weakerName);
    const QString prior = QStringLiteral(" (prior ") + Q(d.priorName) + QStringLiteral(")");
    set("bP", d.bayesNote.empty() ? d.bayesP : d.bayesNote, QStringLiteral("Test bayesiano") + prior + QStringLiteral(": p bilaterale"));
    set("bPercentuale", d.bayesPercent, QStringLiteral("Test bayesiano: controlli con una differenza più estrema"));
    set("bPercentualeIntervallo", d.bayesPercentInterval,
        QStringLiteral("Intervallo di credibilità della percentuale") + level);
    set("bZdccIntervallo", d.bayesZDccInterval, QStringLiteral("Intervallo di credibilità di Z_DCC") + level);
    set("verdetto", result.verdict);

    plane_->Show(shown_);
    distributions_->Show(shown_);
    if (result.computed) {
        plane_->SetDescription(QStringLiteral("Paziente nel punto z ") + nameX + QStringLiteral(" = ") + Q(result.x.zCc)
                               + QStringLiteral(", z ") + nameY + QStringLiteral(" = ") + Q(result.y.zCc)
                               + QStringLiteral(", con le ellissi del 50, 95 e 99 % dei controlli."));
        distributions_->SetDescription(Q(result.x.percentCaption) + QStringLiteral(" a ") + nameX + QStringLiteral(": ")
                                       + Q(result.x.percent) + QStringLiteral("; ") + Q(result.y.percentCaption)
                                       + QStringLiteral(" a ") + nameY + QStringLiteral(": ") + Q(result.y.percent) + QStringLiteral("."));
    }
    relazione_->setPlainText(result.computed ? Q(result.report) : QString());
    for (QPushButton* b : {copia_, salvaRelazione_, esportaPdf_, stampa_})
        b->setEnabled(result.computed);
    // A case the rules refuse still has its CSV row, with the reason.
    esportaCsv_->setEnabled(!result.csv.empty());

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
    const analysis::WorksheetImport imported = analysis::ImportWorksheetControls(worksheetDataFile(), separator_);
    if (!imported.error.empty()) {
        stato_->setText(Q(imported.error));
    } else {
        for (std::size_t i = 0; i < imported.texts.size(); ++i)
            figures_[i]->setText(Q(imported.texts[i]));
        stato_->setText(QStringLiteral("Importati i dati del campione di controllo dal foglio di lavoro (")
                        + QDir::toNativeSeparators(Q(imported.path)) + QStringLiteral(")."));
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
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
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
    stato_->setText(what + QStringLiteral(" salvato in ") + QDir::toNativeSeparators(path));
    stato_->setAccessibleName(stato_->text());
}

void SingleCaseTab::SalvaRelazioneClick()
{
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
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Caso singolo"));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Stampa relazione"));
    if (!execPrintDialog(dialog))
        return;
    const bool printed = PaintReport(printer, *shown_, separator_, today());
    stato_->setText(printed ? QStringLiteral("Relazione inviata alla stampante ") + printer.printerName()
                            : QStringLiteral("Stampa non riuscita."));
    stato_->setAccessibleName(stato_->text());
}

} // namespace analysiswindow
