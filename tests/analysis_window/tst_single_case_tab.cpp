// The single-case tab offscreen: figures typed with the keyboard and Enter,
// the results in their labels and in what assistive technology reads, the
// refusals beside their fields, the saved inputs, the import from the
// worksheet's data file, the report saved, the CSV and the PDF exported and
// the print, with the dialogs replaced; and what the pictures write.

#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <tuple>

#include "analysis/single_case_model.h"
#include "analysis_window/single_case_pictures.h"
#include "analysis_window/single_case_tab.h"
#include "platform/system_locale.h"
#include "platform_qt/qt_readable_style.h"
#include "platform_qt/qt_user_interface.h"

namespace {

// The object names of the eight figure fields, in the order of the model's figures array:
// TypeFigures pairs FigureNames[i] with the i-th figure, typedFiguresAreComputed fills
// inputs.figures[i] from that same figure, and tabOrderFollowsTheReading expects these fields to
// be visited in this order.
const QStringList FigureNames = {"mediaX", "dsX", "mediaY", "dsY", "correlazione", "numerosita", "punteggioX",
                                 "punteggioY"};

const QByteArray RawControls = "age,school,naming,fluency\n"
                               "61,8,31.5,40\n77,5,22.25,33\n70,13,35,45\n83,3,18,31\n58,17,40.75,52\n"
                               "66,11,30,41\n72,8,27.5,38\n79,5,21,36\n64,13,36.25,47\n69,10,29,43.5\n"
                               "75,6,24.5,35.25\n60,18,39,50\n";

// Figures in FigureNames order, written with '.' and passed through Typed before they are typed.
// With 28 controls, the degrees of freedom shown in xGl are 28 - 1 = 27.
const QStringList UsualFigures = {"100", "15", "50", "10", "0.6", "28", "62", "49"};

// The tests follow the machine's own decimal separator instead of forcing one, so every expected
// text is built with it.
char Separator() { return platform::SystemDecimalSeparator(); }

QString Typed(QString text)
{
    // Each '.' becomes the system separator, so "0.6" is typed as "0,6" under a comma locale. Text
    // without a '.' comes back unchanged; the argument is taken by value, so the caller's string
    // is not altered.
    return text.replace(QLatin1Char('.'), QLatin1Char(Separator()));
}

// Every text a painter draws, as a paint device that keeps them.
class TextRecorder final : public QPaintDevice {
public:
    // One entry per text item the engine receives, in drawing order.
    QStringList texts;
    // paintEngine is const, yet it must hand out a modifiable engine; that is why engine_ is
    // mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // A fixed 900 by 1000 page at 96 dots per inch. picturesWriteWithTheUsersMark draws its two
    // pictures side by side in 450-wide rectangles, so both fit inside this width.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 900;
        case PdmHeight: return 1000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this metric as the ratio times the scale; with a ratio of 1 that is the scale
        // itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1000;
        }
    }

private:
    // Records text and ignores every other drawing call. Announcing all features gives the painter
    // nothing to emulate, so the text reaches drawTextItem.
    class Engine final : public QPaintEngine {
    public:
        // Keeps a reference to the device's list. texts is declared before engine_, so the list
        // exists by the time the engine is built.
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), texts_(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Each drawn text item adds its whole string, which is why the checks below search joined
        // strings and not single characters.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts_.append(item.text()); }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        QStringList& texts_;
    };
    // Initialised with texts, which the declaration order has already constructed.
    mutable Engine engine_{texts};
};

} // namespace

// Each slot runs between init and cleanup, so it gets a new tab, a new temporary folder and no
// files left by the slots before it.
class TestSingleCaseTab : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedFiguresAreComputed();
    void refusalsShowBesideTheirFields_data();
    void refusalsShowBesideTheirFields();
    void inputsRoundTrip();
    void importFillsTheControlFigures();
    void savesGetTheirExtension_data();
    void savesGetTheirExtension();
    void printGoesThroughTheDialog();
    void escapeDropsARunningComputation();
    void tabOrderFollowsTheReading();
    void picturesWriteWithTheUsersMark();
    void controlFileWithCovariates();
    void covariateValueRefusedBesideItsField();
    void controlFileRefusedBesideItsButton();
    void controlFileRestoredTolerantly();

private:
    // The control file written in the test's folder, chosen in the open dialog.
    QString WriteControls(const QByteArray& bytes);
    // Replaces the open dialog so that it picks path, then presses the load button's access key
    // and waits for its click.
    void LoadControls(const QString& path);
    // Twelve raw controls, naming and fluency chosen, age and school as
    // covariates with the patient's values 78 and 5, the scores 15 and 35.
    void ComputeWithCovariates();
    // Types each figure into the field of the same index. An empty figure clears its field, and a
    // list shorter than eight leaves the later fields as they are.
    void TypeFigures(const QStringList& figures);
    // Presses Return in whichever widget has the focus and waits for computed; a refusal emits it
    // too, as the refusal tests rely on.
    void Compute();
    // A computed case (a classical dissociation), for the report's buttons.
    void ComputeUsualCase();
    // Finds a child by object name and aborts the whole run when it is missing, instead of failing
    // later on a null pointer.
    template <typename T>
    T* Child(const char* name) const
    {
        T* child = tab_->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no %s", name);
        return child;
    }

    // Installed as the user interface in init and removed again in cleanup.
    qtplatform::QtUserInterface ui_;
    std::unique_ptr<analysiswindow::SingleCaseTab> tab_;
    // Holds the files the tab reads and writes; resetting it deletes the folder.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSingleCaseTab::init()
{
    // Installed before the tab is built, and removed in cleanup only after the tab is gone.
    ui::Install(&ui_);
    dir_ = std::make_unique<QTemporaryDir>();
    tab_ = std::make_unique<analysiswindow::SingleCaseTab>();
    // The worksheet's data file is looked for in the test's folder. It does not exist until
    // importFillsTheControlFigures writes it.
    tab_->worksheetDataFile = [this] { return (dir_->path() + QStringLiteral("/nalf_it.txt")).toStdString(); };
    // A fixed day, so nothing dated changes from one run to the next.
    tab_->today = [] { return QStringLiteral("18/12/2026"); };
    tab_->resize(1300, 700);
    tab_->show();
    // Focus and key clicks only reach widgets once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(tab_.get()));
}

void TestSingleCaseTab::cleanup()
{
    // The tab goes first, while the user interface is still installed and the folder still exists.
    tab_.reset();
    dir_.reset();
    ui::Install(nullptr);
}

void TestSingleCaseTab::TypeFigures(const QStringList& figures)
{
    for (int i = 0; i < figures.size(); ++i) {
        QLineEdit* field = tab_->findChild<QLineEdit*>(FigureNames[i]);
        // Select all, then Delete, clears the field by keyboard, so each figure replaces the
        // previous text instead of being appended to it.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, Typed(figures[i]));
    }
}

// Enter in the focused field, then the worker's end.
void TestSingleCaseTab::Compute()
{
    // The spy is connected before Return, so a computation that ends at once is not missed.
    QSignalSpy done(tab_.get(), &analysiswindow::SingleCaseTab::computed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Waiting runs the event loop until computed arrives, for up to a minute.
    QVERIFY(done.wait(60000));
}

void TestSingleCaseTab::ComputeUsualCase()
{
    TypeFigures(UsualFigures);
    Compute();
}

void TestSingleCaseTab::typedFiguresAreComputed()
{
    QTest::keyClicks(Child<QLineEdit>("nomeX"), QStringLiteral("Memoria"));
    QTest::keyClicks(Child<QLineEdit>("nomeY"), QStringLiteral("Fluenza"));
    ComputeUsualCase();
    analysis::SingleCaseInputs inputs;
    // The same figures, names and starting alpha go straight to the model, so every label must
    // show exactly the strings the model returns.
    for (int i = 0; i < 8; ++i)
        inputs.figures[static_cast<std::size_t>(i)] = Typed(UsualFigures[i]).toStdString();
    inputs.nameX = "Memoria";
    inputs.nameY = "Fluenza";
    inputs.alpha = Typed(QStringLiteral("0.05")).toStdString();
    const analysis::SingleCaseResult expected = analysis::ComputeSingleCase(inputs, Separator());
    QVERIFY(expected.computed);
    const auto value = [this](const char* name) { return Child<QLabel>(name)->text().toStdString(); };
    QCOMPARE(value("xT"), expected.x.t);
    QCOMPARE(value("xGl"), std::string("27"));
    QCOMPARE(value("xP"), expected.x.p);
    QCOMPARE(value("yPercentualeIntervallo"), expected.y.percentInterval);
    QCOMPARE(value("dP"), expected.difference.pTwoTailed);
    // Memoria is expected to be named as the worse of the two tests.
    QCOMPARE(value("dPeggiore"), std::string("Memoria"));
    QCOMPARE(value("bPercentuale"), expected.difference.bayesPercent);
    QCOMPARE(value("verdetto"), expected.verdict);
    QCOMPARE(Child<QPlainTextEdit>("relazione")->toPlainText().toStdString(), expected.report);
    // A screen reader reads each result with its caption.
    QCOMPARE(Child<QLabel>("xT")->accessibleName(), QStringLiteral("t: ") + QString::fromStdString(expected.x.t));
    QVERIFY(Child<QGroupBox>("deficitX")->title().contains(QStringLiteral("Memoria")));
    // The report's buttons become enabled only once there is a report.
    for (const char* button : {"copia", "salvaRelazione", "esportaPdf", "stampa", "esportaCsv"})
        QVERIFY2(Child<QPushButton>(button)->isEnabled(), button);
    QVERIFY(Child<QLabel>("stato")->text().startsWith(QStringLiteral("Calcolato")));
}

void TestSingleCaseTab::refusalsShowBesideTheirFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each row gives the field, the text typed into it and a piece of the refusal expected beside
    // it. livello is not among the figures; 150 lies outside 0 to 100.
    QTest::newRow("empty score") << "punteggioY" << "" << "I dati non sono stati inseriti";
    QTest::newRow("SD zero") << "dsX" << "0" << "Le deviazioni standard";
    QTest::newRow("letters") << "mediaY" << "dieci" << "Inserire solo dati numerici";
    QTest::newRow("level") << "livello" << "150" << "tra 0 e 100";
}

void TestSingleCaseTab::refusalsShowBesideTheirFields()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TypeFigures(UsualFigures);
    QLineEdit* bad = tab_->findChild<QLineEdit*>(field);
    bad->setFocus();
    bad->selectAll();
    QTest::keyClick(bad, Qt::Key_Delete);
    QTest::keyClicks(bad, text);
    // The focus is moved away first, so the test can see the refusal send it back to the bad
    // field.
    Child<QLineEdit>("mediaX")->setFocus();
    Compute();
    // Each field's message lives in a label named after the field with "Errore" appended.
    QLabel* error = tab_->findChild<QLabel*>(field + QStringLiteral("Errore"));
    QVERIFY(error && error->isVisible());
    QVERIFY2(error->text().contains(message), qPrintable(error->text()));
    QVERIFY(bad->accessibleDescription().contains(message));
    QCOMPARE(QApplication::focusWidget(), bad);
    // Only the bad field is marked, and nothing is reported.
    for (const QString& other : FigureNames)
        if (other != field)
            QVERIFY(!tab_->findChild<QLabel*>(other + QStringLiteral("Errore"))->isVisible());
    // A refusal leaves no report, so the save button stays disabled.
    QVERIFY(Child<QPlainTextEdit>("relazione")->toPlainText().isEmpty());
    QVERIFY(!Child<QPushButton>("salvaRelazione")->isEnabled());
    QVERIFY(Child<QLabel>("stato")->text().startsWith(QStringLiteral("Caso non calcolato")));
    // The message's colour against the window behind it (WCAG 2.1 AA, text).
    const QPalette palette = error->palette();
    // 4.5 to 1 is the WCAG 2.1 AA minimum for normal text.
    QVERIFY(qtplatform::ContrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >= 4.5);
}

void TestSingleCaseTab::inputsRoundTrip()
{
    TypeFigures(UsualFigures);
    QTest::keyClicks(Child<QLineEdit>("nomeX"), QStringLiteral("Memoria"));
    Child<QCheckBox>("peggioreY")->setChecked(true);
    Child<QComboBox>("prior")->setCurrentIndex(1);
    // Inputs maps field names to texts: check boxes save as "1" or "0", prior saves the name of
    // its choice, and livello keeps its starting 95.
    const std::map<std::string, std::string> saved = tab_->Inputs();
    QCOMPARE(saved.at("nomeX"), std::string("Memoria"));
    QCOMPARE(saved.at("correlazione"), Typed(QStringLiteral("0.6")).toStdString());
    QCOMPARE(saved.at("peggioreY"), std::string("1"));
    QCOMPARE(saved.at("peggioreX"), std::string("0"));
    QCOMPARE(saved.at("prior"), std::string("standard"));
    QCOMPARE(saved.at("livello"), std::string("95"));

    analysiswindow::SingleCaseTab fresh;
    std::map<std::string, std::string> withUnknown = saved;
    // An unknown key must be ignored on restore, so the restored inputs still equal the saved
    // ones.
    withUnknown["sconosciuto"] = "1";
    fresh.RestoreInputs(withUnknown);
    QCOMPARE(fresh.Inputs(), saved);
}

void TestSingleCaseTab::importFillsTheControlFigures()
{
    QPushButton* import = Child<QPushButton>("importa");
    import->click();
    // With no data file, the first click only reports that the worksheet has not saved one yet.
    QVERIFY(Child<QLabel>("stato")->text().contains(QStringLiteral("non ha ancora salvato")));
    QFile file(dir_->path() + QStringLiteral("/nalf_it.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Eight whitespace-separated figures with '.' decimals and a trailing space. The six control
    // figures are taken from them, with 10.5 shown in the system's separator.
    file.write("100 15 50 10.5 0.6 28 62 49 ");
    file.close();
    import->click();
    QCOMPARE(Child<QLineEdit>("dsY")->text(), Typed(QStringLiteral("10.5")));
    QCOMPARE(Child<QLineEdit>("numerosita")->text(), QStringLiteral("28"));
    // The patient's scores are not the worksheet's to give.
    QCOMPARE(Child<QLineEdit>("punteggioX")->text(), QString());
}

void TestSingleCaseTab::savesGetTheirExtension_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("report, no extension") << "salvaRelazione" << "paziente" << "paziente.txt";
    QTest::newRow("report, own extension") << "salvaRelazione" << "paziente.testo" << "paziente.testo";
    QTest::newRow("CSV") << "esportaCsv" << "caso" << "caso.csv";
    QTest::newRow("PDF") << "esportaPdf" << "relazione" << "relazione.pdf";
}

void TestSingleCaseTab::savesGetTheirExtension()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    ComputeUsualCase();
    // Replaces the modal dialog. Returning true counts as accepting it, with the file that
    // selectFile picked.
    tab_->execSaveDialog = [&](QFileDialog& dialog) {
        dialog.setDirectory(dir_->path());
        dialog.selectFile(dir_->path() + QLatin1Char('/') + typed);
        return true;
    };
    Child<QPushButton>(button.toLatin1().constData())->click();
    const QString path = dir_->path() + QLatin1Char('/') + saved;
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    // The status names the saved path in the platform's own separators.
    QVERIFY2(Child<QLabel>("stato")->text().contains(QDir::toNativeSeparators(path)),
             qPrintable(Child<QLabel>("stato")->text()));
    if (button == "salvaRelazione")
        QCOMPARE(QString::fromUtf8(bytes), Child<QPlainTextEdit>("relazione")->toPlainText() + QLatin1Char('\n'));
    else if (button == "esportaPdf")
        QVERIFY(bytes.startsWith("%PDF-"));
    else
        QVERIFY(bytes.startsWith(Separator() == ',' ? "line;z_x;" : "line,z_x,"));
}

void TestSingleCaseTab::printGoesThroughTheDialog()
{
    ComputeUsualCase();
    const QString pdf = dir_->path() + QStringLiteral("/stampa.pdf");
    bool asked = false;
    // Accepting the dialog with its printer set to write a PDF file lets the print be checked on
    // disk.
    tab_->execPrintDialog = [&](QPrintDialog& dialog) {
        asked = true;
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        return true;
    };
    Child<QPushButton>("stampa")->click();
    QVERIFY(asked);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));
    // Cancelled: nothing printed.
    QFile::remove(pdf);
    // A cancelled dialog returns false, and then no file may appear.
    tab_->execPrintDialog = [](QPrintDialog&) { return false; };
    Child<QPushButton>("stampa")->click();
    QVERIFY(!QFile::exists(pdf));
}

void TestSingleCaseTab::escapeDropsARunningComputation()
{
    TypeFigures(UsualFigures);
    QSignalSpy done(tab_.get(), &analysiswindow::SingleCaseTab::computed);
    // Return starts the computation, and the calculate button stays disabled while it runs.
    QTest::keyClick(Child<QLineEdit>("punteggioY"), Qt::Key_Return);
    QVERIFY(!Child<QPushButton>("calcola")->isEnabled());
    // Escape drops the running computation. computed still arrives, and the result labels show a
    // dash in place of figures.
    QTest::keyClick(Child<QLineEdit>("punteggioY"), Qt::Key_Escape);
    QVERIFY(done.wait(60000));
    QCOMPARE(Child<QLabel>("xT")->text(), QStringLiteral("\u2014"));
    QCOMPARE(Child<QLabel>("stato")->text(), QStringLiteral("Calcolo annullato."));
    QVERIFY(Child<QPushButton>("calcola")->isEnabled());
}

void TestSingleCaseTab::tabOrderFollowsTheReading()
{
    // Access keys reach the fields that start each group.
    QTest::keyClick(tab_.get(), Qt::Key_L, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>("livello"));
    QTest::keyClick(tab_.get(), Qt::Key_M, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>("mediaX"));
    QCOMPARE(Child<QLineEdit>("mediaX")->accessibleName(), QStringLiteral("Media del campione di controllo al Test X:"));
    // The expected order: the names, the eight figures, the options, the control file's buttons,
    // the report and its buttons.
    QStringList expected = {"nomeX", "nomeY"};
    expected += FigureNames;
    expected += QStringList{"peggioreX", "peggioreY", "livello", "alfa", "prior", "caricaControlli", "importa", "calcola", "relazione",
                            "copia", "salvaRelazione", "esportaPdf", "stampa", "esportaCsv"};
    Child<QLineEdit>("nomeX")->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    // The report's buttons are enabled once there is a report.
    ComputeUsualCase();
    Child<QLineEdit>("nomeX")->setFocus();
    visited = {QApplication::focusWidget()->objectName()};
    // Starting from nomeX, each Tab press should reach the next name in the list.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);
}

void TestSingleCaseTab::picturesWriteWithTheUsersMark()
{
    analysis::SingleCaseInputs inputs;
    // Figures chosen so that the labels carry decimals: 10.5 as the X mean and 4.75 as the
    // patient's X score.
    inputs.figures = {"10.5", "2.25", "50", "10", "0.35", "12", "4.75", "61"};
    inputs.nameX = "Memoria";
    inputs.nameY = "Fluenza";
    const char separator = Separator();
    const analysis::SingleCaseResult result = analysis::ComputeSingleCase(inputs, separator);
    QVERIFY(result.computed);
    TextRecorder device;
    {
        // The painter is scoped so that it ends before the recorded texts are read.
        QPainter painter(&device);
        analysiswindow::DrawPlane(painter, QRectF(0, 0, 450, 500), result, separator);
        analysiswindow::DrawDistributions(painter, QRectF(450, 0, 450, 500), result, separator);
    }
    const QString all = device.texts.join(QLatin1Char('\n'));
    QVERIFY(all.contains(QStringLiteral("z Memoria")));
    QVERIFY(all.contains(QStringLiteral("z Fluenza")));
    // Numbers in the pictures are written with the system separator, as in "media 10,5" under a
    // decimal comma.
    QVERIFY(all.contains(QStringLiteral("media ") + Typed(QStringLiteral("10.5"))));
    QVERIFY(all.contains(QStringLiteral("Paziente: ") + Typed(QStringLiteral("4.75")) + QLatin1Char(';')));
    QVERIFY(all.contains(QString::fromStdString(result.x.percentInterval)));
    // The separator the machine does not use.
    const QChar other = separator == ',' ? QLatin1Char('.') : QLatin1Char(',');
    for (const QString& text : device.texts)
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            // The unused separator never stands between two digits.
            QVERIFY2(!(text[i] == other && text[i - 1].isDigit() && text[i + 1].isDigit()), qPrintable(text));
            // A hyphen-minus never comes right before a digit, so negative figures must be written
            // with another sign.
            QVERIFY2(!(text[i] == QLatin1Char('-') && text[i + 1].isDigit()), qPrintable(text));
        }
}

// Aborts the run when the file cannot be opened or is written short.
QString TestSingleCaseTab::WriteControls(const QByteArray& bytes)
{
    // Every control file is named controlli.csv; the model is handed that name in quotes when the
    // expected results are built.
    const QString path = dir_->path() + QStringLiteral("/controlli.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the control file");
    return path;
}

void TestSingleCaseTab::LoadControls(const QString& path)
{
    // path is captured by value, because the lambda outlives this call.
    tab_->execOpenDialog = [path](QFileDialog& dialog) {
        dialog.selectFile(path);
        return true;
    };
    // Its access key, from wherever the focus is; the button's animated
    // click ends on Qt's timer.
    QSignalSpy clicked(Child<QPushButton>("caricaControlli"), &QPushButton::clicked);
    QTest::keyClick(tab_.get(), Qt::Key_I, Qt::AltModifier);
    QVERIFY(clicked.wait(5000));
}

void TestSingleCaseTab::ComputeWithCovariates()
{
    TypeFigures(UsualFigures);
    // The usual figures are typed first, so they are still there as the typed ones when the file's
    // figures replace them.
    LoadControls(WriteControls(RawControls));
    QComboBox* x = Child<QComboBox>("controlloX");
    // After a file loads, the focus goes to the X column's combo box.
    QCOMPARE(QApplication::focusWidget(), x);
    // The keyboard's way: the combo box's items by the arrow keys.
    QTest::keyClick(x, Qt::Key_Down);
    QTest::keyClick(x, Qt::Key_Down);
    QCOMPARE(x->currentText(), QStringLiteral("naming"));
    // Index 3 is fluency, the file's fourth column.
    Child<QComboBox>("controlloY")->setCurrentIndex(3);
    for (const auto& [box, field, value] : {std::tuple{"covariata1", "valoreCovariata1", "78"},
                                            std::tuple{"covariata2", "valoreCovariata2", "5"}}) {
        // Space ticks the covariate's box, and that shows its value field.
        QTest::keyClick(Child<QCheckBox>(box), Qt::Key_Space);
        QVERIFY(Child<QLineEdit>(field)->isVisible());
        QTest::keyClicks(Child<QLineEdit>(field), QString::fromLatin1(value));
    }
    // The six control fields are read-only once the file is loaded, so the empty entries leave
    // them untouched and only the scores 15 and 35 are typed.
    TypeFigures({"", "", "", "", "", "", "15", "35"});
    Compute();
}

void TestSingleCaseTab::controlFileWithCovariates()
{
    ComputeWithCovariates();
    // The six control figures are the file's, shown and not editable.
    QVERIFY(Child<QLineEdit>("mediaX")->isReadOnly());
    // 29.5625 is the mean of the file's naming column.
    QCOMPARE(Child<QLineEdit>("mediaX")->text(), Typed(QStringLiteral("29.5625")));
    QVERIFY(Child<QLabel>("fileControlli")->text().contains(QStringLiteral("File di dati grezzi: 12 controlli")));
    // The tasks are no covariates of their own.
    QVERIFY(!Child<QCheckBox>("covariata3")->isVisible());
    QVERIFY(Child<QCheckBox>("covariata1")->isVisible());

    analysis::SingleCaseInputs in;
    in.figures[analysis::ScoreX] = "15";
    in.figures[analysis::ScoreY] = "35";
    in.alpha = Typed(QStringLiteral("0.05")).toStdString();
    // The same bytes, file name, columns, covariates and patient's values as typed in the tab, so
    // the model's strings are the ones expected in the labels.
    in.controls = {true, RawControls.toStdString(), "'controlli.csv'", "naming", "fluency", {"age", "school"},
                   {"78", "5"}};
    const analysis::SingleCaseResult expected = analysis::ComputeSingleCase(in, Separator());
    QVERIFY(expected.computed);
    const auto value = [this](const char* name) { return Child<QLabel>(name)->text().toStdString(); };
    QCOMPARE(value("xAtteso"), expected.predictedX);
    QCOMPARE(value("xT"), expected.x.t);
    // Nine with this file and its two covariates, against 27 for the usual typed case.
    QCOMPARE(value("xGl"), std::string("9"));
    QCOMPARE(value("yZcc"), expected.y.zCc);
    QCOMPARE(value("dZdcc"), expected.difference.zDcc);
    QCOMPARE(value("bP"), expected.difference.bayesP);
    QCOMPARE(value("verdetto"), expected.verdict);
    QCOMPARE(value("base"), expected.basis);
    QVERIFY(Child<QLabel>("base")->isVisible());
    // The worksheet's test has no covariate form: its rows are hidden.
    QVERIFY(!Child<QLabel>("dT")->isVisible());
    QVERIFY(!Child<QLabel>("dP")->isVisible());
    QCOMPARE(Child<QLabel>("bPEtichetta")->text(), QStringLiteral("Test bayesiano con covariate (prior calibrato): p bilaterale"));
    QCOMPARE(Child<QLabel>("xZccEtichetta")->text(), QStringLiteral("z_CC (rispetto ai controlli di pari age e school)"));
    QCOMPARE(Child<QPlainTextEdit>("relazione")->toPlainText().toStdString(), expected.report);
    QVERIFY(Child<QGroupBox>("deficitX")->title().contains(QStringLiteral("naming")));

    // The CSV is the batch command's for the patient's row.
    const QString csvPath = dir_->path() + QStringLiteral("/caso.csv");
    tab_->execSaveDialog = [csvPath](QFileDialog& dialog) {
        dialog.selectFile(csvPath);
        return true;
    };
    Child<QPushButton>("esportaCsv")->click();
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The CSV file must equal the model's CSV byte for byte.
    QCOMPARE(csv.readAll().toStdString(), expected.csv);

    // Back to the typed figures.
    Child<QPushButton>("usaDigitati")->click();
    QVERIFY(!Child<QLineEdit>("mediaX")->isReadOnly());
    QCOMPARE(Child<QLineEdit>("mediaX")->text(), QStringLiteral("100"));
    QCOMPARE(Child<QLineEdit>("punteggioX")->text(), QStringLiteral("15"));
    // Computing again without the file shows the typed test's rows and hides the predicted score.
    Compute();
    QVERIFY(Child<QLabel>("dT")->isVisible());
    QVERIFY(!Child<QLabel>("xAtteso")->isVisible());
}

void TestSingleCaseTab::covariateValueRefusedBesideItsField()
{
    LoadControls(WriteControls(RawControls));
    QTest::keyClick(Child<QCheckBox>("covariata1"), Qt::Key_Space);
    // Letters as the value of the first covariate, age.
    QTest::keyClicks(Child<QLineEdit>("valoreCovariata1"), QStringLiteral("anni"));
    TypeFigures({"", "", "", "", "", "", "15", "35"});
    // Set by index here: 2 is naming, 3 is fluency.
    Child<QComboBox>("controlloX")->setCurrentIndex(2);
    Child<QComboBox>("controlloY")->setCurrentIndex(3);
    Compute();
    QLabel* error = Child<QLabel>("valoreCovariata1Errore");
    QVERIFY(error->isVisible());
    QVERIFY2(error->text().contains(QStringLiteral("age")), qPrintable(error->text()));
    // The field's accessible description is exactly the message shown beside it.
    QCOMPARE(Child<QLineEdit>("valoreCovariata1")->accessibleDescription(), error->text());
    // The focus moves to the refused field.
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>("valoreCovariata1"));
    QVERIFY(Child<QLabel>("stato")->text().startsWith(QStringLiteral("Caso non calcolato")));
}

void TestSingleCaseTab::controlFileRefusedBesideItsButton()
{
    // The third line of the file, header included, has an empty cell, so the refusal names "riga
    // 3".
    const QByteArray bad = "a,b,c\n1,2,3\n4,,6\n7,8,9\n";
    LoadControls(WriteControls(bad));
    // The model's own reading of the same bytes, to compare the shown message with its refusal.
    const analysis::ControlFileShown read = analysis::ReadControlFileShown(bad.toStdString(), "'controlli.csv'");
    QVERIFY(!read.refusal.empty());
    QLabel* error = Child<QLabel>("controlliErrore");
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("Errore: ") + QString::fromStdString(read.refusal));
    QVERIFY(error->text().contains(QStringLiteral("riga 3")));
    // The load button's accessible description repeats the message beside it.
    QCOMPARE(Child<QPushButton>("caricaControlli")->accessibleDescription(), error->text());
    // A refused file leaves the typed figures editable and the column choices disabled.
    QVERIFY(!Child<QLineEdit>("mediaX")->isReadOnly());
    QVERIFY(!Child<QComboBox>("controlloX")->isEnabled());
}

void TestSingleCaseTab::controlFileRestoredTolerantly()
{
    ComputeWithCovariates();
    const std::map<std::string, std::string> saved = tab_->Inputs();
    QCOMPARE(saved.at("controlloX"), std::string("naming"));
    // The covariates and their values are each saved as one text joined by newlines.
    QCOMPARE(saved.at("covariate"), std::string("age\nschool"));
    QCOMPARE(saved.at("valoriCovariate"), std::string("78\n5"));
    // The typed figures stay the saved ones, not the file's.
    QCOMPARE(saved.at("mediaX"), std::string("100"));

    auto restored = std::make_unique<analysiswindow::SingleCaseTab>();
    // Restoring reads the saved file again, so the control fields come back read-only.
    restored->RestoreInputs(saved);
    QCOMPARE(restored->Inputs(), saved);
    QVERIFY(restored->findChild<QLineEdit*>(QStringLiteral("mediaX"))->isReadOnly());

    // The file gone: the typed figures, and a note beside the button.
    QVERIFY(QFile::remove(QString::fromStdString(saved.at("fileControlli"))));
    restored = std::make_unique<analysiswindow::SingleCaseTab>();
    restored->RestoreInputs(saved);
    QLineEdit* mean = restored->findChild<QLineEdit*>(QStringLiteral("mediaX"));
    // Without the file, the typed figures come back editable.
    QVERIFY(!mean->isReadOnly());
    QCOMPARE(mean->text(), QStringLiteral("100"));
    QLabel* note = restored->findChild<QLabel*>(QStringLiteral("controlliErrore"));
    QVERIFY(note->text().contains(QStringLiteral("si usano i valori digitati")));
    // The missing file is no longer among the inputs.
    QVERIFY(restored->Inputs().count("fileControlli") == 0);
}

QTEST_MAIN(TestSingleCaseTab)
#include "tst_single_case_tab.moc"
