// The single-case tab in a real window on a private X server, driven by the
// keyboard as a user drives it: the tests' names and the eight figures
// typed, Enter, the results read through AT-SPI (the program runs with Qt's
// accessibility on a session bus of the test's own), the report saved and
// the CSV and the PDF exported through the save dialogs by their access
// keys, each typed without an extension. The CSV must be byte for byte what
// nalf_it-batch --estimates --bayes --verdict writes for the same figures,
// the shown numbers those of its columns; the PDF holds the figures
// (pdftotext) and its first page is rendered (pdftoppm) beside the
// screenshots when NALF_E2E_SCREENS names a folder. Under the point and the
// comma, and at scale 2 on a 1366 x 768 screen. The same road with a control
// file and two covariates, against nalf_it-batch --controls.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <memory>

#include "e2e_support.h"

#ifndef NALF_ATSPI_DRIVER
#error "NALF_ATSPI_DRIVER must name tests/e2e/atspi_driver.py"
#endif
#ifndef NALF_SINGLE_CASE_HOST
#error "NALF_SINGLE_CASE_HOST must name the single-case tab's host window"
#endif
#ifndef NALF_BATCH_EXE
#error "NALF_BATCH_EXE must name nalf_it-batch"
#endif

using namespace e2e;

namespace {

const QString kTitle = QStringLiteral("NALF_it Analisi (prova del caso singolo)");
const QStringList kFigures = {"100", "15", "50", "10", "0.6", "28", "62", "49"};
const QString kMinus = QStringLiteral("\u2212");

struct Node {
    QString role;
    QString name;
};

// A CSV line's fields, quotes removed.
QStringList Fields(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == separator && !quoted) {
            fields.append(field);
            field.clear();
        } else
            field += c;
    }
    fields.append(field);
    return fields;
}

// The batch command's one row by its header's names, in the user's mark.
class BatchRow {
public:
    BatchRow(const QByteArray& csv, QChar mark) : mark_(mark)
    {
        const QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'));
        const QChar separator = mark == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
        header_ = Fields(lines.value(0), separator);
        row_ = Fields(lines.value(1), separator);
    }
    double Column(const char* name) const
    {
        QString text = row_.value(header_.indexOf(QString::fromLatin1(name)));
        return text.replace(mark_, QLatin1Char('.')).toDouble();
    }
    // The column as the window shows it: `decimals` digits, the minus sign.
    QString Shown(const char* name, int decimals) const
    {
        QString text = QString::number(Column(name), 'f', decimals).replace(QLatin1Char('.'), mark_);
        return text.startsWith(QLatin1Char('-')) ? kMinus + text.mid(1) : text;
    }

private:
    QChar mark_;
    QStringList header_, row_;
};

// The k-th accessible name starting with prefix, after it; empty when none.
QString Nth(const QList<Node>& tree, const QString& prefix, int k)
{
    for (const Node& n : tree)
        if (n.name.startsWith(prefix) && k-- == 0)
            return n.name.mid(prefix.size());
    return QString();
}

} // namespace

class E2eSingleCase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keyboardRoad_data();
    void keyboardRoad();
    void controlFileRoad_data();
    void controlFileRoad();

private:
    // The host in a new home_ with the locale and scale, its window on the screen.
    void StartHost(const QString& locale, const QString& scale, QString& window);
    bool Driver(const QStringList& args, QJsonValue* answer = nullptr);
    QList<Node> Tree();
    // Through the save dialog titled `title` (opened by the access key),
    // the name typed without extension; the file it made.
    void SaveThrough(const QString& window, const QString& accessKey, const QString& title, const QString& typed);

    QString python_;
    VirtualDisplay display_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<QProcess> host_;
    std::unique_ptr<QTemporaryDir> home_;
};

void E2eSingleCase::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QFAIL("no session bus: run the test under dbus-run-session (package dbus)");
    python_ = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                             {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    QVERIFY2(!python_.isEmpty(), "python3 is not installed");
    QVERIFY2(RunTool(python_, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}),
             "pyatspi is not installed (package python3-pyatspi)");
    QVERIFY2(!FindTool(QStringLiteral("pdftoppm")).isEmpty(), "pdftoppm is not installed (package poppler-utils)");
    QString error;
    QVERIFY2(display_.Start(&error, QSize(1366, 768)), qPrintable(error));
    desktop_ = std::make_unique<Desktop>(display_.Name());
}

void E2eSingleCase::cleanupTestCase() { display_.Stop(); }

void E2eSingleCase::cleanup()
{
    if (host_ && QTest::currentTestFailed()) {
        QStringList shown;
        for (const QString& w : desktop_->AllVisibleWindows())
            shown << desktop_->WindowName(w);
        qWarning("windows on the screen: %s", qPrintable(shown.join(QStringLiteral(" | "))));
    }
    if (host_ && QTest::currentTestFailed())
        qWarning("host %s (exit %d), its output:\n%s",
                 host_->state() == QProcess::NotRunning ? "ended" : "running", host_->exitCode(),
                 host_->readAll().constData());
    if (host_ && host_->state() != QProcess::NotRunning) {
        host_->kill();
        host_->waitForFinished(5000);
    }
    host_.reset();
    home_.reset();
}

bool E2eSingleCase::Driver(const QStringList& args, QJsonValue* answer)
{
    QByteArray out, err;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    if (!RunTool(python_, QStringList{QStringLiteral(NALF_ATSPI_DRIVER)} + args, &out, &err, 30000, env)) {
        qWarning("atspi_driver %s failed: %s", qPrintable(args.join(QLatin1Char(' '))), err.right(300).constData());
        return false;
    }
    if (answer)
        *answer = QJsonDocument::fromJson("[" + out + "]").array().at(0);
    return true;
}

QList<Node> E2eSingleCase::Tree()
{
    QJsonValue answer;
    QList<Node> nodes;
    // A walk of the whole tree is some thousand calls on the bus: polls
    // leave it a pause, a failed one a longer one.
    QThread::msleep(300);
    if (!Driver({QStringLiteral("tree")}, &answer)) {
        QThread::msleep(1000);
        return nodes;
    }
    for (const QJsonValue& row : answer.toArray()) {
        const QJsonArray a = row.toArray();
        nodes.append({a.at(1).toString(), a.at(2).toString()});
    }
    return nodes;
}

void E2eSingleCase::SaveThrough(const QString& window, const QString& accessKey, const QString& title,
                                const QString& typed)
{
    // Without a window manager the focus stays where a closed dialog left it.
    QVERIFY(desktop_->Focus(window));
    QVERIFY(desktop_->Keys({accessKey}));
    const QString dialog = desktop_->WaitForWindow(title);
    QVERIFY2(!dialog.isEmpty(), qPrintable(title));
    // The file name's field has the focus, its suggestion selected.
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+a")}));
    QVERIFY(desktop_->Type(typed));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY2(desktop_->WaitUntilHidden(title), qPrintable(title));
}

void E2eSingleCase::StartHost(const QString& locale, const QString& scale, QString& window)
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    const QDir dir(home_->path());
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    host_ = std::make_unique<QProcess>();
    host_->setProcessEnvironment(env);
    host_->setWorkingDirectory(dir.path());
    host_->setProcessChannelMode(QProcess::MergedChannels);
    host_->start(QStringLiteral(NALF_SINGLE_CASE_HOST), {});
    QVERIFY(host_->waitForStarted(10000));
    window = desktop_->WaitForWindow(kTitle);
    QVERIFY2(!window.isEmpty(), "no window");
    QVERIFY(desktop_->Focus(window));
    // The whole window on the screen, at either scale.
    const QRect onScreen = desktop_->ScreenGeometry(window);
    QVERIFY2(QRect(0, 0, 1366, 768).contains(onScreen), qPrintable(QStringLiteral("%1,%2 %3x%4")
             .arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height())));

}

void E2eSingleCase::keyboardRoad_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("scale");
    QTest::newRow("point") << QStringLiteral("C.UTF-8") << QStringLiteral("1");
    QTest::newRow("comma") << QStringLiteral("it_IT.UTF-8") << QStringLiteral("1");
    QTest::newRow("comma, scale 2") << QStringLiteral("it_IT.UTF-8") << QStringLiteral("2");
}

void E2eSingleCase::keyboardRoad()
{
    QFETCH(QString, locale);
    QFETCH(QString, scale);
    const QChar mark = locale.startsWith(QLatin1String("it")) ? QLatin1Char(',') : QLatin1Char('.');
    const QString tag = (mark == QLatin1Char(',') ? QStringLiteral("comma") : QStringLiteral("point"))
                        + QStringLiteral("-scale") + scale
                        + (display_.HasWindowManager() ? QStringLiteral("-openbox") : QString());
    QString window;
    StartHost(locale, scale, window);
    if (QTest::currentTestFailed())
        return;
    const QDir dir(home_->path());


    // The fields are named by their captions for the screen reader.
    QList<Node> tree;
    QVERIFY(WaitFor([&] { return !(tree = Tree()).isEmpty(); }, 40000));
    for (const char* caption : {"Nome del test X:", "Media del campione di controllo al Test X:",
                                "Punteggio del soggetto al test Y:", "Livello degli intervalli (%):", "Alfa:"})
        QVERIFY2(std::any_of(tree.begin(), tree.end(),
                             [&](const Node& n) { return n.role == QLatin1String("text") && n.name == QString::fromUtf8(caption); }),
                 caption);

    // The keyboard alone: the first field has the focus.
    QVERIFY(desktop_->Keys(KeysFor(QStringLiteral("Memoria\tFluenza\t"))));
    for (const QString& figure : kFigures) {
        QString typed = figure;
        typed.replace(QLatin1Char('.'), mark);
        QVERIFY(desktop_->Keys(KeysFor(typed + QLatin1Char('\t'))));
    }
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY2(WaitFor([&] {
                 tree = Tree();
                 return std::any_of(tree.begin(), tree.end(), [](const Node& n) {
                     return n.name.startsWith(QLatin1String("Verdetto: ")) && !n.name.endsWith(QStringLiteral("\u2014"));
                 });
             }, 60000),
             "no verdict");
    QVERIFY2(desktop_->Screenshot(window, kTitle, QStringLiteral("single-case-") + tag), "no screenshot");

    // The command's numbers for the same figures, in this user's convention
    // (under the comma: quoted figures between semicolons, as Calc saves).
    QString line;
    for (const QString& figure : kFigures) {
        QString f = figure;
        f.replace(QLatin1Char('.'), mark);
        if (!line.isEmpty())
            line += mark == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
        line += mark == QLatin1Char(',') ? QLatin1Char('"') + f + QLatin1Char('"') : f;
    }
    QFile input(dir.filePath(QStringLiteral("figure.csv")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write(line.toUtf8() + '\n');
    input.close();
    QByteArray batchCsv;
    QProcessEnvironment batchEnv = QProcessEnvironment::systemEnvironment();
    batchEnv.insert(QStringLiteral("LC_ALL"), locale);
    QVERIFY(RunTool(QStringLiteral(NALF_BATCH_EXE),
                    {QStringLiteral("--estimates"), QStringLiteral("--bayes"), QStringLiteral("--verdict"),
                     input.fileName()},
                    &batchCsv, nullptr, 30000, batchEnv));
    const BatchRow batch(batchCsv, mark);
    // Read in reading order: X's group, Y's, then the difference's.
    QCOMPARE(Nth(tree, QStringLiteral("t: "), 0), batch.Shown("x_t", 2));
    QCOMPARE(Nth(tree, QStringLiteral("t: "), 1), batch.Shown("y_t", 2));
    QCOMPARE(Nth(tree, QStringLiteral("t (in valore assoluto): "), 0), batch.Shown("t", 2));
    QCOMPARE(Nth(tree, QStringLiteral("Gradi di libertà: "), 0), QStringLiteral("27"));
    // Both tasks' scores lie below the controls' means: p and the
    // percentage below are the command's one-tailed ones.
    QCOMPARE(Nth(tree, QStringLiteral("p unilaterale (verso punteggi più bassi): "), 0), batch.Shown("x_p_one_tailed", 4));
    QCOMPARE(Nth(tree, QStringLiteral("Controlli con punteggio più basso: "), 1),
             batch.Shown("y_percent_below", 2) + QStringLiteral(" %"));
    QCOMPARE(Nth(tree, QStringLiteral("p bilaterale: "), 0), batch.Shown("p_two_tailed", 4));
    QCOMPARE(Nth(tree, QStringLiteral("Z_DCC: "), 0), batch.Shown("z_dcc", 2));
    QCOMPARE(Nth(tree, QStringLiteral("Test bayesiano (prior calibrato): p bilaterale: "), 0),
             batch.Shown("bayes_p_two_tailed", 4));
    QCOMPARE(Nth(tree, QStringLiteral("Prestazione peggiore (in punti z): "), 0), QStringLiteral("Memoria"));
    QVERIFY2(Nth(tree, QStringLiteral("Verdetto: "), 0).startsWith(QStringLiteral("Dissociazione classica: deficit a Memoria")),
             qPrintable(Nth(tree, QStringLiteral("Verdetto: "), 0)));

    // The report, the CSV and the PDF, each named without an extension.
    SaveThrough(window, QStringLiteral("alt+s"), QStringLiteral("Salva relazione"), dir.filePath(QStringLiteral("relazione")));
    SaveThrough(window, QStringLiteral("alt+v"), QStringLiteral("Esporta CSV"), dir.filePath(QStringLiteral("caso")));
    SaveThrough(window, QStringLiteral("alt+p"), QStringLiteral("Esporta PDF"), dir.filePath(QStringLiteral("relazione")));
    const QString report = dir.filePath(QStringLiteral("relazione.txt"));
    const QString csv = dir.filePath(QStringLiteral("caso.csv"));
    const QString pdf = dir.filePath(QStringLiteral("relazione.pdf"));
    QVERIFY(WaitFor([&] { return QFile::exists(report) && QFile::exists(csv) && QFile::exists(pdf); }, 15000));
    // The window says where the last one went.
    QVERIFY(WaitFor([&] {
        tree = Tree();
        return std::any_of(tree.begin(), tree.end(), [&](const Node& n) { return n.name.contains(pdf); });
    }, 60000));

    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    QCOMPARE(csvFile.readAll(), batchCsv);

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QString paragraph = QString::fromUtf8(reportFile.readAll());
    const QString tNotation = QStringLiteral("t(27) = ") + batch.Shown("x_t", 2) + QStringLiteral("; p unilaterale = ")
                              + batch.Shown("x_p_one_tailed", 3);
    QVERIFY2(paragraph.contains(tNotation), qPrintable(tNotation + QLatin1Char('\n') + paragraph));

    // The PDF's text is selectable and holds the figures, each page its number.
    QString text = PdfText(pdf).simplified();
    QVERIFY2(text.contains(tNotation), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Pagina 1 di ")));
    QVERIFY(text.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(text.contains(QStringLiteral("z Memoria")));
    QVERIFY(text.contains(QStringLiteral("media 100, DS 15")));
    const QString screens = qEnvironmentVariable("NALF_E2E_SCREENS");
    const QString pagePrefix = (screens.isEmpty() ? dir.path() : screens) + QStringLiteral("/single-case-pdf-") + tag;
    QVERIFY(RunTool(FindTool(QStringLiteral("pdftoppm")),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"),
                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                     pagePrefix}));
    const QImage page(pagePrefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // A4 at 70 dpi, not blank.
    QVERIFY(std::abs(page.width() - 579) <= 2 && std::abs(page.height() - 819) <= 2);
    QVERIFY(page.pixelColor(page.width() / 2, page.height() / 2).isValid());
    int dark = 0;
    for (int y = 0; y < page.height(); y += 3)
        for (int x = 0; x < page.width(); x += 3)
            dark += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));

    QVERIFY(desktop_->Focus(window));
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+q")}));
    QVERIFY(host_->waitForFinished(15000));
    QCOMPARE(host_->exitCode(), 0);
}

void E2eSingleCase::controlFileRoad_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("scale");
    QTest::newRow("point") << QStringLiteral("C.UTF-8") << QStringLiteral("1");
    QTest::newRow("comma, scale 2") << QStringLiteral("it_IT.UTF-8") << QStringLiteral("2");
}

// A control file with covariates, from the keyboard: "Carica controlli…" by
// its access key, the file's path typed in the open dialog, the first two
// variables kept as the tasks, the two covariates ticked with the patient's
// values, Enter; the numbers read through AT-SPI and the CSV exported,
// against nalf_it-batch --controls with the same choices.
void E2eSingleCase::controlFileRoad()
{
    QFETCH(QString, locale);
    QFETCH(QString, scale);
    const QChar mark = locale.startsWith(QLatin1String("it")) ? QLatin1Char(',') : QLatin1Char('.');
    const QString tag = (mark == QLatin1Char(',') ? QStringLiteral("comma") : QStringLiteral("point"))
                        + QStringLiteral("-scale") + scale
                        + (display_.HasWindowManager() ? QStringLiteral("-openbox") : QString());
    QString window;
    StartHost(locale, scale, window);
    if (QTest::currentTestFailed())
        return;
    const QDir dir(home_->path());
    const QString controls = dir.filePath(QStringLiteral("controlli.csv"));
    QFile controlFile(controls);
    QVERIFY(controlFile.open(QIODevice::WriteOnly));
    controlFile.write("denominazione,fluenza,eta,scolarita\n"
                      "31.5,40,61,8\n22.25,33,77,5\n35,45,70,13\n18,31,83,3\n40.75,52,58,17\n"
                      "30,41,66,11\n27.5,38,72,8\n21,36,79,5\n36.25,47,64,13\n29,43.5,69,10\n"
                      "24.5,35.25,75,6\n39,50,60,18\n");
    controlFile.close();

    QList<Node> tree;
    QVERIFY(WaitFor([&] { return !(tree = Tree()).isEmpty(); }, 40000));
    // The scores, then the file.
    QVERIFY(desktop_->Keys(KeysFor(QStringLiteral("\t\t\t\t\t\t\t\t15\t35\t"))));
    QVERIFY(desktop_->Keys({QStringLiteral("alt+i")}));
    const QString dialog = desktop_->WaitForWindow(QStringLiteral("Carica controlli"));
    QVERIFY2(!dialog.isEmpty(), "no open dialog");
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+a")}));
    QVERIFY(desktop_->Type(controls));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY(desktop_->WaitUntilHidden(QStringLiteral("Carica controlli")));
    QVERIFY(desktop_->Focus(window));
    // The focus is on X's variable: Y's, then age (ticked, its value), then
    // schooling (ticked, its value).
    QVERIFY(desktop_->Keys(KeysFor(QStringLiteral("\t\t"))));
    QVERIFY(desktop_->Keys({QStringLiteral("space")}));
    QVERIFY(desktop_->Keys(KeysFor(QStringLiteral("\t78\t"))));
    QVERIFY(desktop_->Keys({QStringLiteral("space")}));
    QVERIFY(desktop_->Keys(KeysFor(QStringLiteral("\t5"))));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY2(WaitFor([&] {
                 tree = Tree();
                 return std::any_of(tree.begin(), tree.end(), [](const Node& n) {
                     return n.name.startsWith(QLatin1String("Verdetto: ")) && !n.name.endsWith(QStringLiteral("\u2014"));
                 });
             }, 120000),
             "no verdict");
    QVERIFY2(desktop_->Screenshot(window, kTitle, QStringLiteral("single-case-controls-") + tag), "no screenshot");

    const QChar separator = mark == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    QFile patients(dir.filePath(QStringLiteral("pazienti.csv")));
    QVERIFY(patients.open(QIODevice::WriteOnly));
    patients.write(QStringList{"denominazione", "fluenza", "eta", "scolarita"}.join(separator).toUtf8() + '\n'
                   + QStringList{"15", "35", "78", "5"}.join(separator).toUtf8() + '\n');
    patients.close();
    QByteArray batchCsv;
    QProcessEnvironment batchEnv = QProcessEnvironment::systemEnvironment();
    batchEnv.insert(QStringLiteral("LC_ALL"), locale);
    QVERIFY(RunTool(QStringLiteral(NALF_BATCH_EXE),
                    {QStringLiteral("--controls"), controls, QStringLiteral("--task"), QStringLiteral("denominazione"),
                     QStringLiteral("--task"), QStringLiteral("fluenza"), QStringLiteral("--covariate"),
                     QStringLiteral("eta"), QStringLiteral("--covariate"), QStringLiteral("scolarita"),
                     QStringLiteral("--estimates"), QStringLiteral("--bayes"), QStringLiteral("--verdict"),
                     patients.fileName()},
                    &batchCsv, nullptr, 30000, batchEnv));
    const BatchRow batch(batchCsv, mark);
    QCOMPARE(Nth(tree, QStringLiteral("t: "), 0), batch.Shown("x_t", 2));
    QCOMPARE(Nth(tree, QStringLiteral("t: "), 1), batch.Shown("y_t", 2));
    QCOMPARE(Nth(tree, QStringLiteral("Gradi di libertà: "), 0), QStringLiteral("9"));
    QCOMPARE(Nth(tree, QStringLiteral("Z_DCC (con covariate): "), 0), batch.Shown("z_dcc", 2));
    QCOMPARE(Nth(tree, QStringLiteral("Test bayesiano con covariate (prior calibrato): p bilaterale: "), 0),
             batch.Shown("bayes_p_two_tailed", 4));
    QVERIFY(Nth(tree, QStringLiteral("Base della conclusione: "), 0).contains(QStringLiteral("test bayesiano")));
    QVERIFY(Nth(tree, QStringLiteral("t (in valore assoluto): "), 0).isEmpty());

    SaveThrough(window, QStringLiteral("alt+v"), QStringLiteral("Esporta CSV"), dir.filePath(QStringLiteral("caso")));
    const QString csv = dir.filePath(QStringLiteral("caso.csv"));
    QVERIFY(WaitFor([&] { return QFile::exists(csv); }, 15000));
    QFile csvFile(csv);
    QVERIFY(WaitFor([&] { return csvFile.open(QIODevice::ReadOnly) && csvFile.size() > 0; }, 15000));
    QCOMPARE(csvFile.readAll(), batchCsv);

    QVERIFY(desktop_->Focus(window));
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+q")}));
    QVERIFY(host_->waitForFinished(15000));
    QCOMPARE(host_->exitCode(), 0);
}

QTEST_GUILESS_MAIN(E2eSingleCase)
#include "tst_e2e_single_case.moc"
