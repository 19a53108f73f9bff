// NALF_it as a screen reader meets it: the program runs with Qt's
// accessibility on, on a session bus of the test's own (the test runs under
// dbus-run-session), and a client on the accessibility bus (pyatspi, as Orca
// uses it) fills the eight entries, presses "Calcola" and reads the report,
// checking what each window and control is called and what it is.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include "e2e_support.h"

#ifndef NALF_ATSPI_DRIVER
#error "NALF_ATSPI_DRIVER must name tests/e2e/atspi_driver.py"
#endif

using namespace e2e;

namespace {

const char* const kCaptions[8] = {
    "Media del campione di controllo al Test X:",
    "Deviazione standard del campione di controllo al Test X:",
    "Media del campione di controllo al Test Y:",
    "Deviazione standard del campione di controllo al Test Y:",
    "Correlazione tra il test X ed il test Y nel campione di controllo:",
    "Numerosità del campione di controllo:",
    "Punteggio del soggetto al test X:",
    "Punteggio del soggetto al test Y:",
};

struct Node {
    int depth;
    QString role;
    QString name;
    QString description;
};

} // namespace

class E2eAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void computeThroughScreenReader_data();
    void computeThroughScreenReader();

private:
    // Runs the driver; its JSON answer in `answer`.
    bool Driver(const QStringList& args, QJsonValue* answer = nullptr);
    QList<Node> Tree();
    // The text of an entry, the report, as the bus reads it.
    QJsonObject Text(const QString& name);
    // Waits for the warning, checks its text and closes it with Enter.
    void AnswerWarning(const QString& text);

    QString python_;
    VirtualDisplay display_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<Program> program_;
};

void E2eAccessibility::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QFAIL("no session bus: run the test under dbus-run-session (package dbus)");
    // The system's Python, which has the distribution's pyatspi.
    python_ = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                             {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    QVERIFY2(!python_.isEmpty(), "python3 is not installed");
    QVERIFY2(RunTool(python_, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}),
             "pyatspi is not installed (package python3-pyatspi)");
    QString error;
    QVERIFY2(display_.Start(&error), qPrintable(error));
    desktop_ = std::make_unique<Desktop>(display_.Name());
}

void E2eAccessibility::cleanupTestCase() { display_.Stop(); }

void E2eAccessibility::cleanup()
{
    if (QTest::currentTestFailed() && program_)
        qWarning("NALF_it's output:\n%s", program_->Output().constData());
    program_.reset();
}

bool E2eAccessibility::Driver(const QStringList& args, QJsonValue* answer)
{
    QByteArray out;
    QByteArray err;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    if (!RunTool(python_, QStringList{QStringLiteral(NALF_ATSPI_DRIVER)} + args, &out, &err, 30000, env)) {
        qWarning("atspi_driver %s failed: %s", qPrintable(args.join(QLatin1Char(' '))), err.constData());
        return false;
    }
    if (answer)
        *answer = QJsonDocument::fromJson("[" + out + "]").array().at(0);
    return true;
}

QList<Node> E2eAccessibility::Tree()
{
    QJsonValue answer;
    QList<Node> nodes;
    if (!Driver({QStringLiteral("tree")}, &answer))
        return nodes;
    for (const QJsonValue& row : answer.toArray()) {
        const QJsonArray a = row.toArray();
        nodes.append({a.at(0).toInt(), a.at(1).toString(), a.at(2).toString(), a.at(3).toString()});
    }
    return nodes;
}

QJsonObject E2eAccessibility::Text(const QString& name)
{
    QJsonValue answer;
    Driver({QStringLiteral("text"), name}, &answer);
    return answer.toObject();
}

void E2eAccessibility::AnswerWarning(const QString& text)
{
    const QString warning = desktop_->WaitForWindow(kWarningTitle);
    QVERIFY2(!warning.isEmpty(), qPrintable(QStringLiteral("no warning \"%1\"").arg(text)));
    // The bus may show the dialog's text a moment after its window.
    const bool found = WaitFor(
        [&] {
            for (const Node& node : Tree())
                if (node.name.contains(text))
                    return true;
            return false;
        },
        10000);
    QVERIFY2(found, qPrintable(text));
    // Minimised by the window manager (openbox offers it whatever the hints
    // say), the modal warning comes straight back: the worksheet behind it
    // takes no input meanwhile.
    if (display_.HasWindowManager()) {
        // Minimize returns once the window is off the screen.
        QVERIFY(desktop_->Minimize(warning));
        QVERIFY2(!desktop_->WaitForWindow(kWarningTitle).isEmpty(), "a minimised warning stayed off the screen");
    }
    QVERIFY(desktop_->Focus(warning));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY(desktop_->WaitUntilHidden(kWarningTitle));
}

void E2eAccessibility::computeThroughScreenReader_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("tLine");
    QTest::newRow("point") << QStringLiteral("C") << QStringLiteral(" t = 2.598, df = 19");
    QTest::newRow("comma") << QStringLiteral("it_IT.UTF-8") << QStringLiteral(" t = 2,598, df = 19");
}

void E2eAccessibility::computeThroughScreenReader()
{
    QFETCH(QString, locale);
    QFETCH(QString, tLine);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(Program::InstallInto(dir.path(), &error), qPrintable(error));
    program_ = std::make_unique<Program>(display_.Name());
    program_->SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    program_->SetEnvironment(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    QString worksheet;
    QVERIFY2(StartAndWaitForWorksheet(*program_, *desktop_, dir.path(), locale,
                                      dir.filePath(QStringLiteral("no-cups.sock")), &worksheet, &error),
             qPrintable(error));

    // The worksheet: a window named by its title; each entry a text named by
    // its caption and described by what it accepts.
    QList<Node> tree;
    WaitFor([&] { return !(tree = Tree()).isEmpty(); }, 10000);
    QVERIFY(!tree.isEmpty());
    QCOMPARE(tree.first().role, QStringLiteral("frame"));
    QCOMPARE(tree.first().name, kWorksheetTitle);
    for (int k = 1; k <= 8; ++k) {
        const QString caption = QString::fromUtf8(kCaptions[k - 1]);
        const auto entry = std::find_if(tree.begin(), tree.end(), [&](const Node& n) {
            return n.role == QLatin1String("text") && n.name == caption;
        });
        QVERIFY2(entry != tree.end(), qPrintable(caption));
        const QString accepts = k == 2 || k == 4 ? QStringLiteral("maggiore di 0")
                                : k == 5         ? QStringLiteral("tra -1 e 1")
                                : k == 6         ? QStringLiteral("intero maggiore di 2")
                                                 : QStringLiteral("numero");
        QVERIFY2(entry->description.contains(accepts), qPrintable(entry->description));
    }
    for (const Node& node : tree)
        QVERIFY2(node.role != QLatin1String("frame") || node.depth == 0,
                 qPrintable(QStringLiteral("a panel announced as a window: ") + node.name));

    // Text set through the bus meets the rules of typed text: a letter is
    // refused with the warning, the entry unchanged; more than six
    // characters are cut to six with the length warning.
    const QString first = QString::fromUtf8(kCaptions[0]);
    QVERIFY(Driver({QStringLiteral("set"), first, QStringLiteral("abc12345678")}));
    AnswerWarning(QStringLiteral("Inserire solo dati numerici."));
    QCOMPARE(Text(first).value(QStringLiteral("text")).toString(), QString());
    QVERIFY(Driver({QStringLiteral("set"), first, QStringLiteral("12345678")}));
    AnswerWarning(QStringLiteral("Maximum length of input is 6 characters."));
    QCOMPARE(Text(first).value(QStringLiteral("text")).toString(), QStringLiteral("123456"));

    const QStringList figures = {"100", "15", "50", "10", "0.6", "20", "70", "55"};
    for (int k = 1; k <= 8; ++k)
        QVERIFY(Driver({QStringLiteral("set"), QString::fromUtf8(kCaptions[k - 1]), figures[k - 1]}));
    for (int k = 1; k <= 8; ++k)
        QCOMPARE(Text(QString::fromUtf8(kCaptions[k - 1])).value(QStringLiteral("text")).toString(),
                 figures[k - 1]);

    QVERIFY(Driver({QStringLiteral("press"), QStringLiteral("Calcola")}));
    const QString results = desktop_->WaitForWindow(kResultsTitle);
    QVERIFY2(!results.isEmpty(), "\"Calcola\" pressed through the bus showed no results");

    // The results window: named by its title; the report "Risultati", read
    // from its start; no internal name anywhere.
    WaitFor([&] { return !(tree = Tree()).isEmpty() && tree.first().name == kResultsTitle; }, 10000);
    QVERIFY(!tree.isEmpty());
    QCOMPARE(tree.first().role, QStringLiteral("frame"));
    QCOMPARE(tree.first().name, kResultsTitle);
    for (const Node& node : tree) {
        for (const char* internal : {"frmTemplateResults", "memoResults", "Panel1", "Panel2", "MainMenu1"})
            QVERIFY2(node.name != QLatin1String(internal), internal);
        if (node.role == QLatin1String("panel"))
            QVERIFY2(node.name.isEmpty(), qPrintable(node.name));
    }
    const QJsonObject report = Text(QStringLiteral("Risultati"));
    const QString text = report.value(QStringLiteral("text")).toString();
    QVERIFY2(text.contains(QStringLiteral("\nNALF_it.EXE: Vorpel\n")), qPrintable(text));
    QVERIFY2(text.contains(tLine + QLatin1Char('\n')), qPrintable(text));
    QCOMPARE(report.value(QStringLiteral("caret")).toInt(), 0);

    // Out through "Esci" pressed on the bus, answered Yes with Enter.
    QVERIFY(Driver({QStringLiteral("press"), QStringLiteral("Esci")}));
    const QString confirm = desktop_->WaitForWindow(kConfirmTitle);
    QVERIFY2(!confirm.isEmpty(), "\"Esci\" asked nothing");
    QVERIFY(desktop_->Focus(confirm));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY(program_->WaitForExit(10000));
    QCOMPARE(program_->ExitCode(), 0);
}

QTEST_GUILESS_MAIN(E2eAccessibility)
#include "tst_e2e_accessibility.moc"
