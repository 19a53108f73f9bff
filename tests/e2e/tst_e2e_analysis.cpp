// NALF_it Analisi in a real window on a private X server, driven by the
// keyboard as a user would and read through the accessibility bus (AT-SPI,
// as a screen reader reads it): the planning tab's answers against
// nalf_it-power for the same scenarios (the power at n, the smallest n, an
// unreachable target), a slow search cancelled with Escape while the window
// keeps answering, the program ended without waiting for that search, and
// the inputs kept across a restart; then the window at scale 2 on a
// 1366 x 768 screen. Runs under dbus-run-session.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <memory>

#include "e2e_support.h"

#ifndef NALF_ANALYSIS_EXE
#error "NALF_ANALYSIS_EXE must name the built NALF_it-analisi"
#endif

using namespace e2e;

namespace {

const QString kTitle = QStringLiteral("NALF_it Analisi");

// nalf_it-power's CSV answer: n, power and limit of its one row.
struct PowerAnswer {
    QString n;
    double power = 0;
    double limit = 0;
};

PowerAnswer RunPower(const QStringList& args)
{
    QByteArray out;
    PowerAnswer answer;
    if (!RunTool(QStringLiteral(NALF_POWER_EXE), args, &out) && out.isEmpty())
        return answer;
    const QList<QByteArray> lines = out.trimmed().split('\n');
    const QList<QByteArray> cells = lines.value(1).split(',');
    answer.n = QString::fromLatin1(cells.value(8));
    answer.power = cells.value(9).toDouble();
    answer.limit = cells.value(10).toDouble();
    return answer;
}

// Four decimals with a comma, as the Italian user reads a power.
QString Comma4(double value) { return QString::number(value, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace

class E2eAnalysis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void planningAgainstThePowerCommand();
    void slowSearchCancelled();
    void inputsKeptAcrossARestart();
    void fitsAtScaleTwo();

private:
    bool Start(const QString& scale = QString());
    bool Driver(const QStringList& args, QJsonValue* answer = nullptr);
    // What a screen reader reads of a result: its description.
    QString Label(const QString& name);
    QString Text(const QString& name);
    bool WaitForLabel(const QString& name, const QString& prefix, int timeoutMs = 30000);
    // Replaces the text of the field an access key reaches.
    bool TypeAt(const QString& accessKey, const QString& text);
    bool Compute();
    // Whether the computation just started shows its busy state (false when
    // it ends first).
    bool Busy(const QString& answerBefore);

    QString python_;
    VirtualDisplay display_;
    std::unique_ptr<Desktop> desktop_;
    QTemporaryDir dir_;  // the program's folder: a portable copy keeps its state beside itself
    QTemporaryDir home_;
    QProcess process_;
    QString window_;
};

void E2eAnalysis::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QFAIL("no session bus: run the test under dbus-run-session (package dbus)");
    python_ = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                             {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    QVERIFY2(!python_.isEmpty(), "python3 is not installed");
    QVERIFY2(RunTool(python_, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}),
             "pyatspi is not installed (package python3-pyatspi)");
    // The accessibility bus started before the program, which otherwise may
    // wait on it while the first keys arrive.
    QVERIFY(RunTool(python_, {QStringLiteral("-c"), QStringLiteral("import pyatspi; pyatspi.Registry.getDesktop(0)")},
                    nullptr, nullptr, 30000));
    QString error;
    QVERIFY2(display_.Start(&error, QSize(1366, 768)), qPrintable(error));
    desktop_ = std::make_unique<Desktop>(display_.Name());
    QVERIFY(dir_.isValid() && home_.isValid());
    QVERIFY(QFile::copy(QStringLiteral(NALF_ANALYSIS_EXE), dir_.filePath(QStringLiteral("NALF_it-analisi"))));
    QVERIFY(Start());
}

void E2eAnalysis::cleanupTestCase()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    display_.Stop();
}

void E2eAnalysis::cleanup()
{
    if (QTest::currentTestFailed()) {
        qWarning("NALF_it-analisi's output:\n%s", process_.readAll().constData());
        desktop_->Screenshot(window_, kTitle, QStringLiteral("analisi-failed-") + QTest::currentTestFunction());
    }
}

bool E2eAnalysis::Start(const QString& scale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith(QLatin1String("QT_")) || key.startsWith(QLatin1String("LC_"))
            || key.startsWith(QLatin1String("XDG_")))
            env.remove(key);
    env.remove(QStringLiteral("LANG"));
    env.remove(QStringLiteral("LANGUAGE"));
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("it_IT.UTF-8"));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(dir_.filePath(QStringLiteral("NALF_it-analisi")), {});
    if (!process_.waitForStarted(5000))
        return false;
    window_ = desktop_->WaitForWindow(kTitle);
    // Keys go to the window once the bus reaches it: it is ready then.
    return !window_.isEmpty()
           && WaitFor([&] { return Driver({QStringLiteral("describe"), QStringLiteral("Stato")}); }, 30000)
           && desktop_->Focus(window_);
}

bool E2eAnalysis::Driver(const QStringList& args, QJsonValue* answer)
{
    QByteArray out;
    QByteArray err;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    env.insert(QStringLiteral("NALF_ATSPI_PROGRAM"), QStringLiteral("NALF_it-analisi"));
    if (!RunTool(python_, QStringList{QStringLiteral(NALF_ATSPI_DRIVER)} + args, &out, &err, 30000, env))
        return false;
    if (answer)
        *answer = QJsonDocument::fromJson("[" + out + "]").array().at(0);
    return true;
}

QString E2eAnalysis::Label(const QString& name)
{
    QJsonValue answer;
    return Driver({QStringLiteral("describe"), name}, &answer) ? answer.toObject().value("description").toString()
                                                              : QString();
}

QString E2eAnalysis::Text(const QString& name)
{
    QJsonValue answer;
    return Driver({QStringLiteral("text"), name}, &answer) ? answer.toObject().value("text").toString() : QString();
}

bool E2eAnalysis::WaitForLabel(const QString& name, const QString& prefix, int timeoutMs)
{
    return WaitFor([&] { return Label(name).startsWith(prefix); }, timeoutMs);
}

bool E2eAnalysis::TypeAt(const QString& accessKey, const QString& text)
{
    return desktop_->Keys({QStringLiteral("alt+") + accessKey, QStringLiteral("ctrl+a")}) && desktop_->Type(text);
}

bool E2eAnalysis::Compute()
{
    // Each computation here changes the answer: the new one is awaited, not
    // the state the last one left.
    const QString before = Label(QStringLiteral("Risposta"));
    return desktop_->Keys({QStringLiteral("Return")})
           && WaitFor([&] { return Label(QStringLiteral("Risposta")) != before; }, 30000)
           && WaitForLabel(QStringLiteral("Stato"), QStringLiteral("Calcolo completato"));
}

bool E2eAnalysis::Busy(const QString& answerBefore)
{
    // Ended: a new answer (the state says "completato" before and after).
    QString state;
    WaitFor([&] {
        state = Label(QStringLiteral("Stato"));
        return state.startsWith(QStringLiteral("Calcolo in corso")) || Label(QStringLiteral("Risposta")) != answerBefore;
    }, 30000);
    return state.startsWith(QStringLiteral("Calcolo in corso"));
}

void E2eAnalysis::planningAgainstThePowerCommand()
{
    QVERIFY(desktop_->Keys({QStringLiteral("alt+n")}));  // the tab "Pianificazione"

    // The power with 20 controls of a deficit of 2 SDs, one-tailed, random case.
    QVERIFY(TypeAt("x", "-2"));
    QVERIFY(TypeAt("u", "20"));
    QVERIFY(Compute());
    const PowerAnswer atN = RunPower({"--test", "deficit", "--effect-x", "-2", "--n", "20"});
    QVERIFY(atN.power > 0);
    QCOMPARE(Label("Potenza"), Comma4(atN.power));
    QCOMPARE(Label("Limite della potenza al crescere dei controlli"), Comma4(atN.limit));

    // The smallest n for a power of 0.6 (typed with a point, which the comma
    // separator accepts too).
    QVERIFY(TypeAt("p", "0.6"));
    QVERIFY(Compute());
    const PowerAnswer smallest = RunPower({"--test", "deficit", "--effect-x", "-2", "--target-power", "0.6"});
    QVERIFY(!smallest.n.isEmpty());
    QCOMPARE(Label("Controlli necessari"), smallest.n);
    QCOMPARE(Label("Potenza"), Comma4(smallest.power));

    // A target above the limit, said plainly with the limit.
    QVERIFY(TypeAt("p", "0.7"));
    QVERIFY(Compute());
    const PowerAnswer none = RunPower({"--test", "deficit", "--effect-x", "-2", "--target-power", "0.7"});
    QVERIFY(none.n.isEmpty());
    QCOMPARE(Label("Controlli necessari"), QStringLiteral("nessuno"));
    const QString answer = Label("Risposta");
    QVERIFY2(answer.contains(QStringLiteral("non \u00e8 raggiungibile")), qPrintable(answer));
    QVERIFY2(answer.contains(Comma4(none.limit)), qPrintable(answer));

    QString error;
    QVERIFY2(desktop_->Screenshot(window_, kTitle, QStringLiteral("analisi-pianificazione-1"), &error),
             qPrintable(error));
}

void E2eAnalysis::slowSearchCancelled()
{
    // The difference test with a target a hair below its limit: the search
    // scans tens of thousands of n, seconds of work.
    QVERIFY(desktop_->Keys({"alt+t", "Down"}));
    QVERIFY(TypeAt("x", "-2"));
    QVERIFY(TypeAt("y", "0"));
    QVERIFY(TypeAt("r", "0.5"));
    QVERIFY(TypeAt("p", "0.516"));
    QString before = Label(QStringLiteral("Risposta"));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    if (!Busy(before))
        QSKIP("the search for n ended before the busy state showed: nothing to cancel with this library");
    QVERIFY(desktop_->Keys({QStringLiteral("Escape")}));
    QVERIFY(WaitForLabel(QStringLiteral("Stato"), QStringLiteral("Calcolo annullato"), 5000));
    QCOMPARE(Label("Risposta"), QStringLiteral("Calcolo annullato."));

    // The window answers at once, the cancelled search still running.
    QVERIFY(TypeAt("p", "0.4"));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY(WaitForLabel(QStringLiteral("Stato"), QStringLiteral("Calcolo completato"), 10000));
    const PowerAnswer quick = RunPower(
        {"--test", "difference", "--effect-x", "-2", "--effect-y", "0", "--r", "0.5", "--target-power", "0.4"});
    QCOMPARE(Label("Controlli necessari"), quick.n);

    // Started again and cancelled, the program then ends without waiting
    // for the search.
    QVERIFY(TypeAt("p", "0.516"));
    before = Label(QStringLiteral("Risposta"));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY(Busy(before));
    QVERIFY(desktop_->Keys({QStringLiteral("Escape")}));
    QVERIFY(WaitForLabel(QStringLiteral("Stato"), QStringLiteral("Calcolo annullato"), 5000));
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+q")}));
    QVERIFY(process_.waitForFinished(3000));
    QCOMPARE(process_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process_.exitCode(), 0);
}

void E2eAnalysis::inputsKeptAcrossARestart()
{
    if (process_.state() != QProcess::NotRunning) {  // the cancel was skipped
        QVERIFY(desktop_->Keys({QStringLiteral("ctrl+q")}));
        QVERIFY(process_.waitForFinished(5000));
    }
    const QString state = dir_.filePath(QStringLiteral("nalf_it-analisi.txt"));
    QFile file(state);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(state));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("[pianificazione]\n") && bytes.contains("\npotenza_desiderata=0.516\n"), bytes.constData());
    // Nothing else is written beside the program.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             (QStringList{"NALF_it-analisi", "nalf_it-analisi.txt"}));

    QVERIFY(Start());
    QVERIFY(desktop_->Keys({QStringLiteral("alt+n")}));
    QTRY_COMPARE_WITH_TIMEOUT(Text("Effetto atteso su X (DS):"), QStringLiteral("-2"), 20000);
    QCOMPARE(Text("Effetto atteso su Y (DS):"), QStringLiteral("0"));
    QCOMPARE(Text("Correlazione r tra X e Y:"), QStringLiteral("0.5"));
    QCOMPARE(Text("Potenza desiderata:"), QStringLiteral("0.516"));
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+q")}));
    QVERIFY(process_.waitForFinished(5000));
}

void E2eAnalysis::fitsAtScaleTwo()
{
    QVERIFY(Start(QStringLiteral("2")));
    QVERIFY(desktop_->Keys({QStringLiteral("alt+n")}));
    // The power with 20 controls again: the restored difference scenario.
    QVERIFY(TypeAt("u", "20"));
    QVERIFY(Compute());
    const QRect screen(0, 0, 1366, 768);
    QTRY_VERIFY_WITH_TIMEOUT(screen.contains(desktop_->ScreenGeometry(window_)), 15000);
    QString error;
    QVERIFY2(desktop_->Screenshot(window_, kTitle, QStringLiteral("analisi-pianificazione-2"), &error),
             qPrintable(error));
    QVERIFY(desktop_->Keys({QStringLiteral("ctrl+q")}));
    QVERIFY(process_.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(E2eAnalysis)
#include "tst_e2e_analysis.moc"
