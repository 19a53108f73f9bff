// NALF_it driven through its windows as a user drives it: the first start in
// an empty directory, one computation, the report saved to a file, the way
// back to the worksheet and out of the program; then a second start in the
// same directory, which finds the control figures of the first.

#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include "e2e_support.h"

using namespace e2e;

namespace {

const QByteArray kDataFileContent = "100 15 50 10 0.6 20 70 55 ";

// The report of the first worked example (empty note) as the results file
// holds it: Windows-1252, CR LF after every line.
QByteArray ExpectedReport(QChar separator)
{
    const auto number = [&](const char* text) {
        return QString::fromLatin1(text).replace(QLatin1Char('.'), separator);
    };
    const QStringList lines = {
        QString(),
        QStringLiteral("NALF_it.EXE: Vorpel"),
        QString(),
        QStringLiteral(" INPUTS:"),
        QStringLiteral(" Media del campione di controllo al Test X= 100"),
        QStringLiteral(" Deviazione standard del campione di controllo al Test X= 15"),
        QStringLiteral(" Media del campione di controllo al Test Y= 50"),
        QStringLiteral(" Deviazione standard del campione di controllo al Test Y= 10"),
        QStringLiteral(" Correlazione tra il test X ed il test Y nel campione di controllo= 0.6"),
        QStringLiteral(" Numerosità del campione di controllo= 20"),
        QStringLiteral(" Punteggio del soggetto al test X= 70"),
        QStringLiteral(" Punteggio del soggetto al test Y= 55"),
        QString(),
        QString(),
        QStringLiteral(" OUTPUTS:"),
        QStringLiteral(" Punteggio del soggetto al test X espresso in punti z = ") + number("-2.000"),
        QStringLiteral(" Punteggio del soggetto al test Y espresso in punti z = ") + number("0.500"),
        QString(),
        QStringLiteral(" Risultati dall'applicazione del Vorpel (NALF):"),
        QStringLiteral(" t = ") + number("2.598") + QStringLiteral(", df = 19"),
        QStringLiteral(" Probabilità a due code  = ") + number("0.01766"),
        QStringLiteral(" Probabilità ad una coda = ") + number("0.00883"),
        QString(),
        QStringLiteral(" Stima della percentuale della popolazione del campione normativo con "
                       "discrepanza maggiore "),
        QStringLiteral(" del soggetto = ") + number("0.883074") + QStringLiteral("%  "),
    };
    // Latin-1 and Windows-1252 agree on every character here ("à" is 0xE0).
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until the program has handled every input event sent to it so far,
// window by window: a _NET_WM_PING sent to its window comes back only when
// the program reads it, which is after the events before it. Qt hands mouse
// events on to its widgets one turn of its event loop later than it answers
// the ping, so a second ping, sent once the first is back, waits for that
// turn too. False when the program does not answer within timeoutMs.
bool WaitForProgramToCatchUp(const QString& display, const QString& window, int timeoutMs)
{
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return false;
    const Window target = window.toULong();
    const Window root = DefaultRootWindow(x);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
    // The answer goes to the root window, to those who listen for its
    // structure changes.
    XSelectInput(x, root, StructureNotifyMask);
    bool answered = true;
    for (long serial = 1; serial <= 2 && answered; ++serial) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = target;
        request.xclient.message_type = protocols;
        request.xclient.format = 32;
        request.xclient.data.l[0] = static_cast<long>(ping);
        request.xclient.data.l[1] = serial;
        request.xclient.data.l[2] = static_cast<long>(target);
        XSendEvent(x, target, False, NoEventMask, &request);
        XFlush(x);
        answered = WaitFor(
            [&] {
                while (XPending(x) > 0) {
                    XEvent event{};
                    XNextEvent(x, &event);
                    if (event.type == ClientMessage && event.xclient.message_type == protocols
                        && static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == serial)
                        return true;
                }
                pollfd fd{ConnectionNumber(x), POLLIN, 0};
                poll(&fd, 1, 20);
                return false;
            },
            timeoutMs);
    }
    XCloseDisplay(x);
    return answered;
}

// Whether a window with this title exists at all, shown or not.
bool WindowExists(const QString& display, const QString& title)
{
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return false;
    const QByteArray wanted = title.toUtf8();
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    bool found = false;
    std::vector<Window> pending{DefaultRootWindow(x)};
    while (!pending.empty() && !found) {
        const Window w = pending.back();
        pending.pop_back();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* name = nullptr;
        if (XGetWindowProperty(x, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &name)
                == Success
            && name) {
            found = QByteArray(reinterpret_cast<const char*>(name), static_cast<qsizetype>(count)) == wanted;
            XFree(name);
        }
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(x, w, &rootReturn, &parent, &children, &n)) {
            pending.insert(pending.end(), children, children + n);
            if (children)
                XFree(children);
        }
    }
    XCloseDisplay(x);
    return found;
}

} // namespace

class E2eWorksheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void firstStart_data();
    void firstStart();
    void secondStart_data();
    void secondStart();

private:
    void Columns();
    // The results window keeps its title bar and asks for no button; the
    // window manager offers no maximising.
    void CheckResultsTitleBar(const QString& results);
    // Saves the results text to a new file and checks it is the report.
    void CheckSavedReport(const QString& results, QChar separator);

    VirtualDisplay display_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<Program> program_;
    // The program's directory of each locale, kept from the first start for
    // the second.
    std::map<QString, std::unique_ptr<QTemporaryDir>> dirs_;
    QTemporaryDir outputs_;
};

void E2eWorksheet::initTestCase()
{
    QString error;
    QVERIFY2(display_.Start(&error), qPrintable(error));
    desktop_ = std::make_unique<Desktop>(display_.Name());
    QVERIFY(outputs_.isValid());
}

void E2eWorksheet::cleanupTestCase() { display_.Stop(); }

void E2eWorksheet::cleanup()
{
    if (QTest::currentTestFailed() && program_)
        qWarning("NALF_it's output:\n%s", program_->Output().constData());
    program_.reset();
}

void E2eWorksheet::Columns()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("point") << QStringLiteral("C") << QChar(u'.');
    QTest::newRow("comma") << QStringLiteral("it_IT.UTF-8") << QChar(u',');
}

void E2eWorksheet::CheckSavedReport(const QString& results, QChar separator)
{
    const QString path = outputs_.filePath(QStringLiteral("%1-%2.txt").arg(
        QString::fromLatin1(QTest::currentTestFunction()),
        QString::fromLatin1(QTest::currentDataTag())));
    QString error;
    QVERIFY2(SaveResults(*desktop_, results, path, &error), qPrintable(error));
    const QByteArray expected = ExpectedReport(separator);
    QByteArray saved;
    WaitFor([&] { return (saved = ReadFile(path)) == expected; }, 5000);
    // Line by line first, so that a failure names the line.
    QCOMPARE(saved.split('\n'), expected.split('\n'));
    QCOMPARE(saved, expected);
}

void E2eWorksheet::CheckResultsTitleBar(const QString& results)
{
    // What the program asks for under every window manager: functions
    // "move" only; decorations border and title, without menu, minimise or
    // maximise.
    const QString hints = desktop_->Property(results, QStringLiteral("_MOTIF_WM_HINTS"));
    QVERIFY2(hints.endsWith(QLatin1String("= 0x3, 0x4, 0xa, 0x0, 0x0")), qPrintable(hints));
    if (!display_.HasWindowManager())
        return;
    // What the window manager grants. Never maximising or resizing: the
    // window has a fixed size.
    const QString actions = desktop_->Property(results, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")), qPrintable(actions));
    for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions));
    // The frame keeps its title bar with the caption: taller at the top
    // than at the bottom.
    QString extents;
    const bool titled = WaitFor(
        [&] {
            extents = desktop_->Property(results, QStringLiteral("_NET_FRAME_EXTENTS"));
            const QStringList sides = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
            return sides.size() == 4 && sides[2].trimmed().toInt() > sides[3].trimmed().toInt();
        },
        3000);
    QVERIFY2(titled, qPrintable(extents));
}

void E2eWorksheet::firstStart_data() { Columns(); }

void E2eWorksheet::firstStart()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);

    auto& dir = dirs_[QString::fromLatin1(QTest::currentDataTag())];
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QString error;
    QVERIFY2(Program::InstallInto(dir->path(), &error), qPrintable(error));
    const QString dataFile = dir->filePath(QStringLiteral("nalf_it.txt"));

    program_ = std::make_unique<Program>(display_.Name());
    QString worksheet;
    QVERIFY2(StartAndWaitForWorksheet(*program_, *desktop_, dir->path(), locale, dir->filePath(
                                          QStringLiteral("no-cups.sock")),
                                      &worksheet, &error),
             qPrintable(error));
    QCOMPARE(desktop_->Geometry(worksheet).size(), QSize(kWorksheetWidth, kWorksheetHeight));
    QVERIFY(!desktop_->IsVisible(kResultsInitialTitle));
    QVERIFY(!desktop_->IsVisible(kResultsTitle));
    QVERIFY(!QFile::exists(dataFile));

    // Empty entries with the focus on entry 1: Tab leads through all eight.
    QVERIFY2(TypeIntoWorksheet(*desktop_, worksheet, QStringLiteral("100\t15\t50\t10\t0.6\t20\t70\t55"),
                               &error),
             qPrintable(error));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY2(desktop_->Screenshot(worksheet, kWorksheetTitle, QStringLiteral("worksheet-") + tag, &error),
             qPrintable(error));
    // A double click, as users often give buttons: the second click lands on
    // "Salva l'Output" of the results window, and must press nothing.
    QString results;
    QVERIFY2(Compute(*desktop_, worksheet, &results, &error, true), qPrintable(error));
    QVERIFY2(WaitForProgramToCatchUp(display_.Name(), results, 10000), "the program answers no ping");
    // The save dialog, had the second click opened it, would exist by now;
    // it is made at the first save only.
    QVERIFY2(!WindowExists(display_.Name(), kSaveDialogTitle), "a double click on \"Calcola\" opened the save dialog");
    QVERIFY2(desktop_->Screenshot(results, kResultsTitle, QStringLiteral("results-") + tag, &error),
             qPrintable(error));
    CheckResultsTitleBar(results);
    QCOMPARE(desktop_->Geometry(results).width(), kWorksheetWidth);
    QVERIFY2(MenuBarHeight(*desktop_, results) > 0,
             "the results window has no room for its menu bar above its 554-pixel client area");

    QCOMPARE(ReadFile(dataFile), kDataFileContent);
    CheckSavedReport(results, separator);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(PressUntil(*desktop_, results, ResultsPoint(*desktop_, results, kRitorna),
                       [&] { return desktop_->IsVisible(kWorksheetTitle); }));
    worksheet = desktop_->WaitForWindow(kWorksheetTitle);
    QVERIFY2(!worksheet.isEmpty(), "\"Ritorna al foglio di lavoro\" did not bring the worksheet back");
    QVERIFY2(desktop_->WaitUntilHidden(kResultsTitle),
             "the results window stays on the screen after \"Ritorna al foglio di lavoro\"");

    QVERIFY2(ExitThroughConfirm(*desktop_, *program_, worksheet, kWorksheetEsci, &error),
             qPrintable(error));
    QCOMPARE(program_->ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->ExitCode(), 0);
    QCOMPARE(ReadFile(dataFile), kDataFileContent);
}

void E2eWorksheet::secondStart_data() { Columns(); }

void E2eWorksheet::secondStart()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);

    const auto found = dirs_.find(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(found != dirs_.end(), "runs in the directory that firstStart left");
    QTemporaryDir& dir = *found->second;
    const QString dataFile = dir.filePath(QStringLiteral("nalf_it.txt"));
    QCOMPARE(ReadFile(dataFile), kDataFileContent);

    program_ = std::make_unique<Program>(display_.Name());
    QString worksheet;
    QString error;
    QVERIFY2(StartAndWaitForWorksheet(*program_, *desktop_, dir.path(), locale,
                                      dir.filePath(QStringLiteral("no-cups.sock")), &worksheet,
                                      &error),
             qPrintable(error));

    // Entries 1 to 6 are restored and the focus waits in entry 7: the
    // patient's two scores are all there is to type.
    QVERIFY2(TypeIntoWorksheet(*desktop_, worksheet, QStringLiteral("70\t55"), &error),
             qPrintable(error));
    // The restored correlation reads 0.6 under either separator, so
    // "Calcola" goes straight to the results (Compute fails on a warning).
    QString results;
    QVERIFY2(Compute(*desktop_, worksheet, &results, &error), qPrintable(error));
    QCOMPARE(ReadFile(dataFile), kDataFileContent);
    CheckSavedReport(results, separator);
    if (QTest::currentTestFailed())
        return;

    // Minimised by the window manager, the results window never leaves the
    // screen empty: the worksheet comes back, and the next "Calcola" shows
    // the results again. (Without a window manager nothing minimises.)
    if (display_.HasWindowManager()) {
        QVERIFY(desktop_->Minimize(results));
        worksheet = desktop_->WaitForWindow(kWorksheetTitle);
        QVERIFY2(!worksheet.isEmpty(), "minimising the results window left no window on the screen");
        QVERIFY(desktop_->WaitUntilHidden(kResultsTitle));
        QVERIFY2(Compute(*desktop_, worksheet, &results, &error), qPrintable(error));
    }

    // Closed by the window manager (openbox offers it whatever the hints
    // say), the results window returns to the worksheet too.
    if (display_.HasWindowManager()
        && desktop_->Property(results, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
               .contains(QLatin1String("_NET_WM_ACTION_CLOSE"))) {
        QVERIFY(desktop_->Focus(results));
        QVERIFY(desktop_->Keys({QStringLiteral("alt+F4")}));
        worksheet = desktop_->WaitForWindow(kWorksheetTitle);
        QVERIFY2(!worksheet.isEmpty(), "closing the results window left no window on the screen");
        QVERIFY(desktop_->WaitUntilHidden(kResultsTitle));
        QVERIFY2(program_->IsRunning(), "closing the results window ended the program");
        QVERIFY2(Compute(*desktop_, worksheet, &results, &error), qPrintable(error));
    }

    // "Esci" of the results window ends the program with the worksheet hidden.
    QVERIFY2(ExitThroughConfirm(*desktop_, *program_, results,
                                ResultsPoint(*desktop_, results, kResultsEsci), &error),
             qPrintable(error));
    QCOMPARE(program_->ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->ExitCode(), 0);
}

QTEST_GUILESS_MAIN(E2eWorksheet)
#include "tst_e2e_worksheet.moc"
