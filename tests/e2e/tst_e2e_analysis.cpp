// NALF_it Analisi in a real window on a private X server, driven by the
// keyboard as a user would and read through the accessibility bus (AT-SPI,
// as a screen reader reads it): the planning tab's answers against
// nalf_it-power for the same scenarios (the power at n, the smallest n, an
// unreachable target), the longest computation it can be given cancelled
// by Escape and by "Annulla calcolo" while the window keeps answering, the
// program ended during that computation, and the inputs kept across a
// restart; then the window at scale 2 on a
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
    void opensOnTheSingleCase();
    void planningAgainstThePowerCommand();
    void longestComputationCancelled();
    void inputsKeptAcrossARestart();
    void fitsAtScaleTwo();

private:
    bool Start(const QString& scale = QString());
    bool Driver(const QStringList& args, QJsonValue* answer = nullptr);
    // Every object of the program's window as [role, name, showing].
    QJsonArray Objects();
    // What a screen reader reads of a result: its description.
    QString Label(const QString& name);
    QString Text(const QString& name);
    bool WaitForLabel(const QString& name, const QString& prefix, int timeoutMs = 30000);
    // Keys pressed with no pause between them, which the window reads in one go.
    bool Burst(const QStringList& keysyms);
    // Replaces the text of the field an access key reaches.
    bool TypeAt(const QString& accessKey, const QString& text);
    bool Compute();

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

QJsonArray E2eAnalysis::Objects()
{
    static const char* const script = R"(
import json, sys, pyatspi
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "NALF_it-analisi")
def walk(o):
    yield o
    for c in o:
        if c is not None:
            yield from walk(c)
print(json.dumps([[o.getRoleName(), o.name, o.getState().contains(pyatspi.STATE_SHOWING)]
                  for w in app if w is not None for o in walk(w)]))
)";
    QByteArray out;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    if (!RunTool(python_, {QStringLiteral("-c"), QString::fromLatin1(script)}, &out, nullptr, 60000, env))
        return {};
    return QJsonDocument::fromJson(out).array();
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

bool E2eAnalysis::Burst(const QStringList& keysyms)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    return RunTool(FindTool(QStringLiteral("xdotool")),
                   QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")} + keysyms, nullptr,
                   nullptr, 10000, env);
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

void E2eAnalysis::opensOnTheSingleCase()
{
    // The program opens on "Caso singolo": its fields are showing, each named
    // for the screen reader exactly by the worksheet's caption; the planning
    // tab's are not.
    const QStringList captions = {
        QStringLiteral("Media del campione di controllo al Test X:"),
        QStringLiteral("Deviazione standard del campione di controllo al Test X:"),
        QStringLiteral("Media del campione di controllo al Test Y:"),
        QStringLiteral("Deviazione standard del campione di controllo al Test Y:"),
        QStringLiteral("Correlazione tra il test X ed il test Y nel campione di controllo:"),
        QStringLiteral("Numerosit\u00e0 del campione di controllo:"),
        QStringLiteral("Punteggio del soggetto al test X:"),
        QStringLiteral("Punteggio del soggetto al test Y:"),
    };
    QJsonArray objects;
    QVERIFY(WaitFor([&] { return !(objects = Objects()).isEmpty(); }, 30000));
    const auto showing = [&](const QString& name) {
        int count = 0;
        bool shown = false;
        for (const QJsonValue& o : objects) {
            const QJsonArray a = o.toArray();
            if (a.at(0).toString() == QLatin1String("text") && a.at(1).toString() == name) {
                ++count;
                shown = a.at(2).toBool();
            }
        }
        return count == 1 ? (shown ? 1 : 0) : -1;  // -1: no field, or several, so named
    };
    for (const QString& caption : captions)
        QVERIFY2(showing(caption) == 1, qPrintable(caption));
    QCOMPARE(showing(QStringLiteral("Effetto atteso su X (DS):")), 0);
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

void E2eAnalysis::longestComputationCancelled()
{
    // The longest computation the tab can be given: the difference test for
    // a fixed case whose power falls to 0 as n grows, with a target no n
    // reaches: the search goes to its largest n, then the curve's hundred
    // powers to 1000 controls, each a quadrature of its own: some 0.15 s.
    // No search is slower, so the busy state (shown after 0.1 s, checked
    // offscreen) cannot be awaited from outside; the cancel is sent with the
    // Enter that starts the computation, in one burst of keys that the
    // window reads at once, long before the worker can end.
    QVERIFY(desktop_->Keys({"alt+t", "Down"}));
    QVERIFY(desktop_->Keys({"alt+m", "Down"}));  // the case model: fisso
    QVERIFY(TypeAt("x", "-2"));
    QVERIFY(TypeAt("y", "-0.5"));
    QVERIFY(TypeAt("r", "0.5"));
    QVERIFY(TypeAt("p", "0.5"));
    const PowerAnswer none = RunPower({"--test", "difference", "--effect-x", "-2", "--effect-y", "-0.5", "--r", "0.5",
                                       "--case", "fixed", "--target-power", "0.5"});
    QVERIFY2(none.n.isEmpty(), "the slow scenario's target is reachable: no longer the longest computation");

    // Escape, and the button "Annulla calcolo" by its access key.
    for (const QString& cancel : {QStringLiteral("Escape"), QStringLiteral("alt+o")}) {
        QVERIFY(TypeAt("p", "0.5"));
        QVERIFY(Burst({QStringLiteral("Return"), cancel}));
        QVERIFY2(WaitForLabel(QStringLiteral("Stato"), QStringLiteral("Calcolo annullato"), 10000), qPrintable(cancel));
        QCOMPARE(Label("Risposta"), QStringLiteral("Calcolo annullato."));
        // The window answers: the same scenario with an effect the fixed
        // case's test finds, its n the power command's.
        QVERIFY(TypeAt("y", "0"));
        QVERIFY(Compute());
        const PowerAnswer found = RunPower({"--test", "difference", "--effect-x", "-2", "--effect-y", "0", "--r", "0.5",
                                            "--case", "fixed", "--target-power", "0.5"});
        QVERIFY(!found.n.isEmpty());
        QCOMPARE(Label("Controlli necessari"), found.n);
        QVERIFY(TypeAt("y", "-0.5"));
    }

    // Ended while that computation runs, the program exits at once, cleanly.
    QVERIFY(TypeAt("p", "0.5"));
    QVERIFY(Burst({QStringLiteral("Return"), QStringLiteral("ctrl+q")}));
    QVERIFY(process_.waitForFinished(10000));
    QCOMPARE(process_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process_.exitCode(), 0);
}

void E2eAnalysis::inputsKeptAcrossARestart()
{
    const QString state = dir_.filePath(QStringLiteral("nalf_it-analisi.txt"));
    QFile file(state);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(state));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("[pianificazione]\n") && bytes.contains("\npotenza_desiderata=0.5\n")
                 && bytes.contains("\ncaso=fisso\n"),
             bytes.constData());
    // Nothing else is written beside the program.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             (QStringList{"NALF_it-analisi", "nalf_it-analisi.txt"}));

    QVERIFY(Start());
    QVERIFY(desktop_->Keys({QStringLiteral("alt+n")}));
    QTRY_COMPARE_WITH_TIMEOUT(Text("Effetto atteso su X (DS):"), QStringLiteral("-2"), 20000);
    QCOMPARE(Text("Effetto atteso su Y (DS):"), QStringLiteral("-0.5"));
    QCOMPARE(Text("Correlazione r tra X e Y:"), QStringLiteral("0.5"));
    QCOMPARE(Text("Potenza desiderata:"), QStringLiteral("0.5"));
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
