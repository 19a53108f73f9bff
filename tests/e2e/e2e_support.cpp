/*
 * Drives the built program through a real X session: VirtualDisplay starts Xvfb, and a window
 * manager when NALF_E2E_WM names one; Desktop finds windows and sends keys and clicks to a display
 * through xdotool, xprop and xwininfo. Program copies the executable and starts it with a
 * stripped-down environment and a temporary home, and PrintServer runs a private cupsd with a
 * cups-pdf queue whose PDFs PdfText reads back. Every external tool runs through RunTool with a
 * timeout, and every wait goes through WaitFor with a time limit. The step functions at the end
 * chain these calls: start and wait for the worksheet, type the figures, compute, save or print,
 * then answer the exit box.
 */
#include "e2e_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

#ifndef NALF_IT_EXE
#error "NALF_IT_EXE must name the built program"
#endif

namespace e2e {

namespace {

// POSIX extended regular expression matching exactly `text` (xdotool's
// --name takes one).
QString ExactPattern(const QString& text)
{
    // Each of these characters gets a backslash before it; for example "a.b" becomes "^a\.b$", so
    // a title is matched whole and literally.
    static const QString special = QStringLiteral(".[]()*+?{}|^$\\");
    QString pattern = QStringLiteral("^");
    for (const QChar c : text) {
        if (special.contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

// Children started through this go down with the test process, even when it
// is killed (a ctest timeout): no X server or scheduler outlives its test.
void DieWithTest(QProcess& process, int signal)
{
    // The modifier runs in the child before exec; PR_SET_PDEATHSIG makes the kernel send `signal`
    // to the child when its parent dies.
    process.setChildProcessModifier([signal] { prctl(PR_SET_PDEATHSIG, signal); });
}

// True only when opening, writing every byte and flushing all succeed; Truncate drops whatever the
// file held before.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Reads the whole file but keeps only its last `max` bytes; a file that cannot be opened gives an
// empty array.
QByteArray Tail(const QString& path, qsizetype max)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return all.size() > max ? all.right(max) : all;
}

} // namespace

// False when the tool does not start within 5 s, runs past timeoutMs (it is then killed and `out`
// is left untouched), crashes, or exits with a nonzero code. When it does finish, `out` and `err`
// are filled even if the exit code is nonzero, so callers can read output from a tool that signals
// "no match" through its status.
bool RunTool(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err,
             int timeoutMs, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString FindTool(const QString& name)
{
    // PATH comes first; the sbin directories are searched only after that, for tools such as cupsd
    // that may lie outside a user's PATH. The result is empty when neither search finds the tool.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                   QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/bin")});
    return path;
}

// --- VirtualDisplay -------------------------------------------------------

VirtualDisplay::~VirtualDisplay() { Stop(); }

// Both tools are checked before anything is started, so a missing package is reported by name
// instead of appearing later as a failed step.
bool VirtualDisplay::Start(QString* error, QSize screen)
{
    const QString xvfb = FindTool(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed (package xvfb)");
        return false;
    }
    if (FindTool(QStringLiteral("xdotool")).isEmpty()) {
        *error = QStringLiteral("xdotool is not installed (package xdotool)");
        return false;
    }
    // -displayfd 1: Xvfb picks a free display and writes its number on stdout.
    // -noreset: no server reset when the program, its last client, quits.
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Xvfb gets SIGTERM if the test process dies before Stop runs.
    DieWithTest(process_, SIGTERM);
    process_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-noreset"), QStringLiteral("-dpi"),
                          QStringLiteral("96"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    if (!process_.waitForStarted(5000)) {
        *error = QStringLiteral("Xvfb did not start: ") + process_.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Waits for one whole line, the display number, and gives up after 15 s or as soon as Xvfb
    // exits. Stop then clears what is left.
    while (!process_.canReadLine()) {
        if (process_.state() == QProcess::NotRunning || clock.elapsed() > 15000) {
            *error = QStringLiteral("Xvfb reported no display");
            Stop();
            return false;
        }
        process_.waitForReadyRead(100);
    }
    // A reported line "99" becomes the display name ":99", which is the form DISPLAY and
    // "-display" take.
    name_ = QLatin1Char(':') + QString::fromLatin1(process_.readLine().trimmed());
    const QString manager = qEnvironmentVariable("NALF_E2E_WM");
    // The window manager starts only when NALF_E2E_WM is set; otherwise the display runs without
    // one.
    if (!manager.isEmpty() && !StartWindowManager(manager, error)) {
        Stop();
        return false;
    }
    return true;
}

bool VirtualDisplay::StartWindowManager(const QString& manager, QString* error)
{
    const QString program = FindTool(manager);
    if (program.isEmpty()) {
        *error = QStringLiteral("NALF_E2E_WM names %1, which is not installed").arg(manager);
        return false;
    }
    // Its own home, so that it reads and writes nothing of the user's.
    wmHome_ = std::make_unique<QTemporaryDir>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    env.insert(QStringLiteral("HOME"), wmHome_->path());
    // With these unset, none of the manager's XDG paths can point into the user's directories.
    for (const char* key : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(key));
    wm_.setProcessEnvironment(env);
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    wm_.setStandardOutputFile(wmHome_->filePath(QStringLiteral("wm.log")));
    DieWithTest(wm_, SIGTERM);
    wm_.start(program, {});
    if (!wm_.waitForStarted(5000)) {
        *error = manager + QStringLiteral(" did not start: ") + wm_.errorString();
        return false;
    }
    // A window manager announces itself on the root window.
    const bool ready = WaitFor(
        [&] {
            QByteArray out;
            RunTool(QStringLiteral("xprop"),
                    {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                     QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                    &out);
            return out.contains("window id");
        },
        10000);
    if (!ready)
        *error = manager + QStringLiteral(" did not take over the display");
    return ready;
}

// Stops the window manager first, then Xvfb. Each gets a terminate, then a kill if it is still
// running after 5 s. A process that is not running is skipped, so calling Stop twice, or once more
// from the destructor, does nothing.
void VirtualDisplay::Stop()
{
    if (wm_.state() != QProcess::NotRunning) {
        wm_.terminate();
        if (!wm_.waitForFinished(5000))
            wm_.kill();
        wm_.waitForFinished(2000);
    }
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

// --- Desktop ----------------------------------------------------------------

bool Desktop::Xdotool(const QStringList& args, QByteArray* out) const
{
    // Every xdotool call targets this Desktop's display and is cut off after 5 s.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    return RunTool(QStringLiteral("xdotool"), args, out, nullptr, 5000, env);
}

QStringList Desktop::VisibleWindows(const QString& title) const
{
    QByteArray out;
    // xdotool exits with 1 when nothing matches.
    Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             ExactPattern(title)},
            &out);
    // xdotool prints one window id per line; SkipEmptyParts drops the final newline's empty entry.
    return QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList Desktop::AllVisibleWindows() const
{
    QByteArray out;
    // The pattern ".*" matches any name, so this is every visible window xdotool's name search
    // returns. Callers compare these ids with a list taken earlier to spot new windows.
    Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QStringLiteral(".*")},
            &out);
    return QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the first matching id, or an empty string when none appears before timeoutMs.
QString Desktop::WaitForWindow(const QString& title, int timeoutMs) const
{
    QString found;
    WaitFor(
        [&] {
            const QStringList windows = VisibleWindows(title);
            if (windows.isEmpty())
                return false;
            found = windows.first();
            return true;
        },
        timeoutMs);
    return found;
}

// `before` must be taken before the action that opens the window; the first id missing from it
// counts as the new window.
QString Desktop::WaitForNewWindow(const QStringList& before, int timeoutMs) const
{
    QString found;
    WaitFor(
        [&] {
            for (const QString& window : AllVisibleWindows()) {
                if (!before.contains(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool Desktop::WaitUntilHidden(const QString& title, int timeoutMs) const
{
    return WaitFor([&] { return !IsVisible(title); }, timeoutMs);
}

// Parses the "--shell" output, lines such as "WIDTH=640" and "X=10", into a rectangle. A failed
// call gives an empty QRect.
QRect Desktop::Geometry(const QString& window) const
{
    QByteArray out;
    if (!Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &out))
        return {};
    QRect r;
    for (const QByteArray& line : out.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const int value = line.mid(eq + 1).toInt();
        if (key == "X")
            r.moveLeft(value);
        else if (key == "Y")
            r.moveTop(value);
        else if (key == "WIDTH")
            r.setWidth(value);
        else if (key == "HEIGHT")
            r.setHeight(value);
    }
    return r;
}

// Reads xwininfo's absolute position on the screen. For "Width: 640" the text after the first ':'
// is trimmed and gives 640. Lines without a ':' parse to 0 but match none of the labels.
QRect Desktop::ScreenGeometry(const QString& window) const
{
    QByteArray out;
    if (!RunTool(QStringLiteral("xwininfo"),
                 {QStringLiteral("-display"), display_, QStringLiteral("-id"), window}, &out))
        return {};
    QRect r;
    for (const QByteArray& raw : out.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int value = line.mid(line.indexOf(':') + 1).trimmed().toInt();
        if (line.startsWith("Absolute upper-left X:"))
            r.moveLeft(value);
        else if (line.startsWith("Absolute upper-left Y:"))
            r.moveTop(value);
        else if (line.startsWith("Width:"))
            r.setWidth(value);
        else if (line.startsWith("Height:"))
            r.setHeight(value);
    }
    return r;
}

bool Desktop::Focus(const QString& window) const
{
    // "--sync" makes xdotool wait until the focus has moved, so keys sent next reach this window.
    return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

bool Desktop::Keys(const QStringList& keysyms) const
{
    // A 30 ms pause between keys gives the program time to handle each one before the next
    // arrives.
    return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                               QStringLiteral("30")} +
                   keysyms);
}

bool Desktop::Type(const QString& text) const
{
    // "--" stops xdotool from reading a text that starts with '-' as an option.
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                    QStringLiteral("--"), text});
}

bool Desktop::Click(const QString& window, QPoint at) const
{
    // No --sync: it waits forever when the pointer is already there, and the
    // server handles the move before the click anyway.
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(at.x()), QString::number(at.y())}) &&
           Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool Desktop::Minimize(const QString& window) const
{
    return Xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
}

bool Desktop::DoubleClick(const QString& window, QPoint at) const
{
    // Two clicks 120 ms apart, after the same pointer move as Click.
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(at.x()), QString::number(at.y())}) &&
           Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                    QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")});
}

// Returns xprop's whole answer, such as "NAME(TYPE) = value", or an empty string when the answer
// has no '=', for example when the property is not set.
QString Desktop::Property(const QString& window, const QString& name) const
{
    QByteArray out;
    RunTool(QStringLiteral("xprop"),
            {QStringLiteral("-display"), display_, QStringLiteral("-id"), window, name}, &out);
    const QString text = QString::fromLatin1(out).trimmed();
    return text.contains(QLatin1Char('=')) ? text : QString();
}

QString Desktop::WindowName(const QString& window) const
{
    QByteArray out;
    Xdotool({QStringLiteral("getwindowname"), window}, &out);
    // Decoded as UTF-8 and trimmed so the trailing newline does not spoil comparisons with a
    // title.
    return QString::fromUtf8(out).trimmed();
}

bool Desktop::Screenshot(const QString& window, const QString& title, const QString& name,
                         QString* error) const
{
    // Without NALF_E2E_SCREENS no picture is taken and the call succeeds.
    const QString dir = qEnvironmentVariable("NALF_E2E_SCREENS");
    if (dir.isEmpty())
        return true;
    QString problem;
    const QString import = FindTool(QStringLiteral("import"));
    const QString identify = FindTool(QStringLiteral("identify"));
    // A missing tool is recorded in `problem`, which skips the wait below and turns straight into
    // the returned error.
    if (import.isEmpty() || identify.isEmpty())
        problem = QStringLiteral("NALF_E2E_SCREENS is set but ImageMagick's import or identify is missing");
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Run again on every poll, so a window that is still being drawn or retitled gets another
    // chance until 15 s pass. `problem` keeps the reason from the last attempt.
    const auto pictured = [&] {
        if (WindowName(window) != title) {
            problem = QStringLiteral("window %1 is titled \"%2\", not \"%3\"").arg(window, WindowName(window), title);
            return false;
        }
        const QSize size = Geometry(window).size();
        QByteArray out;
        if (!RunTool(import, {QStringLiteral("-display"), display_, QStringLiteral("-window"), window, file}) ||
            !RunTool(identify, {QStringLiteral("-format"), QStringLiteral("%w %h %[fx:standard_deviation]"), file},
                     &out)) {
            problem = QStringLiteral("cannot picture window %1").arg(window);
            return false;
        }
        const QList<QByteArray> fields = out.trimmed().split(' ');
        // The screen's edges may clip the picture, never enlarge it.
        const int width = fields.size() == 3 ? fields[0].toInt() : 0;
        const int height = fields.size() == 3 ? fields[1].toInt() : 0;
        // The picture may be smaller than the window, where the screen's edge clips it, but never
        // larger: a 640x480 window passes with a 640x460 picture and fails with a 650x480 one.
        if (width <= 0 || height <= 0 || width > size.width() || height > size.height()) {
            problem = QStringLiteral("the picture %1 is %2, the window %3x%4")
                          .arg(file, QString::fromLatin1(out.trimmed()))
                          .arg(size.width())
                          .arg(size.height());
            return false;
        }
        // A standard deviation of 0 means every pixel has the same value, as in a blank or
        // unpainted window.
        if (fields[2].toDouble() <= 0) {
            problem = QStringLiteral("the picture %1 is of one colour").arg(file);
            return false;
        }
        return true;
    };
    if (problem.isEmpty() && WaitFor(pictured, 15000))
        return true;
    if (error)
        *error = problem;
    return false;
}

// Turns text into keysym names for Desktop::Keys. Characters not listed pass through as
// themselves, so "1.5\t" gives "1", "period", "5", "Tab".
QStringList KeysFor(const QString& text)
{
    QStringList keys;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t': keys << QStringLiteral("Tab"); break;
        case '\n': keys << QStringLiteral("Return"); break;
        case '.': keys << QStringLiteral("period"); break;
        case ',': keys << QStringLiteral("comma"); break;
        case '-': keys << QStringLiteral("minus"); break;
        case ' ': keys << QStringLiteral("space"); break;
        default: keys << QString(c); break;
        }
    }
    return keys;
}

// --- Program ----------------------------------------------------------------

Program::~Program()
{
    // A program still running when its Program goes away is killed, not asked to quit.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Program::InstallInto(const QString& dir, QString* error)
{
    const QString target = dir + QStringLiteral("/NALF_it");
    // Any older copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(NALF_IT_EXE), target)) {
        *error = QStringLiteral("cannot copy %1 into %2").arg(QStringLiteral(NALF_IT_EXE), dir);
        return false;
    }
    // The owner's execute bit is added in case the copy did not carry it over.
    return QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
}

bool Program::Start(const QString& dir, const QString& locale, const QString& cupsServer,
                    QString* error)
{
    // Every start gets a new empty home, so settings or files left by an earlier start cannot
    // carry over.
    home_ = std::make_unique<QTemporaryDir>();
    if (!home_->isValid()) {
        *error = QStringLiteral("no scratch home directory");
        return false;
    }
    const QString runtime = home_->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Owner-only permissions, the ones the XDG runtime directory is expected to have.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);

    // A clean desktop session: no Qt settings of the test run (the offscreen
    // platform above all), no desktop theme or session bus that could move the
    // menu bar out of the window, no printer chosen through the environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keys are taken from a copy of the list, so removing entries during the loop is allowed.
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("QT_")) || key.startsWith(QLatin1String("LC_")) ||
            key.startsWith(QLatin1String("XDG_")) || key.startsWith(QLatin1String("KDE_")) ||
            key.startsWith(QLatin1String("GNOME_")))
            env.remove(key);
    }
    for (const char* key : {"LANG", "LANGUAGE", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                            "DESKTOP_SESSION", "PRINTER", "LPDEST", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(key));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("HOME"), home_->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("CUPS_SERVER"), cupsServer);
    // Inserted last, so any variable in extra_ overrides the values set above.
    env.insert(extra_);

    process_.setProcessEnvironment(env);
    // The program gets SIGKILL, not SIGTERM, if the test process dies.
    DieWithTest(process_, SIGKILL);
    process_.setWorkingDirectory(home_->path());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // All output, stdout and stderr together, goes to output.log, which Output reads back.
    process_.setStandardOutputFile(home_->filePath(QStringLiteral("output.log")));
    // Qt's own options are given and must change nothing: a mirrored
    // layout would put every button where the tests do not click.
    process_.start(dir + QStringLiteral("/NALF_it"),
                   {QStringLiteral("-reverse"), QStringLiteral("-style"), QStringLiteral("Windows")});
    if (!process_.waitForStarted(5000)) {
        *error = QStringLiteral("NALF_it did not start: ") + process_.errorString();
        return false;
    }
    return true;
}

bool Program::WaitForExit(int timeoutMs)
{
    // True at once when the program has already ended.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

QByteArray Program::Output() const
{
    // The last 8000 bytes of the program's output, or empty before any Start.
    return home_ ? Tail(home_->filePath(QStringLiteral("output.log")), 8000) : QByteArray();
}

// --- PrintServer ------------------------------------------------------------

namespace {
const QString kQueue = QStringLiteral("NALF_PDF");
const QString kCupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
// Both cups-pdf files are checked in Start before a queue is set up with them.
const QString kCupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// The backend settings of earlier runs that died before removing theirs.
void RemoveStaleBackendConfigs()
{
    const QDir etc(QStringLiteral("/etc/cups"));
    // Matches the config files named by Start, "cups-pdf-nalfe2e" followed by a process id and
    // ".conf".
    for (const QString& name : etc.entryList({QStringLiteral("cups-pdf-nalfe2e*.conf")})) {
        bool ok = false;
        // Cuts off the 16-character prefix and the 5-character ".conf":
        // "cups-pdf-nalfe2e4321.conf" gives 4321.
        const qint64 pid = name.mid(16, name.size() - 16 - 5).toLongLong(&ok);
        // kill with signal 0 only probes; the file is removed only when ESRCH says no such process
        // exists. A live process, or one only denied by EPERM, keeps its file.
        if (ok && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(etc.filePath(name));
    }
}
} // namespace

PrintServer::~PrintServer() { Stop(); }

QString PrintServer::Socket() const
{
    // Empty before Start has made the scratch root.
    return root_ ? root_->filePath(QStringLiteral("run/cups.sock")) : QString();
}

bool PrintServer::Start(QString* error)
{
    const QString cupsd = FindTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || FindTool(QStringLiteral("lpadmin")).isEmpty() ||
        FindTool(QStringLiteral("lpstat")).isEmpty()) {
        *error = QStringLiteral("CUPS is not installed (packages cups, cups-client)");
        return false;
    }
    if (!QFileInfo::exists(kCupsPdfBackend) || !QFileInfo::exists(kCupsPdfPpd)) {
        *error = QStringLiteral("the cups-pdf backend is not installed "
                                "(package printer-driver-cups-pdf)");
        return false;
    }
    // The root check comes last, after the install checks, so a missing package is reported even
    // when not running as root.
    if (geteuid() != 0) {
        *error = QStringLiteral("not root: cupsd runs the cups-pdf backend as root only");
        return false;
    }

    // Under /tmp, whatever TMPDIR says: a unix socket path has at most 107 bytes.
    root_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/nalf-e2e-cups-XXXXXX"));
    if (!root_->isValid()) {
        *error = QStringLiteral("no scratch directory for cupsd");
        return false;
    }
    // The filters run as cupsd's unprivileged user and must reach the spool.
    QFile::setPermissions(root_->path(), QFile::permissions(root_->path()) |
                                             QFileDevice::ExeOther | QFileDevice::ReadOther |
                                             QFileDevice::ExeGroup | QFileDevice::ReadGroup);
    const QString r = root_->path();
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log", "run", "pdf", "cups-pdf"})
        QDir().mkpath(r + QLatin1Char('/') + QLatin1String(sub));

    // cupsd listens only on the socket in the scratch directory, with no browsing or web
    // interface, and allows every request without authentication.
    const QByteArray cupsdConf = "Listen " + Socket().toLocal8Bit() +
                                 "\n"
                                 "LogLevel info\n"
                                 "Browsing No\n"
                                 "WebInterface No\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n";
    const QByteArray rb = r.toLocal8Bit();
    // Every directory cupsd writes to is placed under the scratch root, so nothing is written to
    // the system's own CUPS directories.
    const QByteArray filesConf = "ServerRoot " + rb + "/etc\n" + "RequestRoot " + rb +
                                 "/spool\n" + "TempDir " + rb + "/spool/tmp\n" + "CacheDir " +
                                 rb + "/cache\n" + "StateDir " + rb + "/state\n" + "ErrorLog " +
                                 rb + "/log/error_log\n" + "AccessLog " + rb +
                                 "/log/access_log\n" + "PageLog " + rb + "/log/page_log\n" +
                                 "SystemGroup root\n";
    if (!WriteFile(r + QStringLiteral("/etc/cupsd.conf"), cupsdConf) ||
        !WriteFile(r + QStringLiteral("/etc/cups-files.conf"), filesConf)) {
        *error = QStringLiteral("cannot write cupsd's configuration");
        return false;
    }

    // cups-pdf reads its settings from /etc/cups only, one file per instance
    // named in the device URI: this run's own instance writes its PDFs here.
    RemoveStaleBackendConfigs();
    // The instance name follows the process id: pid 4321 gives "nalfe2e4321" and the file
    // /etc/cups/cups-pdf-nalfe2e4321.conf, which RemoveStaleBackendConfigs can later trace back to
    // its process.
    instance_ = QStringLiteral("nalfe2e%1").arg(QCoreApplication::applicationPid());
    backendConfig_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(instance_);
    const QByteArray backendConf = "Out " + rb + "/pdf\n" + "AnonDirName " + rb + "/pdf\n" +
                                   "Spool " + rb + "/cups-pdf\n" + "Log " + rb + "/log\n" +
                                   "LogType 3\n" + "Grp root\n";
    if (!WriteFile(backendConfig_, backendConf)) {
        *error = QStringLiteral("cannot write %1, where cups-pdf looks for its output "
                                "directory")
                     .arg(backendConfig_);
        // Cleared so that Stop does not remove a file this run did not write.
        backendConfig_.clear();
        return false;
    }

    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(r + QStringLiteral("/log/cupsd.out"));
    DieWithTest(process_, SIGTERM);
    // "-f" keeps cupsd in the foreground, so QProcess follows the server itself and can stop it.
    process_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                           r + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                           r + QStringLiteral("/etc/cups-files.conf")});
    if (!process_.waitForStarted(5000)) {
        *error = QStringLiteral("cupsd did not start: ") + process_.errorString();
        return false;
    }
    // The condition also holds when cupsd exits, which ends the wait early; the state check below
    // separates that case from success.
    const bool up = WaitFor(
        [&] {
            return process_.state() == QProcess::NotRunning ||
                   (QFileInfo::exists(Socket()) && Lp(QStringLiteral("lpstat"), {QStringLiteral("-r")}));
        },
        15000);
    if (!up || process_.state() == QProcess::NotRunning) {
        *error = QStringLiteral("cupsd is not answering on %1:\n%2").arg(Socket(), Logs());
        return false;
    }
    return true;
}

// Waits up to 10 s for cupsd to end on terminate before killing it. The backend config in
// /etc/cups is removed even when cupsd never started.
void PrintServer::Stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    if (!backendConfig_.isEmpty()) {
        QFile::remove(backendConfig_);
        backendConfig_.clear();
    }
}

bool PrintServer::Lp(const QString& tool, const QStringList& args, QByteArray* out,
                     QString* error) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every CUPS tool run here talks to the private server through its socket. PRINTER and LPDEST
    // are dropped so the environment cannot choose a destination.
    env.insert(QStringLiteral("CUPS_SERVER"), Socket());
    env.remove(QStringLiteral("PRINTER"));
    env.remove(QStringLiteral("LPDEST"));
    QByteArray err;
    const bool ok = RunTool(FindTool(tool), args, out, &err, 10000, env);
    if (!ok && error)
        *error = tool + QLatin1Char(' ') + args.join(QLatin1Char(' ')) +
                 QStringLiteral(" failed: ") + QString::fromLocal8Bit(err);
    return ok;
}

bool PrintServer::SetUpPdfQueue(bool asDefault, QString* error)
{
    // Deleting the queue also drops it as the default destination.
    Lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
    // The job goes PDF -> PostScript -> PDF on its way through cups-pdf;
    // rendered by pdftocairo, the fonts keep what pdftotext needs to read
    // the text back (with the other renderers it comes out as symbols).
    if (!Lp(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
             QStringLiteral("cups-pdf:/") + instance_, QStringLiteral("-P"), kCupsPdfPpd,
             QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
            nullptr, error))
        return false;
    // The queue becomes the server's default only when asDefault is set.
    return !asDefault ||
           Lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue}, nullptr, error);
}

int PrintServer::JobCount() const
{
    QByteArray out;
    // "-W all" counts completed jobs as well as pending ones, one line each. A failed lpstat
    // leaves the output empty and gives 0.
    Lp(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")},
       &out);
    return int(QString::fromLocal8Bit(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

QStringList PrintServer::Pdfs() const
{
    // Uses root_ without a check, so it is meant to be called only after Start.
    const QDir dir(root_->filePath(QStringLiteral("pdf")));
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        paths << dir.filePath(name);
    return paths;
}

QString PrintServer::WaitForPdf(int timeoutMs) const
{
    QString pdf;
    WaitFor(
        [&] {
            // The PDF counts as finished only when at least one file exists and lpstat lists no
            // unfinished jobs; a failed lpstat counts as not finished.
            const QStringList pdfs = Pdfs();
            if (pdfs.isEmpty())
                return false;
            // The file appears when the backend starts writing it; the job
            // leaves the list of unfinished jobs once the backend is done.
            QByteArray pending;
            if (!Lp(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &pending) ||
                !pending.trimmed().isEmpty())
                return false;
            // Returns the first PDF in the directory listing; an empty string means none finished
            // within timeoutMs.
            pdf = pdfs.first();
            return true;
        },
        timeoutMs);
    return pdf;
}

QString PrintServer::Logs() const
{
    if (!root_)
        return {};
    QString text;
    for (const char* name : {"cupsd.out", "error_log", "cups-pdf_log"}) {
        // Up to 3000 bytes from the end of each log, each under a "--- name" header; missing or
        // empty logs are skipped.
        const QByteArray tail = Tail(root_->filePath(QStringLiteral("log/") + QLatin1String(name)), 3000);
        if (!tail.isEmpty())
            text += QStringLiteral("--- %1\n%2\n").arg(QLatin1String(name), QString::fromLocal8Bit(tail));
    }
    return text;
}

QString PdfText(const QString& pdf)
{
    QByteArray out;
    // "-layout" keeps the columns of the page, and "-" sends the text to stdout. A failed run
    // gives an empty string.
    if (!RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                 &out))
        return {};
    return QString::fromUtf8(out);
}

// --- Steps --------------------------------------------------------------------

bool StartAndWaitForWorksheet(Program& program, const Desktop& desktop, const QString& dir,
                              const QString& locale, const QString& cupsServer,
                              QString* worksheet, QString* error)
{
    if (!program.Start(dir, locale, cupsServer, error))
        return false;
    *worksheet = desktop.WaitForWindow(kWorksheetTitle, 15000);
    if (worksheet->isEmpty()) {
        *error = QStringLiteral("no window titled \"%1\" appeared").arg(kWorksheetTitle);
        return false;
    }
    return true;
}

bool TypeIntoWorksheet(const Desktop& desktop, const QString& worksheet, const QString& keys,
                       QString* error)
{
    // The worksheet is focused first so the keys from KeysFor go into it.
    if (!desktop.Focus(worksheet) || !desktop.Keys(KeysFor(keys))) {
        *error = QStringLiteral("cannot type into the worksheet");
        return false;
    }
    return true;
}

bool Compute(const Desktop& desktop, const QString& worksheet, QString* results,
             QString* error, bool doubleClick)
{
    // The click lands at kCalcola relative to the worksheet window.
    if (!(doubleClick ? desktop.DoubleClick(worksheet, kCalcola) : desktop.Click(worksheet, kCalcola))) {
        *error = QStringLiteral("cannot click \"Calcola\"");
        return false;
    }
    *results = desktop.WaitForWindow(kResultsTitle);
    if (results->isEmpty()) {
        *error = QStringLiteral("no window titled \"%1\" after \"Calcola\"").arg(kResultsTitle);
        return false;
    }
    // Succeeds only once the results window is up and the worksheet is no longer visible.
    if (!desktop.WaitUntilHidden(kWorksheetTitle)) {
        *error = QStringLiteral("the worksheet stays on the screen after \"Calcola\"");
        return false;
    }
    return true;
}

int MenuBarHeight(const Desktop& desktop, const QString& results)
{
    // The results window's height minus kResultsClientHeight is taken as the menu bar's height.
    return desktop.Geometry(results).height() - kResultsClientHeight;
}

bool ClickResults(const Desktop& desktop, const QString& results, QPoint at)
{
    return desktop.Click(results, ResultsPoint(desktop, results, at));
}

bool SaveResults(const Desktop& desktop, const QString& results, const QString& path,
                 QString* error)
{
    // Windows open before the click; any window missing from this list later belongs to the save
    // dialog.
    const QStringList before = desktop.AllVisibleWindows();
    if (!PressUntil(desktop, results, ResultsPoint(desktop, results, kSalvaOutput),
                    [&] { return desktop.IsVisible(kSaveDialogTitle); })) {
        *error = QStringLiteral("\"Salva l'Output\" opened no save dialog titled \"%1\"").arg(kSaveDialogTitle);
        return false;
    }
    const QString dialog = desktop.WaitForWindow(kSaveDialogTitle);
    // Alt+N reaches the file name field from wherever the dialog put the focus.
    if (!desktop.Focus(dialog) ||
        !desktop.Keys({QStringLiteral("alt+n"), QStringLiteral("ctrl+a")}) ||
        !desktop.Type(path) || !desktop.Keys({QStringLiteral("Return")})) {
        *error = QStringLiteral("cannot type into the save dialog");
        return false;
    }
    if (!desktop.WaitUntilHidden(kSaveDialogTitle)) {
        *error = QStringLiteral("the save dialog stays open after Enter");
        return false;
    }
    // The file name's completion list is a window of its own, which may
    // outlive the dialog by a moment (seconds on a busy machine); a click
    // while it is open only closes it.
    QStringList left;
    // Rebuilds `left` on every poll, so the error names the windows still open when the wait ends.
    const auto onlyBefore = [&] {
        left.clear();
        for (const QString& window : desktop.AllVisibleWindows())
            if (!before.contains(window))
                left << window;
        return left.isEmpty();
    };
    if (!WaitFor(onlyBefore, 15000)) {
        *error = QStringLiteral("a window of the save dialog stays open after it closed (%1)")
                     .arg(left.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

bool ChoosePrintItem(const Desktop& desktop, const QString& results, int item, QString* error)
{
    const QStringList before = desktop.AllVisibleWindows();
    if (!desktop.Focus(results) ||
        !desktop.Click(results, QPoint(kPrintMenuX, MenuBarHeight(desktop, results) / 2))) {
        *error = QStringLiteral("cannot click the menu bar");
        return false;
    }
    const QString menu = desktop.WaitForNewWindow(before);
    if (menu.isEmpty()) {
        *error = QStringLiteral("\"Opzioni di stampa...\" opened no menu");
        return false;
    }
    QStringList keys;
    // `item` Down presses and then Return: item 2 gives Down, Down, Return.
    for (int i = 0; i < item; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    if (!desktop.Keys(keys)) {
        *error = QStringLiteral("cannot pick the menu item");
        return false;
    }
    return true;
}

bool AnswerExitWithYes(const Desktop& desktop, const QString& window, QPoint button, QString* error)
{
    if (!PressUntil(desktop, window, button, [&] { return desktop.IsVisible(kConfirmTitle); })) {
        *error = QStringLiteral("\"Esci\" asked nothing (no \"Confirm\" box)");
        return false;
    }
    const QString confirm = desktop.WaitForWindow(kConfirmTitle);
    // Return answers the focused confirmation box.
    if (!desktop.Focus(confirm) || !desktop.Keys({QStringLiteral("Return")})) {
        *error = QStringLiteral("cannot answer the exit question");
        return false;
    }
    return true;
}

QPoint ResultsPoint(const Desktop& desktop, const QString& results, QPoint at)
{
    // Moves a point given relative to the client area down by the menu bar: with a bar 25 pixels
    // high, (x, y) becomes (x, y + 25).
    return at + QPoint(0, MenuBarHeight(desktop, results));
}

bool ExitThroughConfirm(const Desktop& desktop, Program& program, const QString& window,
                        QPoint button, QString* error)
{
    if (!AnswerExitWithYes(desktop, window, button, error))
        return false;
    // Allows 10 s for the process to end after Yes.
    if (!program.WaitForExit(10000)) {
        *error = QStringLiteral("the program still runs after \"Esci\" answered Yes");
        return false;
    }
    return true;
}

} // namespace e2e
