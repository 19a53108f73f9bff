// Faults injected into the program's own load and save paths, on real files
// and real file systems: the worksheet's start (LoadPreviousData), its
// "Calcola" (SaveCurrentData) and the results window's "Salva l'Output".
//
// Each case runs the program in a process of its own: this executable,
// copied into a scratch folder (the data file lies beside the executable)
// and started with --probe. The probe starts the windows as the program
// does, with the recording double in place of the dialogs, clicks what the
// case says and prints what it saw. A forked child prepares the fault first:
// a full tmpfs in a private mount namespace, files and folders owned by the
// unprivileged user 'nobody' (the probe then runs as 'nobody'), or ptrace on
// the probe, which changes the file at the very open that follows the
// program's existence test. After the probe ends, the child reads the files
// back, still inside the namespace, and reports.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/data_folder.h"
#include "rules/data_file.h"
#include "rules/program_strings.h"
#include "app/program_windows.h"
#include "platform_qt/qt_application.h"
#include "results/results_window.h"
#include "support/isolated_child.h"
#include "support/recording_ui.h"
#include "worksheet/worksheet_window.h"

#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace {

const char* const TypedEntries[8] = {"100", "15", "100", "15", "0.6", "20", "85", "110"};
const QByteArray PreviousData("90 10 95 12 0.5 30 70 120 ");
const QByteArray NewData("100 15 100 15 0.6 20 85 110 ");
const QByteArray PreviousResults("Risultati di ieri\r\n");

// ---------------------------------------------------------------------------
// The probe: the program itself, driven from inside.

void Print(const std::string& key, const std::string& value)
{
    const std::string line = key + "=" + value + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string Hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

// A file's bytes for comparison: in hex, or a size and hash when large.
std::string StateOf(const std::string& bytes)
{
    if (bytes.size() <= 65536)
        return Hex(bytes);
    return "size " + std::to_string(bytes.size()) + " hash " + std::to_string(std::hash<std::string>{}(bytes));
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? "|" : "") + texts[i];
    return out;
}

void PrintState(const std::string& phase, RecordingUi& ui)
{
    Print(phase + ".errors", Joined(ui.ErrorBoxes()));
    Print(phase + ".messages", std::to_string(ui.Messages().size()));
    std::vector<std::string> entries;
    for (QLineEdit* entry : frmTemplate->Entries())
        entries.push_back(entry->text().toStdString());
    Print(phase + ".entries", Joined(entries));
    Print(phase + ".worksheet", frmTemplate->isVisible() ? "shown" : "hidden");
    Print(phase + ".results", frmTemplateResults->isVisible() ? "shown" : "hidden");
    Print(phase + ".report", Hex(frmTemplateResults->memoResults->toPlainText().toStdString()));
    ui.Clear();
}

// What happens to the chosen file between the dialog's confirmation and the
// save: another program deletes it, or puts something else in its place.
void Interfere(const std::string& how, const std::string& path)
{
    if (how == "delete") {
        unlink(path.c_str());
    } else if (how == "directory") {
        unlink(path.c_str());
        mkdir(path.c_str(), 0755);
    } else if (how == "read-only file") {
        unlink(path.c_str());
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd >= 0) {
            (void)!write(fd, "altro\r\n", 7);
            close(fd);
        }
    }
}

// argv: exe --probe <load|compute|orphan|save> [results path] [interference]
int RunProbe(int argc, char** argv)
{
    const std::string action = argv[2];
    const std::string resultsPath = argc > 3 ? argv[3] : "";
    const std::string interference = argc > 4 ? argv[4] : "";
    int appArgc = 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtplatform::Application app(appArgc, argv);
    RecordingUi ui(QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.');
    rules::SetProgramStrings();
    CreateProgramWindows([] { return platform::RunningProgramDataFilePath(rules::DataFileName); });
    frmTemplate->show();
    QCoreApplication::processEvents();
    PrintState("start", ui);

    if (action != "load") {
        for (std::size_t i = 0; i < 8; ++i)
            frmTemplate->Entries()[i]->setText(QString::fromLatin1(TypedEntries[i]));
        if (action == "orphan") {
            // The folder the program was started from disappears (a drive
            // removed, a folder deleted) while it runs.
            const QString self = QCoreApplication::applicationFilePath();
            unlink(self.toLocal8Bit().constData());
            rmdir(QFileInfo(self).absolutePath().toLocal8Bit().constData());
        }
        QTest::mouseClick(frmTemplate->cmdCompute, Qt::LeftButton);
        QCoreApplication::processEvents();
        PrintState("compute", ui);
    }
    if (action == "save") {
        frmTemplateResults->execSaveDialog = [&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(resultsPath));
            Interfere(interference, resultsPath);
            return true;
        };
        frmTemplateResults->cmdSaveOutput->click();
        QCoreApplication::processEvents();
        PrintState("save", ui);
    }

    // The program goes on: its event loop still runs.
    QTimer::singleShot(0, &app, [] { Print("running", "yes"); });
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); }); // as "Esci" ends it
    app.exec();
    DestroyProgramWindows();
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------
// The cases' set-up, in forked children.

#ifdef __linux__

using testsupport::NobodyId;

enum class Place { AppFolder, ResultsFolder };

struct Fault {
    bool fullDisk = false;      // the folder is a tmpfs filled to the last page
    bool asNobody = false;      // folder and file belong to 'nobody', who runs the probe
    int folderMode = 0755;
    int fileMode = -1;          // the previous file's mode; -1: no previous file
    QByteArray previous;        // its bytes
    bool fileIsDirectory = false;
    QByteArray fileBytes;       // for the load cases: the data file as given
    QString traced;             // "delete" or "directory" at the probe's open of the file
};

std::string Std(const QString& s) { return s.toLocal8Bit().toStdString(); }

bool WriteWhole(const std::string& path, const std::string& bytes, int mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!testsupport::WriteAll(fd, bytes)) {
        close(fd);
        return false;
    }
    return fchmod(fd, static_cast<mode_t>(mode)) == 0 && close(fd) == 0;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::string bytes;
    const bool whole = testsupport::ReadAll(in, bytes);
    close(in);
    return whole && WriteWhole(to, bytes, 0755);
}

// "-" for no file, "dir" for a directory, else the bytes as StateOf gives them.
std::string FileState(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "-";
    if (S_ISDIR(st.st_mode)) {
        DIR* d = opendir(path.c_str());
        int count = 0;
        while (d && readdir(d))
            ++count;
        if (d)
            closedir(d);
        return count <= 2 ? "dir" : "dir with entries";
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "unreadable";
    std::string bytes;
    testsupport::ReadAll(fd, bytes);
    close(fd);
    return StateOf(bytes);
}

// Other names in a folder besides those listed: a temporary file left behind.
std::string Strays(const std::string& folder, const std::vector<std::string>& known)
{
    std::string strays;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || std::find(known.begin(), known.end(), name) != known.end())
                continue;
            strays += name + " ";
        }
        closedir(d);
    }
    return strays;
}

// Fills the file system that holds folder until a write fails for space.
bool FillUp(const std::string& folder)
{
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string page(4096, 'x');
    int err = 0;
    for (int i = 0; i < (1 << 20) && err == 0; ++i)
        if (write(fd, page.data(), page.size()) < 0)
            err = errno;
    // Single bytes too, for a last part-page.
    for (int i = 0; i < 8192 && err == ENOSPC; ++i)
        if (write(fd, "x", 1) < 0 && errno != ENOSPC)
            break;
    close(fd);
    return err == ENOSPC;
}

// target is a path, or "prefix:" and the start of one.
bool Matches(const std::string& path, const std::string& target)
{
    const std::string prefix = "prefix:";
    if (target.rfind(prefix, 0) == 0)
        return path.rfind(target.substr(prefix.size()), 0) == 0;
    return path == target;
}

#if defined(__x86_64__)
std::string ReadTraceeString(pid_t pid, unsigned long address)
{
    std::string s;
    for (int i = 0; i < 512; ++i) {
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, pid, address + i * sizeof(long), nullptr);
        if (errno != 0)
            break;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t k = 0; k < sizeof(long); ++k) {
            if (bytes[k] == '\0')
                return s;
            s += bytes[k];
        }
    }
    return s;
}
#endif

// Follows the probe's system calls from its exec on. At the entry of its
// first open of `target`, does `change`, then lets the probe go on, so the
// open meets the changed file. False when the probe never opened it.
bool ChangeAtOpen(pid_t pid, const std::string& target, const std::function<void()>& change, int& status)
{
#if defined(__x86_64__)
    if (waitpid(pid, &status, 0) < 0 || !WIFSTOPPED(status))
        return false;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool entering = true;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0)
            return false;
        if (waitpid(pid, &status, 0) < 0 || !WIFSTOPPED(status))
            return false;
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        if (entering) {
            user_regs_struct regs {};
            ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            const unsigned long long call = regs.orig_rax;
            const unsigned long long address = call == SYS_openat ? regs.rsi : call == SYS_open ? regs.rdi : 0;
            if (address != 0 && Matches(ReadTraceeString(pid, address), target)) {
                change();
                ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
                return true;
            }
        }
        entering = !entering;
    }
#else
    (void)pid, (void)target, (void)change, (void)status;
    return false;
#endif
}

struct Report {
    bool finished = false;
    QString skipReason;
    QMap<QString, QString> values;
};

// Runs body in a forked child and collects its "key=value" lines.
Report RunInChild(const std::function<std::string()>& body)
{
    const testsupport::ChildOutput child = testsupport::RunInChild([&]() -> std::string {
        try {
            return body();
        } catch (const std::exception& e) {
            return std::string("failure=") + e.what() + "\n";
        }
    });
    Report report;
    report.finished = child.finished;
    for (const QByteArray& line : QByteArray::fromStdString(child.text).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            report.values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    report.skipReason = report.values.value("skip");
    return report;
}

// In the child: starts the probe copy with args, as 'nobody' when asked,
// under ptrace when `change` is set; returns its output and exit status.
std::string RunProbeProcess(const std::string& exe, const std::vector<std::string>& args, bool asNobody,
                            const std::string& tracedPath, const std::function<void()>& change)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "failure=pipe\n";
    const pid_t pid = fork();
    if (pid < 0)
        return "failure=fork\n";
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::string why;
        if (asNobody && !testsupport::DropToNobody(why)) {
            std::printf("skip=%s\n", why.c_str());
            std::fflush(stdout);  // _exit does not flush
            _exit(0);
        }
        if (change && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            std::printf("skip=ptrace not permitted: %s\n", std::strerror(errno));
            std::fflush(stdout);  // _exit does not flush
            _exit(0);
        }
        if (chdir(exe.substr(0, exe.rfind('/')).c_str()) != 0)
            _exit(126);
        alarm(120); // a probe stuck in a modal loop ends here
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        std::printf("failure=exec: %s\n", std::strerror(errno));
        std::fflush(stdout);  // _exit does not flush
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    bool traceMissed = false;
    if (change) {
        traceMissed = !ChangeAtOpen(pid, tracedPath, change, status);
        if (traceMissed)
            kill(pid, SIGKILL);
    }
    std::string out;
    testsupport::ReadAll(fds[0], out);
    close(fds[0]);
    if (waitpid(pid, &status, 0) < 0 && !traceMissed)
        return out + "failure=wait\n";
    if (traceMissed)
        return out + "failure=the probe never opened " + tracedPath + "\n";
    const std::string exit = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                               : "signal " + std::to_string(WTERMSIG(status));
    return out + "exit=" + exit + "\n";
}

// Prepares `folder` with the fault (inside the child), as 'nobody's when
// asked. `file` is the name of the data or results file in it.
std::string PrepareFolder(const std::string& folder, const std::string& file, const Fault& fault,
                          const std::string& exeToCopy)
{
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return std::string("cannot create ") + folder;
    std::string why;
    if (fault.fullDisk) {
        struct stat exe {};
        const long long size = exeToCopy.empty() || stat(exeToCopy.c_str(), &exe) != 0 ? 0 : exe.st_size;
        if (!testsupport::MountPrivateTmpfs(folder, size + 256 * 1024, why))
            return "skip=" + why;
    }
    if (!exeToCopy.empty() && !CopyFile(exeToCopy, folder + "/probe"))
        return "failure=cannot copy the executable";
    const std::string path = folder + "/" + file;
    if (fault.fileIsDirectory && mkdir(path.c_str(), 0755) != 0)
        return "failure=cannot create the directory";
    if (fault.fileMode >= 0 && !WriteWhole(path, fault.previous.toStdString(), fault.fileMode))
        return "failure=cannot write the previous file";
    if (!fault.fileBytes.isNull() && !WriteWhole(path, fault.fileBytes.toStdString(), 0644))
        return "failure=cannot write the file";
    if (fault.fullDisk && !FillUp(folder))
        return "failure=the file system did not fill up";
    if (fault.asNobody && geteuid() == 0) {
        if (chown(folder.c_str(), NobodyId, NobodyId) != 0
            || (fault.fileMode >= 0 && chown(path.c_str(), NobodyId, NobodyId) != 0))
            return "failure=cannot give the files to nobody";
    }
    if (chmod(folder.c_str(), static_cast<mode_t>(fault.folderMode)) != 0)
        return "failure=cannot set the folder's mode";
    return {};
}

#endif // __linux__

// The entry texts as the probe prints them, with the locale's separator.
QString HexOf(const QByteArray& bytes) { return QString::fromStdString(StateOf(bytes.toStdString())); }

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestFileFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void dataFileSave_data();
    void dataFileSave();
    void dataFileLoad_data();
    void dataFileLoad();
    void resultsSave_data();
    void resultsSave();

private:
    Report Run(const QString& action, const Fault& fault, Place place, const QString& interference = {});
    void VerifyRunning(const Report& report);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileFaults::initTestCase()
{
#ifndef __linux__
    QSKIP("faults are injected with Linux file systems, namespaces and ptrace");
#endif
}

void TestFileFaults::cleanup()
{
    m_dir.reset();
}

// Runs one probe against a prepared fault. The data file lies in app/ beside
// the probe; the results file is results/out.txt.
Report TestFileFaults::Run(const QString& action, const Fault& fault, Place place, const QString& interference)
{
    Report report;
#ifdef __linux__
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid() || chmod(Std(m_dir->path()).c_str(), 0755) != 0)
        return report;
    const std::string root = Std(m_dir->path());
    const std::string app = root + "/app";
    const std::string results = root + "/results";
    const std::string self = Std(QCoreApplication::applicationFilePath());
    const std::string dataFile = app + "/nalf_it.txt";
    const std::string resultsFile = results + "/out.txt";

    report = RunInChild([&]() -> std::string {
        std::string problem;
        if (place == Place::AppFolder) {
            problem = PrepareFolder(app, "nalf_it.txt", fault, self);
        } else {
            problem = PrepareFolder(app, "nalf_it.txt", Fault{}, self);
            if (problem.empty() && action != "save-missing")
                problem = PrepareFolder(results, "out.txt", fault, {});
        }
        if (!problem.empty())
            return problem.rfind("skip=", 0) == 0 ? problem + "\n" : "failure=" + problem + "\n";
        if (!fault.asNobody && place == Place::ResultsFolder && geteuid() == 0)
            chmod(app.c_str(), 0755);
        if (fault.asNobody && place == Place::ResultsFolder && geteuid() == 0
            && chown(app.c_str(), NobodyId, NobodyId) != 0)
            return "failure=cannot give the program's folder to nobody\n";

        // The sanitizer build's leak suppressions, where 'nobody' can read them.
        if (const char* options = std::getenv("LSAN_OPTIONS")) {
            std::string text = options;
            const std::string key = "suppressions=";
            const std::size_t at = text.find(key);
            if (at != std::string::npos) {
                const std::size_t end = std::min(text.find(':', at), text.size());
                const std::string copy = root + "/lsan.supp";
                if (!CopyFile(text.substr(at + key.size(), end - at - key.size()), copy))
                    return "failure=cannot copy the leak suppressions\n";
                text.replace(at + key.size(), end - at - key.size(), copy);
                setenv("LSAN_OPTIONS", text.c_str(), 1);
            }
        }

        // The user's data folder, where the data file goes when the program's
        // folder is not the user's to write: a folder of the test's own.
        const std::string userData = root + "/user";
        if (mkdir(userData.c_str(), 0755) != 0
            || (fault.asNobody && geteuid() == 0 && chown(userData.c_str(), NobodyId, NobodyId) != 0))
            return "failure=cannot make the user's data folder\n";
        setenv("XDG_DATA_HOME", userData.c_str(), 1);

        std::vector<std::string> args{"--probe"};
        std::string tracedPath;
        std::function<void()> change;
        if (action == "save-missing") {
            args.push_back("save");
            args.push_back(root + "/missing/out.txt");
        } else {
            args.push_back(action.toStdString());
            if (action == "save") {
                args.push_back(resultsFile);
                args.push_back(interference.toStdString());
            }
        }
        if (!fault.traced.isEmpty()) {
            // The load opens the data file itself; the save first opens its
            // temporary file beside it, and the change comes just before.
            const bool load = action == "load";
            const std::string how = fault.traced.toStdString();
            change = [dataFile, how] {
                unlink(dataFile.c_str());
                if (how == "directory")
                    mkdir(dataFile.c_str(), 0755);
            };
            tracedPath = load ? dataFile : std::string();
            if (!load) {
                // The temporary's name carries the probe's process id: match
                // on the prefix by tracing the open of any "nalf_it.txt.tmp".
                tracedPath = "prefix:" + dataFile + ".tmp";
            }
        }
        std::string out = RunProbeProcess(app + "/probe", args, fault.asNobody, tracedPath, change);
        chmod(app.c_str(), 0755);
        chmod(results.c_str(), 0755);
        chmod(dataFile.c_str(), 0644);
        chmod(resultsFile.c_str(), 0644);
        out += "datafile=" + FileState(dataFile) + "\n";
        out += "userfile=" + FileState(root + "/user/NALF_it/nalf_it.txt") + "\n";
        out += "resultsfile=" + FileState(resultsFile) + "\n";
        out += "strays=" + Strays(app, {"probe", "nalf_it.txt", "filler"})
               + Strays(results, {"out.txt", "filler"}) + "\n";
        return out;
    });
#else
    Q_UNUSED(action);
    Q_UNUSED(fault);
    Q_UNUSED(place);
    Q_UNUSED(interference);
#endif
    return report;
}

void TestFileFaults::VerifyRunning(const Report& report)
{
    QVERIFY(report.finished);
    QCOMPARE(report.values.value("failure"), QString());
    QCOMPARE(report.values.value("exit"), QStringLiteral("0"));
    QCOMPARE(report.values.value("running"), QStringLiteral("yes"));
    QCOMPARE(report.values.value("strays"), QString()); // no temporary file left behind
}

void TestFileFaults::dataFileSave_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("fileAfter"); // "previous", "new", "-" (none), "dir"
    // The file in the user's data folder: "new" or "-" (none).
    QTest::addColumn<QString>("userFileAfter");

    Fault f;
    QTest::newRow("writable folder") << "compute" << f << "" << "new" << "-";
    f.fileMode = 0644;
    f.previous = PreviousData;
    QTest::newRow("writable file replaced") << "compute" << f << "" << "new" << "-";

    Fault full = f;
    full.fullDisk = true;
    QTest::newRow("full disk, previous file") << "compute" << full << "Disk full." << "previous" << "-";
    full.fileMode = -1;
    QTest::newRow("full disk, no file") << "compute" << full << "Disk full." << "-" << "-";

    // Where the program's folder is not the user's to write (any more), the
    // figures go to the user's data folder.
    QTest::newRow("folder removed while running") << "orphan" << Fault{} << "" << "-" << "new";

    Fault ro = f;
    ro.asNobody = true;
    ro.fileMode = 0444;
    QTest::newRow("read-only file") << "compute" << ro << "" << "previous" << "new";
    // An administrator's set-up: the program's folder read-only, its data
    // file writable. The file is written in place.
    ro.fileMode = 0644;
    ro.folderMode = 0555;
    QTest::newRow("read-only folder, writable file") << "compute" << ro << "" << "new" << "-";
    ro.fileMode = -1;
    QTest::newRow("read-only folder, no file") << "compute" << ro << "" << "-" << "new";

    Fault raced = f;
    raced.traced = "delete";
    QTest::newRow("deleted between the test and the open") << "compute" << raced << "" << "new" << "-";
    raced.traced = "directory";
    QTest::newRow("directory put in its place before the open")
        << "compute" << raced << "File access denied." << "dir" << "-";
}

void TestFileFaults::dataFileSave()
{
    QFETCH(QString, action);
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    QFETCH(QString, fileAfter);
    QFETCH(QString, userFileAfter);

    const Report report = Run(action, fault, Place::AppFolder);
    if (!report.skipReason.isEmpty())
        QSKIP(qPrintable(report.skipReason));
    VerifyRunning(report);
    QCOMPARE(report.values.value("start.errors"), QString());
    QCOMPARE(report.values.value("compute.errors"), error);
    QCOMPARE(report.values.value("compute.messages"), QStringLiteral("0"));
    const QString typed = QStringLiteral("100|15|100|15|0.6|20|85|110");
    QCOMPARE(report.values.value("compute.entries"), typed); // the control figures stay
    if (error.isEmpty()) {
        QCOMPARE(report.values.value("compute.results"), QStringLiteral("shown"));
        QVERIFY(!report.values.value("compute.report").isEmpty());
    } else {
        // Nothing is computed, the worksheet stays.
        QCOMPARE(report.values.value("compute.worksheet"), QStringLiteral("shown"));
        QCOMPARE(report.values.value("compute.results"), QStringLiteral("hidden"));
        QCOMPARE(report.values.value("compute.report"), QString());
    }
    const QString expected = fileAfter == "previous" ? HexOf(PreviousData)
                             : fileAfter == "new"    ? HexOf(NewData)
                                                     : fileAfter;
    QCOMPARE(report.values.value("datafile"), expected);
    QCOMPARE(report.values.value("userfile"), userFileAfter == "new" ? HexOf(NewData) : userFileAfter);
}

void TestFileFaults::dataFileLoad_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("entries"); // with '.'; the probe shows the locale's separator

    const QString empty = QStringLiteral("|||||||");
    Fault f;
    f.fileBytes = PreviousData;
    QTest::newRow("data file") << f << "" << "90|10|95|12|0.5|30||";

    Fault dir;
    dir.fileIsDirectory = true;
    QTest::newRow("a directory in its place") << dir << "" << empty;

    Fault big;
    big.fileBytes = QByteArray(8 << 20, '7');
    QTest::newRow("8 MiB of digits") << big << "" << "7.77778E63|7.77778E63|7.77778E63|7.77778E63|7.77778E63|7.77778E63||";

    Fault nul;
    static const char nulBetween[] = "90\0" "10\0\0" "95\0" "12 0.5\0" "30\0";
    nul.fileBytes = QByteArray(nulBetween, sizeof nulBetween - 1);
    QTest::newRow("NUL bytes between the numbers") << nul << "" << "90|10|95|12|0.5|30||";
    static const char nulInside[] = "90 1\0" "0 95";
    nul.fileBytes = QByteArray(nulInside, sizeof nulInside - 1);
    QTest::newRow("NUL byte inside a number") << nul << "" << "90|1|0|95|0|0||";

    Fault long65;
    long65.fileBytes = "1" + QByteArray(63, '0') + "5 2 3";
    QTest::newRow("65-character number") << long65 << "" << "1E63|5|2|3|0|0||";
    long65.fileBytes = QByteArray(64, '1') + "x 2";
    QTest::newRow("65th character makes a bad number") << long65 << "Invalid numeric input." << "1.11111E63|||||||";

    Fault unreadable;
    unreadable.asNobody = true;
    unreadable.fileMode = 0200;
    unreadable.previous = PreviousData;
    QTest::newRow("unreadable: exists, cannot be opened") << unreadable << "File access denied." << empty;

    Fault raced = f;
    raced.traced = "delete";
    QTest::newRow("deleted between the test and the open") << raced << "File not found." << empty;
    raced.traced = "directory";
    QTest::newRow("directory put in its place before the open")
        << raced << "File access denied." << empty;
}

void TestFileFaults::dataFileLoad()
{
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    QFETCH(QString, entries);

    const Report report = Run(QStringLiteral("load"), fault, Place::AppFolder);
    if (!report.skipReason.isEmpty())
        QSKIP(qPrintable(report.skipReason));
    VerifyRunning(report);
    QCOMPARE(report.values.value("start.errors"), error);
    QCOMPARE(report.values.value("start.messages"), QStringLiteral("0"));
    // Restored texts use the point under every locale.
    QCOMPARE(report.values.value("start.entries"), entries);
    QCOMPARE(report.values.value("start.worksheet"), QStringLiteral("shown"));
    // Loading never changes the file.
    if (fault.fileIsDirectory || fault.traced == "directory")
        QCOMPARE(report.values.value("datafile"), QStringLiteral("dir"));
    else if (fault.traced == "delete")
        QCOMPARE(report.values.value("datafile"), QStringLiteral("-"));
    else if (fault.fileMode >= 0)
        QCOMPARE(report.values.value("datafile"), HexOf(fault.previous));
    else
        QCOMPARE(report.values.value("datafile"), HexOf(fault.fileBytes));
}

void TestFileFaults::resultsSave_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("interference");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("fileAfter"); // "previous", "report", "-", "dir", "other"

    Fault f;
    f.fileMode = 0644;
    f.previous = PreviousResults;
    QTest::newRow("file replaced") << "save" << f << "" << "" << "report";

    Fault full = f;
    full.fullDisk = true;
    QTest::newRow("full disk, previous file") << "save" << full << "" << "Disk full." << "previous";
    full.fileMode = -1;
    QTest::newRow("full disk, new file") << "save" << full << "" << "Disk full." << "-";

    QTest::newRow("missing folder") << "save-missing" << Fault{} << "" << "Invalid filename." << "-";

    Fault ro = f;
    ro.asNobody = true;
    ro.fileMode = 0444;
    QTest::newRow("read-only file") << "save" << ro << "" << "File access denied." << "previous";
    ro.fileMode = 0644;
    ro.folderMode = 0555;
    QTest::newRow("read-only folder, writable file written in place") << "save" << ro << "" << "" << "report";
    ro.fileMode = -1;
    QTest::newRow("read-only folder, new file") << "save" << ro << "" << "File access denied." << "-";

    // Between the dialog's "replace it?" and the save.
    QTest::newRow("deleted after the confirmation") << "save" << f << "delete" << "" << "report";
    QTest::newRow("directory in its place after the confirmation")
        << "save" << f << "directory" << "File access denied." << "dir";
    Fault nobody = f;
    nobody.asNobody = true;
    QTest::newRow("read-only file in its place after the confirmation")
        << "save" << nobody << "read-only file" << "File access denied." << "other";
}

void TestFileFaults::resultsSave()
{
    QFETCH(QString, action);
    QFETCH(Fault, fault);
    QFETCH(QString, interference);
    QFETCH(QString, error);
    QFETCH(QString, fileAfter);

    const Report report = Run(action, fault, Place::ResultsFolder, interference);
    if (!report.skipReason.isEmpty())
        QSKIP(qPrintable(report.skipReason));
    VerifyRunning(report);
    QCOMPARE(report.values.value("compute.errors"), QString());
    const QString shown = report.values.value("compute.report");
    QVERIFY(!shown.isEmpty());

    QCOMPARE(report.values.value("save.errors"), error);
    // The window, and the user's results in it, stay as they were.
    QCOMPARE(report.values.value("save.results"), QStringLiteral("shown"));
    QCOMPARE(report.values.value("save.report"), shown);

    QByteArray saved = QByteArray::fromHex(shown.toLatin1());
    saved.replace("\n", "\r\n");
    saved = QString::fromUtf8(saved).toLatin1(); // the report's accents are in Latin-1's range
    const QString expected = fileAfter == "previous" ? HexOf(PreviousResults)
                             : fileAfter == "report" ? HexOf(saved)
                             : fileAfter == "other"  ? HexOf("altro\r\n")
                                                     : fileAfter;
    QCOMPARE(report.values.value("resultsfile"), expected);
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--probe") == 0)
        return RunProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestFileFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_faults.moc"
