#pragma once
// What the end-to-end tests drive NALF_it with: a private X server (Xvfb), the
// desktop as a user sees it (xdotool: windows by title, keys, clicks), the
// program itself run from a copy in a scratch directory, and a private CUPS
// scheduler with a PDF queue. The tests never link the program's code: all
// they know of it is what appears on the screen, in its files and on paper.

#include <QByteArray>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace e2e {

// The program's window and dialog titles.
inline const QString kWorksheetTitle = QStringLiteral("NALF_it.EXE: Vorpel");
inline const QString kResultsTitle =
    QStringLiteral("Visualizzatore dei risultati: NALF_it.EXE: Vorpel");
inline const QString kResultsInitialTitle = QStringLiteral("Output");
inline const QString kWarningTitle = QStringLiteral("Warning");
inline const QString kConfirmTitle = QStringLiteral("Confirm");
inline const QString kErrorBoxTitle = QStringLiteral("NALF_it");  // the application's name
// Qt's own dialogs speak Italian.
inline const QString kSaveDialogTitle = QStringLiteral("Salva come");

// Client sizes of the two windows; the results window adds its menu bar.
inline constexpr int kWorksheetWidth = 792;
inline constexpr int kWorksheetHeight = 573;
inline constexpr int kResultsClientHeight = 554;

// Button centres in the worksheet's client area.
inline constexpr QPoint kCalcola{28 + 165 / 2, 506 + 37 / 2};
inline constexpr QPoint kWorksheetEsci{603 + 161 / 2, 506 + 37 / 2};
// Centres in the results window's client area below the menu bar.
inline constexpr QPoint kSalvaOutput{28 + 161 / 2, 488 + 37 / 2};
inline constexpr QPoint kRitorna{403 + 174 / 2, 488 + 37 / 2};
inline constexpr QPoint kResultsEsci{603 + 161 / 2, 488 + 37 / 2};
inline constexpr QPoint kMemoResults{12 + 8 + 749 / 2, 2 + 8 + 452 / 2};
// "Opzioni di stampa...", the menu bar's only entry, near its left end.
inline constexpr int kPrintMenuX = 40;

// Runs a command-line tool to its end. False when it cannot start, outlives
// the timeout or exits with a non-zero code; `out` gets its standard output,
// `err` its standard error.
bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
             QByteArray* err = nullptr, int timeoutMs = 10000,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// A tool's path: PATH first, then the system directories that a non-root PATH
// often lacks (cupsd, lpadmin). Empty when missing.
QString FindTool(const QString& name);

// Polls `done` every few milliseconds until it holds or the time is up.
template <typename Predicate>
bool WaitFor(Predicate done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(40);
    }
}

// A private X server found by `Xvfb -displayfd`, so that parallel runs never
// collide on a display number. With NALF_E2E_WM=openbox it also runs the
// openbox window manager, so that windows get frames and title bars as on a
// desktop.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Also checks for xdotool, without which nothing can be driven. `screen`
    // is the screen's size in pixels.
    bool Start(QString* error, QSize screen = QSize(1280, 1024));
    void Stop();
    QString Name() const { return name_; }  // ":N"
    bool HasWindowManager() const { return wm_.state() != QProcess::NotRunning; }

private:
    bool StartWindowManager(const QString& manager, QString* error);
    QProcess process_;
    QProcess wm_;
    std::unique_ptr<QTemporaryDir> wmHome_;
    QString name_;
};

// The desktop of one display as the user meets it. Window ids are xdotool's
// decimal ids; titles are matched exactly.
class Desktop {
public:
    explicit Desktop(QString display) : display_(std::move(display)) {}

    QStringList VisibleWindows(const QString& title) const;
    // Every mapped window, titled or not (menus have no title).
    QStringList AllVisibleWindows() const;
    // A window mapped since `before` was taken; empty on timeout.
    QString WaitForNewWindow(const QStringList& before, int timeoutMs = 15000) const;
    bool IsVisible(const QString& title) const { return !VisibleWindows(title).isEmpty(); }
    // The one visible window with this title, once it has appeared; empty on timeout.
    QString WaitForWindow(const QString& title, int timeoutMs = 20000) const;
    bool WaitUntilHidden(const QString& title, int timeoutMs = 20000) const;

    // Geometry of the window's X window (client area, menu bar included).
    // Its size only: under a window manager xdotool adds the frame's offset
    // to the position.
    QRect Geometry(const QString& window) const;
    // The same window's place on the screen, as the X server has it (xwininfo).
    QRect ScreenGeometry(const QString& window) const;
    // Gives the window the keyboard focus, as clicking its title bar would.
    bool Focus(const QString& window) const;
    // Presses and releases each key in turn (X keysym names: "Tab", "period").
    bool Keys(const QStringList& keysyms) const;
    // Types text made of characters a US keyboard has.
    bool Type(const QString& text) const;
    // Left click at a point given in the window's own coordinates.
    bool Click(const QString& window, QPoint at) const;
    // Asks the window manager to minimise the window (iconify it).
    bool Minimize(const QString& window) const;
    // Two left clicks there, as quick as a user's double click.
    bool DoubleClick(const QString& window, QPoint at) const;
    // The window's X property as xprop prints it ("NAME(TYPE) = values"),
    // empty when the window lacks it.
    QString Property(const QString& window, const QString& name) const;

    // Saves a picture of the window as <dir>/<name>.png when the variable
    // NALF_E2E_SCREENS names a directory, once the window bears `title` and
    // its picture, no larger than the window, is not of one colour (a window just
    // mapped may not be drawn yet: it is pictured again until it is). True
    // when no picture is asked for; false, with the reason in `error`, when
    // no such picture came within the time.
    bool Screenshot(const QString& window, const QString& title, const QString& name,
                    QString* error = nullptr) const;
    QString WindowName(const QString& window) const;

private:
    bool Xdotool(const QStringList& args, QByteArray* out = nullptr) const;
    QString display_;
};

// The keysyms that type `text` (digits, '.', '-', letters, Tab as '\t').
QStringList KeysFor(const QString& text);

// NALF_it run as a user runs it: a copy of the executable in a directory of
// the test's own (its data file lands beside it), on the xcb platform of the
// given display, with the chosen locale and nothing inherited from the
// test's Qt settings. Killed on destruction if still running.
class Program {
public:
    explicit Program(QString display) : display_(std::move(display)) {}
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Copies the built executable into `dir` as NALF_it.
    static bool InstallInto(const QString& dir, QString* error);

    // A variable set for the program on top of its clean environment (Qt's
    // scale factor, accessibility, the session bus), before Start.
    void SetEnvironment(const QString& key, const QString& value) { extra_.insert(key, value); }

    // `locale` goes to LC_ALL ("C" for a point, "it_IT.UTF-8" for a comma);
    // `cupsServer` is the scheduler the program prints through.
    bool Start(const QString& dir, const QString& locale, const QString& cupsServer,
               QString* error);
    bool WaitForExit(int timeoutMs);
    bool IsRunning() const { return process_.state() != QProcess::NotRunning; }
    int ExitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return process_.exitStatus(); }
    // The end of what the program wrote to stdout and stderr, for failure reports.
    QByteArray Output() const;

private:
    QString display_;
    QProcessEnvironment extra_;
    std::unique_ptr<QTemporaryDir> home_;  // HOME, runtime directory and output log
    QProcess process_;
};

// A private CUPS scheduler: its own configuration, spool, cache and logs under
// a scratch directory, listening only on a unix socket there. Its PDF queue
// uses the cups-pdf backend, which writes into this directory too.
class PrintServer {
public:
    PrintServer() = default;
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // False with the reason when the scheduler or the backend is missing or
    // refuses to run here.
    bool Start(QString* error);
    void Stop();
    QString Socket() const;
    // (Re)creates the PDF queue, as the default destination or not.
    bool SetUpPdfQueue(bool asDefault, QString* error);
    // The number of jobs the scheduler has accepted, finished or not.
    int JobCount() const;
    // The first PDF the backend has finished; empty on timeout.
    QString WaitForPdf(int timeoutMs) const;
    QStringList Pdfs() const;
    // The scheduler's and the backend's logs, for failure reports.
    QString Logs() const;

private:
    bool Lp(const QString& tool, const QStringList& args, QByteArray* out = nullptr,
            QString* error = nullptr) const;
    std::unique_ptr<QTemporaryDir> root_;
    QProcess process_;
    QString instance_;
    QString backendConfig_;
};

// pdftotext of a PDF (layout kept); empty when it fails.
QString PdfText(const QString& pdf);

// The steps every test takes the same way. Each returns false with what went
// wrong in `error`.

// Starts the program and waits for the worksheet; `worksheet` gets its window.
bool StartAndWaitForWorksheet(Program& program, const Desktop& desktop, const QString& dir,
                              const QString& locale, const QString& cupsServer,
                              QString* worksheet, QString* error);
// Types `keys` (figures with '\t' between entries) into the focused entry of the
// worksheet.
bool TypeIntoWorksheet(const Desktop& desktop, const QString& worksheet, const QString& keys,
                       QString* error);
// Clicks `at` in `window` until `answered` holds or the time is up. The
// results window's buttons take no press for a double-click interval after
// the window appears (the second click of a double click on "Calcola" must
// not press them), and a press shows only in what it opens: so the click is
// repeated until that shows. A repeated click after the press was taken goes
// to a window the modal box it opened blocks.
template <typename Predicate>
bool PressUntil(const Desktop& desktop, const QString& window, QPoint at, Predicate answered,
                int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!desktop.Click(window, at))
            return false;
        if (WaitFor(answered, 300))
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
    }
}

// Presses "Calcola" (with a double click if asked) and waits for the results
// window to replace the worksheet.
bool Compute(const Desktop& desktop, const QString& worksheet, QString* results,
             QString* error, bool doubleClick = false);
// The results window's menu bar height: what its window has above 554 pixels.
int MenuBarHeight(const Desktop& desktop, const QString& results);
// A point of the results window's client area below the menu bar, in the
// window's own coordinates.
QPoint ResultsPoint(const Desktop& desktop, const QString& results, QPoint at);
// Clicks a point of the results window's client area below the menu bar.
bool ClickResults(const Desktop& desktop, const QString& results, QPoint at);
// Saves the results text through "Salva l'Output" and the save dialog to `path`.
bool SaveResults(const Desktop& desktop, const QString& results, const QString& path,
                 QString* error);
// Opens "Opzioni di stampa..." and picks its item number `item` (1 or 2).
bool ChoosePrintItem(const Desktop& desktop, const QString& results, int item,
                     QString* error);
// Presses `button` and answers the exit question with Enter (Yes).
bool AnswerExitWithYes(const Desktop& desktop, const QString& window, QPoint button, QString* error);
// The same, then waits for the program to end.
bool ExitThroughConfirm(const Desktop& desktop, Program& program, const QString& window,
                        QPoint button, QString* error);

} // namespace e2e
