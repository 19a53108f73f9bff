// File operations against real files: reading, and saving, which replaces a
// plain file atomically and writes links, devices, FIFOs and files in
// protected folders in place; its failures on a missing directory, a full
// disk and protected files.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/file_system.h"
#include "platform/io_error.h"
#include "support/isolated_child.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#endif

namespace {

// PreviousBytes and NewBytes differ from their first byte, so any read tells old content from new;
// NewBytes is 26 bytes long and PreviousBytes 28.
const QByteArray PreviousBytes("100 15 100 15 0.6 20 85 110 ");
const QByteArray NewBytes("90 10 95 12 0.5 30 70 120 ");

// 0, or the number of the failure: the program's code, or the system error's
// number, which is never one of the codes.
int CodeOf(const std::function<void()>& operation)
{
    // Only platform::IoError is caught, so any other exception leaves CodeOf and reaches the test
    // framework.
    try {
        operation();
        return 0;
    } catch (const platform::IoError& error) {
        const platform::IoFailure& failure = error.Failure();
        // System failures report their system number, others the program's code cast to int, so
        // one int column in the data tables can hold either kind.
        return failure.IsSystem() ? failure.SystemNumber() : static_cast<int>(failure.Code());
    }
}

std::string Std(const QByteArray& bytes)
{
    // Passing the size keeps bytes after an embedded zero; AllByteValues starts with a zero byte
    // and would otherwise come out empty.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string Std(const QString& path)
{
    return Std(path.toUtf8());
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The && chain yields false on a failed open, a short write or a failed flush; the QFile
    // closes the file when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A failed read gives a fixed marker rather than an empty array, so an expected empty content
    // cannot match a file that was never readable.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList Entries(const QString& dir)
{
    // Hidden and System entries are included so that a leftover dot-named temporary, a FIFO, a
    // device node or a dangling link still shows up; sorting by name lets tests compare against
    // alphabetical lists.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

QByteArray AllByteValues()
{
    QByteArray bytes;
    // Values 0 to 255 in order, each cast to char, so the result is exactly 256 bytes.
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

#ifdef __linux__

// What a forked child found: either why it could not run the case, or its lines.
struct ChildReport {
    // True only when the child ran to its end; callers check it before trusting skipReason or
    // lines.
    bool finished = false;
    // Empty unless the child's first line was "SKIP"; it then holds the child's second line.
    QString skipReason;
    QStringList lines;
};

// Runs body in a forked child, so that dropping privileges or entering a
// mount namespace ends with it. body returns {"SKIP", reason} or its result
// lines (without line breaks).
ChildReport RunInChild(const std::function<std::vector<std::string>()>& body)
{
    // The lambda captures body by reference and runs in the forked child; only its returned text
    // comes back, as child.text.
    const testsupport::ChildOutput child = testsupport::RunInChild([&] {
        std::vector<std::string> lines;
        try {
            lines = body();
        } catch (const std::exception& e) {
            // A std::exception becomes two report lines instead of escaping the child, so the
            // parent sees why the case failed.
            lines = {"unexpected exception", e.what()};
        }
        std::string out;
        for (const std::string& line : lines)
            out += line + '\n';
        return out;
    });
    ChildReport report;
    report.finished = child.finished;
    // Splitting "0\n" gives ["0", ""]; the trailing empty element is dropped next, leaving ["0"].
    QStringList lines = QString::fromStdString(child.text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // value(0) gives an empty string when there are no lines, so empty output is neither a skip
    // nor a crash on index.
    if (lines.value(0) == "SKIP")
        report.skipReason = lines.value(1);
    else
        report.lines = lines;
    return report;
}

std::string Hex(const std::string& bytes)
{
    // Hex text keeps every byte value, including newlines, on one report line.
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

// The symbolic links in dir, each with its text.
QMap<QString, QString> LinksIn(const QString& dir)
{
    QMap<QString, QString> links;
    for (const QString& name : Entries(dir)) {
        // readlink does not add a terminating zero, so n is used as the length below.
        char text[4096];
        const ssize_t n = readlink(Std(dir + '/' + name).c_str(), text, sizeof text);
        // readlink fails on anything that is not a symbolic link, so only links enter the map.
        if (n >= 0)
            links.insert(name, QString::fromUtf8(text, static_cast<int>(n)));
    }
    return links;
}

// The names in dir that share one file with another name, grouped by file.
QList<QStringList> SharedFilesIn(const QString& dir)
{
    // Keyed by inode, so names for the same file land in one list, in the order Entries gives.
    QMap<ino_t, QStringList> names;
    for (const QString& name : Entries(dir)) {
        struct stat st {};
        // lstat does not follow links, so a symbolic link never joins the group of its target;
        // only regular files are grouped.
        if (lstat(Std(dir + '/' + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names[st.st_ino].append(name);
    }
    QList<QStringList> shared;
    for (const QStringList& group : names)
        if (group.size() > 1)
            shared.append(group);
    return shared;
}

#endif

} // namespace

// Each test function, and each data row, gets a fresh temporary directory from init and loses it
// in cleanup.
class TestFileSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void executablePath();
    void fileExists_data();
    void fileExists();
    void deleteFileIfExists_data();
    void deleteFileIfExists();
    void readFileBytes_data();
    void readFileBytes();
    void readFileBytesFailure_data();
    void readFileBytesFailure();
    void replace_data();
    void replace();
    void replaceKeepsMode_data();
    void replaceKeepsMode();
    void replaceFailure_data();
    void replaceFailure();
    void replaceOnFullDisk_data();
    void replaceOnFullDisk();
    void protectedFiles_data();
    void protectedFiles();
    void saveThroughLinks_data();
    void saveThroughLinks();
    void keepsOwner_data();
    void keepsOwner();
    void specialFiles_data();
    void specialFiles();
    void linkNamingNoFile();

private:
    // Builds a path inside the current row's temporary directory.
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // Owned here and reset per row, so no file made by one row is seen by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileSystem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Without a valid directory every Path call would point nowhere, so the row stops here.
    QVERIFY(m_dir->isValid());
}

void TestFileSystem::cleanup()
{
#ifdef __linux__
    // A failed case may leave a protected directory behind.
    chmod(Std(Path("box")).c_str(), 0755);
#endif
    // Destroying the QTemporaryDir removes the directory and all it contains; the chmod above runs
    // first so a 0555 box does not block that.
    m_dir.reset();
}

void TestFileSystem::executablePath()
{
    // Compares against Qt's own path of the running test binary.
    QCOMPARE(QString::fromStdString(platform::ExecutablePath()), QCoreApplication::applicationFilePath());
}

void TestFileSystem::fileExists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exists");

    // The rows show FileExists is true for any regular file, empty or not, and for a link to one,
    // and false for directories, missing names and dangling links.
    QTest::newRow("file") << "file" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("directory") << "directory" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("dangling link") << "dangling" << false;
}

void TestFileSystem::fileExists()
{
    QFETCH(QString, kind);
    QFETCH(bool, exists);

    // Every row uses one name; the "missing" row creates nothing there.
    const QString path = Path("nalf_it.txt");
    if (kind == "file")
        QVERIFY(WriteFile(path, PreviousBytes));
    else if (kind == "empty")
        QVERIFY(WriteFile(path, {}));
    else if (kind == "directory")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "link") {
        QVERIFY(WriteFile(Path("target"), PreviousBytes));
        // The link points at a written regular file, so the check follows the link to it.
        QVERIFY(QFile::link(Path("target"), path));
    } else if (kind == "dangling")
        QVERIFY(QFile::link(Path("target"), path));
    // For "dangling", "target" was never written, so the link leads nowhere.
    QCOMPARE(platform::FileExists(Std(path)), exists);
}

void TestFileSystem::deleteFileIfExists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("entriesAfter");

    QTest::newRow("file") << "file" << QStringList{};
    // A directory under the name is left alone and still listed afterwards.
    QTest::newRow("directory kept") << "directory" << QStringList{"nalf_it.txt"};
    // A missing file is expected to pass without throwing and to leave the directory empty.
    QTest::newRow("missing") << "missing" << QStringList{};
}

void TestFileSystem::deleteFileIfExists()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, entriesAfter);

    const QString path = Path("nalf_it.txt");
    if (kind == "file")
        QVERIFY(WriteFile(path, PreviousBytes));
    else if (kind == "directory")
        QVERIFY(QDir().mkdir(path));
    // For "missing" nothing was created before this call.
    platform::DeleteFileIfExists(Std(path));
    QCOMPARE(Entries(m_dir->path()), entriesAfter);
}

void TestFileSystem::readFileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("data file") << PreviousBytes;
    QTest::newRow("every byte value") << AllByteValues();
    // 256 values repeated 1000 times is 256,000 bytes.
    QTest::newRow("larger than one read") << AllByteValues().repeated(1000);
}

void TestFileSystem::readFileBytes()
{
    QFETCH(QByteArray, bytes);
    const QString path = Path("nalf_it.txt");
    QVERIFY(WriteFile(path, bytes));
    QCOMPARE(QByteArray::fromStdString(platform::ReadFileBytes(Std(path))), bytes);
}

void TestFileSystem::readFileBytesFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    // The expected codes are program codes or system numbers, as CodeOf returns them; a missing
    // file and a missing directory share one.
    QTest::newRow("missing file") << "nalf_it.txt" << 2;
    QTest::newRow("directory") << "dir" << 5;
    QTest::newRow("missing directory") << "missing/nalf_it.txt" << 2;
    QTest::newRow("file in place of a directory") << "file/nalf_it.txt" << 3;
}

void TestFileSystem::readFileBytesFailure()
{
    QFETCH(QString, name);
    QFETCH(int, code);

    // Both fixtures are made for every row, so the "dir" and "file/..." rows find what they need.
    QVERIFY(QDir().mkdir(Path("dir")));
    QVERIFY(WriteFile(Path("file"), PreviousBytes));
    QCOMPARE(CodeOf([&] { platform::ReadFileBytes(Std(Path(name))); }), code);
}

void TestFileSystem::replace_data()
{
    QTest::addColumn<bool>("hasPrevious");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("new file") << false << NewBytes;
    // A shorter new content over a longer file checks that the old tail is gone.
    QTest::newRow("over a longer file") << true << QByteArray("1 2 3 4 5 6 7 8 ");
    QTest::newRow("over a shorter file") << true << NewBytes + NewBytes;
    // Saving nothing must leave a zero-length file, not the previous bytes.
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("every byte value") << true << AllByteValues();
    // 256 bytes times 4000 is 1,024,000 bytes.
    QTest::newRow("large") << true << AllByteValues().repeated(4000);
}

void TestFileSystem::replace()
{
    QFETCH(bool, hasPrevious);
    QFETCH(QByteArray, bytes);

    const QString path = Path("nalf_it.txt");
    if (hasPrevious)
        QVERIFY(WriteFile(path, PreviousBytes));
    // The save is expected to succeed here; a thrown IoError fails the row.
    platform::SaveFileContents(Std(path), Std(bytes));
    QCOMPARE(ReadFile(path), bytes);
    QCOMPARE(Entries(m_dir->path()), QStringList{"nalf_it.txt"}); // no temporary left
}

void TestFileSystem::replaceKeepsMode_data()
{
    QTest::addColumn<int>("umaskValue");
    QTest::addColumn<int>("previousMode"); // -1: no previous file
    QTest::addColumn<int>("mode");

    // A new file gets 0666 minus the umask: 0666 & ~022 is 0644 and 0666 & ~077 is 0600.
    QTest::newRow("new file, umask 022") << 0022 << -1 << 0644;
    QTest::newRow("new file, umask 077") << 0077 << -1 << 0600;
    QTest::newRow("replaced 0640 file") << 0022 << 0640 << 0640;
    // A replaced file keeps its old mode even where the umask would remove bits: 0666 stays 0666
    // under 077.
    QTest::newRow("replaced 0666 file under umask 077") << 0077 << 0666 << 0666;
}

void TestFileSystem::replaceKeepsMode()
{
#ifndef __linux__
    QSKIP("POSIX file modes are checked on Linux only");
#else
    QFETCH(int, umaskValue);
    QFETCH(int, previousMode);
    QFETCH(int, mode);

    const std::string path = Std(Path("nalf_it.txt"));
    if (previousMode >= 0) {
        QVERIFY(WriteFile(Path("nalf_it.txt"), PreviousBytes));
        // chmod after writing makes the mode exact whatever umask the test runs under.
        QCOMPARE(chmod(path.c_str(), static_cast<mode_t>(previousMode)), 0);
    }
    // umask is process-wide; wrapping the save in CodeOf keeps an IoError from skipping the
    // restore on the next line.
    const mode_t saved = umask(static_cast<mode_t>(umaskValue));
    const int code = CodeOf([&] { platform::SaveFileContents(path, Std(NewBytes)); });
    umask(saved);
    QCOMPARE(code, 0);
    struct stat st {};
    QCOMPARE(stat(path.c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits and keeps permission, setuid, setgid and sticky
    // bits.
    QCOMPARE(static_cast<int>(st.st_mode & 07777), mode);
#endif
}

void TestFileSystem::replaceFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    // A missing parent and a regular file in place of a parent give the same code here.
    QTest::newRow("missing directory") << "missing/nalf_it.txt" << 3;
    QTest::newRow("file in place of a directory") << "file/nalf_it.txt" << 3;
    // A directory under the target name fails instead of being replaced.
    QTest::newRow("directory in place of the file") << "dir" << 5;
}

void TestFileSystem::replaceFailure()
{
    QFETCH(QString, name);
    QFETCH(int, code);

    QVERIFY(QDir().mkdir(Path("dir")));
    QVERIFY(WriteFile(Path("file"), PreviousBytes));
    QCOMPARE(CodeOf([&] { platform::SaveFileContents(Std(Path(name)), Std(NewBytes)); }), code);
    // After any failure the top level holds only the two fixtures: no temporary is left and
    // nothing is created.
    QCOMPARE(Entries(m_dir->path()), (QStringList{"dir", "file"}));
    // The failed save to "dir" creates nothing inside it.
    QCOMPARE(Entries(Path("dir")), QStringList{});
    // The unrelated file next to the failed target keeps its old content.
    QCOMPARE(ReadFile(Path("file")), PreviousBytes);
}

void TestFileSystem::replaceOnFullDisk_data()
{
    QTest::addColumn<QString>("previous"); // "file", "hard-linked file" or "none"
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("links");    // of the data file afterwards, "-" when missing

    // "1" means a single name on a file; "2" means the hard link survived because the save wrote
    // in place; "-" means stat found no file.
    QTest::newRow("previous file, replaced") << "file" << QStringList{"filler", "nalf_it.txt"} << "1";
    QTest::newRow("hard-linked file, written in place")
        << "hard-linked file" << QStringList{"filler", "nalf_it.txt", "other"} << "2";
    QTest::newRow("no previous file") << "none" << QStringList{"filler"} << "-";
}

void TestFileSystem::replaceOnFullDisk()
{
#ifndef __linux__
    QSKIP("needs a Linux mount namespace to mount a small file system");
#else
    QFETCH(QString, previous);
    QFETCH(QStringList, entries);
    QFETCH(QString, links);

    // The mount point is made outside the child so the parent can check it afterwards.
    const QString mountPoint = Path("disk");
    QVERIFY(QDir().mkdir(mountPoint));
    const std::string dir = Std(mountPoint);

    // In the child: mount a 16 KiB tmpfs, fill it to the last page, then
    // save the data file there, with more bytes than the whole file system
    // holds: even the page the old bytes free when written in place cannot
    // take them. The report is the error code, the data file's bytes (hex,
    // "-" when missing), the directory's entries and the data file's links.
    const ChildReport report = RunInChild([&]() -> std::vector<std::string> {
        std::string why;
        // Mounting needs privileges or a user namespace; without them the row is skipped, not
        // failed.
        if (!testsupport::MountPrivateTmpfs(dir, 16 * 1024, why))
            return {"SKIP", why};
        const std::string target = dir + "/nalf_it.txt";
        if (previous != "none" && !WriteFile(QString::fromStdString(target), PreviousBytes))
            return {"cannot write the previous file"};
        // The second name makes the previous file a hard-linked one for that row.
        if (previous == "hard-linked file" && link(target.c_str(), (dir + "/other").c_str()) != 0)
            return {"cannot link the previous file"};
        const int filler = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (filler < 0)
            return {"cannot create the filler"};
        const std::string page(4096, 'x');
        int fillError = 0;
        // At most 64 pages of 4096 bytes, 256 KiB, far more than 16 KiB, so the loop stops on the
        // first failed write.
        for (int i = 0; i < 64 && fillError == 0; ++i)
            if (write(filler, page.data(), page.size()) < 0)
                fillError = errno;
        close(filler);
        // Only ENOSPC counts as full; any other error or no error means the fixture is not as the
        // case needs.
        if (fillError != ENOSPC)
            return {"the file system did not fill up"};

        // 1000 copies of the 26-byte NewBytes make 26,000 bytes, more than the 16,384 the whole
        // tmpfs holds.
        const int code = CodeOf([&] { platform::SaveFileContents(target, Std(NewBytes.repeated(1000))); });
        std::string content = "-";
        std::string linkCount = "-";
        struct stat st {};
        // When stat fails the file is missing, and both report fields stay "-".
        if (stat(target.c_str(), &st) == 0) {
            content = Hex(platform::ReadFileBytes(target));
            linkCount = std::to_string(st.st_nlink);
        }
        // Four lines: the code, the hex content, the comma-joined entries and the link count, in
        // the order the parent reads them.
        return {std::to_string(code), content, Std(Entries(mountPoint).join(',')), linkCount};
    });

    // Nothing may stay mounted: the mount point lies on the temporary
    // directory's device again, and is empty.
    struct stat outer {}, inner {};
    QCOMPARE(stat(Std(m_dir->path()).c_str(), &outer), 0);
    QCOMPARE(stat(dir.c_str(), &inner), 0);
    // Equal device numbers show the mount point no longer holds the child's tmpfs.
    QCOMPARE(inner.st_dev, outer.st_dev);
    // An empty mount point also shows nothing written by the child is visible outside its
    // namespace.
    QCOMPARE(Entries(mountPoint), QStringList{});

    QVERIFY(report.finished);
    if (!report.skipReason.isEmpty())
        QSKIP(qPrintable(report.skipReason));
    // Every row expects the same failure code, whether or not a previous file existed.
    QCOMPARE(report.lines.value(0), QString("101"));
    // Where a previous file existed, its old bytes must survive the failed save unchanged.
    QCOMPARE(report.lines.value(1), previous != "none" ? QString::fromLatin1(PreviousBytes.toHex()) : QString("-"));
    QCOMPARE(report.lines.value(2), entries.join(','));
    QCOMPARE(report.lines.value(3), links);
#endif
}

void TestFileSystem::protectedFiles_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("directoryMode");
    QTest::addColumn<int>("fileMode"); // -1: no file
    QTest::addColumn<int>("code");

    // With a writable directory and file the save succeeds and returns 0.
    QTest::newRow("writable file replaced") << "replace" << 0755 << 0644 << 0;
    QTest::newRow("read-only file") << "replace" << 0755 << 0444 << 5;
    // The directory refuses new names but the file is writable, so the save is expected to succeed
    // by writing it in place.
    QTest::newRow("read-only directory, writable file written in place") << "replace" << 0555 << 0644 << 0;
    // With no file and a read-only directory there is nowhere to write, so the save fails.
    QTest::newRow("read-only directory, new file") << "replace" << 0555 << -1 << 5;
    // Mode 0200 allows writing but not reading, so only the read fails.
    QTest::newRow("unreadable file") << "read" << 0755 << 0200 << 5;
}

void TestFileSystem::protectedFiles()
{
#ifndef __linux__
    QSKIP("permission cases use POSIX modes and are run on Linux only");
#else
    QFETCH(QString, operation);
    QFETCH(int, directoryMode);
    QFETCH(int, fileMode);
    QFETCH(int, code);

    // The box and its file belong to the user who runs the case: 'nobody'
    // when the test runs as root. The temporary directory must let it pass.
    const QString box = Path("box");
    const QString file = box + "/nalf_it.txt";
    const bool asRoot = geteuid() == 0;
    QVERIFY(QDir().mkdir(box));
    // 0711 lets other users pass through the temporary directory to box without listing it.
    QCOMPARE(chmod(Std(m_dir->path()).c_str(), 0711), 0);
    if (fileMode >= 0) {
        QVERIFY(WriteFile(file, PreviousBytes));
        QCOMPARE(chmod(Std(file).c_str(), static_cast<mode_t>(fileMode)), 0);
        // As root the file goes to nobody, so the owner bits of fileMode are the ones the child
        // meets.
        if (asRoot)
            QCOMPARE(chown(Std(file).c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    }
    if (asRoot)
        QCOMPARE(chown(Std(box).c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    // The directory mode is set last, after the file is written, since 0555 would block creating
    // it.
    QCOMPARE(chmod(Std(box).c_str(), static_cast<mode_t>(directoryMode)), 0);

    const ChildReport report = RunInChild([&]() -> std::vector<std::string> {
        std::string why;
        if (!testsupport::DropToNobody(why))
            return {"SKIP", why};
        struct stat st {};
        // A failed stat here means the child cannot reach box at all, which would make the codes
        // meaningless.
        if (stat(Std(box).c_str(), &st) != 0)
            return {"SKIP", "the unprivileged user cannot reach the temporary directory"};
        const int result = CodeOf([&] {
            if (operation == "read")
                platform::ReadFileBytes(Std(file));
            else
                platform::SaveFileContents(Std(file), Std(NewBytes));
        });
        return {std::to_string(result)};
    });

    // Restoring 0755 before the checks lets the parent list and read box even if a check ends the
    // row.
    QCOMPARE(chmod(Std(box).c_str(), 0755), 0);
    QVERIFY(report.finished);
    if (!report.skipReason.isEmpty())
        QSKIP(qPrintable(report.skipReason));
    QCOMPARE(report.lines.value(0), QString::number(code));
    if (fileMode < 0) {
        QCOMPARE(Entries(box), QStringList{});
        return;
    }
    QCOMPARE(Entries(box), QStringList{"nalf_it.txt"});
    struct stat st {};
    QCOMPARE(stat(Std(file).c_str(), &st), 0);
    // Whether written in place or replaced, the file keeps the mode the row gave it.
    QCOMPARE(static_cast<int>(st.st_mode & 07777), fileMode);
    QCOMPARE(chmod(Std(file).c_str(), 0644), 0); // so a user other than root can compare it
    // Only a successful replace changes the content; failed saves and reads leave the previous
    // bytes.
    QCOMPARE(ReadFile(file), (operation == "replace" && code == 0) ? NewBytes : PreviousBytes);
#endif
}

void TestFileSystem::saveThroughLinks_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("saved"); // the file that holds the new bytes afterwards
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("replaced"); // an existing saved file is replaced, not written in place

    // The save follows the link and replaces its target; the link itself stays a link with the
    // same text.
    QTest::newRow("symbolic link")
        << "link" << 0 << "target" << QStringList{"nalf_it.txt", "target"} << true;
    // Relative texts resolve from the folder holding each link: nalf_it.txt leads to hop, which
    // leads to sub/target.
    QTest::newRow("chain of relative links")
        << "chain" << 0 << "sub/target" << QStringList{"hop", "nalf_it.txt", "sub"} << true;
    // The link names a missing target, which the save creates; replaced is not checked because
    // nothing existed before.
    QTest::newRow("dangling link creates its target")
        << "dangling" << 0 << "target" << QStringList{"nalf_it.txt", "target"} << true;
    // The target's folder is missing, so the save fails and nothing but the link remains.
    QTest::newRow("dangling link into a missing folder")
        << "dangling into missing" << 3 << "" << QStringList{"nalf_it.txt"} << true;
    // Both names stay on one inode, so the save writes in place and "other" sees the new bytes.
    QTest::newRow("hard link")
        << "hard link" << 0 << "nalf_it.txt" << QStringList{"nalf_it.txt", "other"} << false;
}

void TestFileSystem::saveThroughLinks()
{
#ifndef __linux__
    QSKIP("links are made with POSIX calls, on Linux only");
#else
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QFETCH(QString, saved);
    QFETCH(QStringList, entries);
    QFETCH(bool, replaced);

    const QString path = Path("nalf_it.txt");
    if (fixture == "link") {
        QVERIFY(WriteFile(Path("target"), PreviousBytes));
        // Here the link text is the absolute path of target.
        QCOMPARE(symlink(Std(Path("target")).c_str(), Std(path).c_str()), 0);
    } else if (fixture == "chain") {
        QVERIFY(QDir().mkdir(Path("sub")));
        QVERIFY(WriteFile(Path("sub/target"), PreviousBytes));
        // These link texts are relative, unlike the absolute one above.
        QCOMPARE(symlink("sub/target", Std(Path("hop")).c_str()), 0);
        QCOMPARE(symlink("hop", Std(path).c_str()), 0);
    } else if (fixture == "dangling") {
        QCOMPARE(symlink("target", Std(path).c_str()), 0);
    } else if (fixture == "dangling into missing") {
        QCOMPARE(symlink("missing/target", Std(path).c_str()), 0);
    } else if (fixture == "hard link") {
        QVERIFY(WriteFile(path, PreviousBytes));
        QCOMPARE(link(Std(path).c_str(), Std(Path("other")).c_str()), 0);
    }
    // Links and hard-link groups are recorded before the save so the checks below can compare
    // them.
    const QMap<QString, QString> links = LinksIn(m_dir->path());
    const QList<QStringList> shared = SharedFilesIn(m_dir->path());
    struct stat before {};
    // existed is false for a target that did not yet exist, so the inode check is skipped for it.
    const bool existed = !saved.isEmpty() && stat(Std(Path(saved)).c_str(), &before) == 0;

    QCOMPARE(CodeOf([&] { platform::SaveFileContents(Std(path), Std(NewBytes)); }), code);
    QCOMPARE(Entries(m_dir->path()), entries); // no temporary left, and no link replaced
    // Unchanged link texts show the save did not put a regular file in place of a link.
    QCOMPARE(LinksIn(m_dir->path()), links);
    // Unchanged groups show a hard-linked file kept all its names on one inode.
    QCOMPARE(SharedFilesIn(m_dir->path()), shared);
    if (!saved.isEmpty())
        QCOMPARE(ReadFile(Path(saved)), NewBytes);
    struct stat after {};
    if (existed && stat(Std(Path(saved)).c_str(), &after) == 0)
        QCOMPARE(after.st_ino != before.st_ino, replaced);
    if (saved.contains('/')) // no temporary left beside it either
        QCOMPARE(Entries(Path(saved.section('/', 0, 0))), QStringList{saved.section('/', 1)});
    // Every name of a shared file must show the new bytes.
    for (const QStringList& names : shared)
        for (const QString& name : names)
            QCOMPARE(ReadFile(Path(name)), NewBytes);
#endif
}

void TestFileSystem::keepsOwner_data()
{
    QTest::addColumn<bool>("asNobody"); // who saves: root, or the unprivileged 'nobody'
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("replaced"); // a new file takes the name; else it is written in place

    const int nobody = static_cast<int>(testsupport::NobodyId);
    // Root replaces the file, and the new file must end up with nobody's owner, group and mode.
    QTest::newRow("root saves another user's file") << false << nobody << nobody << 0640 << true;
    // Only the group differs from root here; it too must be kept.
    QTest::newRow("root saves a file of another group") << false << 0 << nobody << 0660 << true;
    // 'nobody' may not give a new file to root: the file is written in place.
    QTest::newRow("a user saves root's shared file") << true << 0 << 0 << 0666 << false;
}

void TestFileSystem::keepsOwner()
{
#ifndef __linux__
    QSKIP("owners are checked on Linux only");
#else
    QFETCH(bool, asNobody);
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(bool, replaced);

    // Only root can chown files to other users for the fixture.
    if (geteuid() != 0)
        QSKIP("giving files to other users needs root");
    // The box belongs to 'nobody', so that both root and 'nobody' may write it.
    const QString box = Path("box");
    const std::string file = Std(box + "/nalf_it.txt");
    QVERIFY(QDir().mkdir(box));
    // 0711 lets nobody reach box inside the temporary directory.
    QCOMPARE(chmod(Std(m_dir->path()).c_str(), 0711), 0);
    QCOMPARE(chown(Std(box).c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    QVERIFY(WriteFile(box + "/nalf_it.txt", PreviousBytes));
    // chmod follows chown so the file ends with exactly the row's mode.
    QCOMPARE(chown(file.c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(group)), 0);
    QCOMPARE(chmod(file.c_str(), static_cast<mode_t>(mode)), 0);
    struct stat before {};
    // The inode taken here tells below whether the save replaced the file.
    QCOMPARE(stat(file.c_str(), &before), 0);

    if (asNobody) {
        const ChildReport report = RunInChild([&]() -> std::vector<std::string> {
            std::string why;
            if (!testsupport::DropToNobody(why))
                return {"SKIP", why};
            // The child reports the code as one line; the parent expects "0".
            return {std::to_string(CodeOf([&] { platform::SaveFileContents(file, Std(NewBytes)); }))};
        });
        QVERIFY(report.finished);
        if (!report.skipReason.isEmpty())
            QSKIP(qPrintable(report.skipReason));
        QCOMPARE(report.lines.value(0), QString("0"));
    } else {
        // Root saves in this process; no child is needed.
        QCOMPARE(CodeOf([&] { platform::SaveFileContents(file, Std(NewBytes)); }), 0);
    }

    struct stat after {};
    QCOMPARE(stat(file.c_str(), &after), 0);
    QCOMPARE(static_cast<int>(after.st_uid), owner);
    QCOMPARE(static_cast<int>(after.st_gid), group);
    QCOMPARE(static_cast<int>(after.st_mode & 07777), mode);
    // The inode changed exactly when the row expects a replaced file.
    QCOMPARE(after.st_ino != before.st_ino, replaced);
    QCOMPARE(ReadFile(box + "/nalf_it.txt"), NewBytes);
    // No temporary file is left in box.
    QCOMPARE(Entries(box), QStringList{"nalf_it.txt"});
#endif
}

void TestFileSystem::specialFiles_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("code");

    // A reader is open before the save, so the save can write to it.
    QTest::newRow("FIFO with a reader") << "fifo" << 0;
    // ENXIO is what POSIX gives a non-blocking write-only open of a FIFO that has no reader.
    QTest::newRow("FIFO without a reader fails, does not hang") << "lonely fifo" << int(ENXIO);
    // Writing to the full device fails; the expected code matches the full-disk row of
    // replaceOnFullDisk.
    QTest::newRow("a copy of the full device") << "full" << 101;
    // The null device takes every byte, so the save succeeds.
    QTest::newRow("a copy of the null device") << "null" << 0;
}

void TestFileSystem::specialFiles()
{
#ifndef __linux__
    QSKIP("FIFOs and device nodes are made with POSIX calls, on Linux only");
#else
    QFETCH(QString, node);
    QFETCH(int, code);

    // Device nodes are made in the temporary directory, never in /dev.
    const std::string path = Std(Path("node"));
    // Both "fifo" and "lonely fifo" end with "fifo"; the second gets no reader below.
    if (node.endsWith("fifo")) {
        QCOMPARE(mkfifo(path.c_str(), 0644), 0);
    } else {
        // Character major 1 with minor 7 for "full" and 3 otherwise; on Linux these are the full
        // and null memory devices.
        const dev_t device = makedev(1, node == "full" ? 7 : 3);
        if (mknod(path.c_str(), S_IFCHR | 0666, device) != 0)
            QSKIP("making device nodes is not permitted here");
        // A node that was made may still refuse to open, in which case the row is skipped instead
        // of failed.
        const int probe = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0)
            QSKIP("device nodes in the temporary directory cannot be opened");
        close(probe);
    }
    struct stat before {};
    // lstat reports the node itself, so a regular file put in its place would show a different
    // mode.
    QCOMPARE(lstat(path.c_str(), &before), 0);

    int result = -1;
    if (node == "fifo") {
        // More than a pipe holds, so that the save must wait for the reader.
        const QByteArray bytes = AllByteValues().repeated(1024);
        // O_NONBLOCK lets this open return without a writer, and makes empty reads return at once
        // instead of waiting.
        const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        // Set by the saver thread when the save returns, successful or not.
        std::atomic<bool> done{false};
        std::thread saver([&] {
            // result is written by the thread and read only after join.
            result = CodeOf([&] { platform::SaveFileContents(path, Std(bytes)); });
            done = true;
        });
        QByteArray received;
        char buffer[65536];
        for (;;) {
            const bool finished = done; // taken first: an empty read after it means all has come
            // While the writer is open and nothing is waiting, read fails at once; after it
            // closes, read returns 0.
            const ssize_t n = read(reader, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<int>(n));
                continue;
            }
            if (finished)
                break;
            // A short sleep keeps the loop from spinning while the saver is writing.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // join makes result final before it is compared.
        saver.join();
        close(reader);
        // Comparing sizes first gives a clearer failure when bytes were lost.
        QCOMPARE(received.size(), bytes.size());
        QCOMPARE(received, bytes);
    } else {
        result = CodeOf([&] { platform::SaveFileContents(path, Std(NewBytes)); });
    }
    QCOMPARE(result, code);

    struct stat after {};
    QCOMPARE(lstat(path.c_str(), &after), 0);
    // Same mode, device number and inode mean the node itself was written, not replaced.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_ino, before.st_ino);
    // No temporary file was left beside the node.
    QCOMPARE(Entries(m_dir->path()), QStringList{"node"});
#endif
}

void TestFileSystem::linkNamingNoFile()
{
#ifndef __linux__
    QSKIP("uses Linux's /proc");
#else
    // /proc/self/fd/N leads to a pipe by a text that names no file
    // ("pipe:[1234]"): the save writes through it, and creates nothing.
    int fds[2];
    // fds[0] is the read end and fds[1] the write end.
    QCOMPARE(pipe(fds), 0);
    // The path names the write end through /proc, and its link text names no file.
    const std::string path = "/proc/self/fd/" + std::to_string(fds[1]);
    // 26 bytes fit into an empty pipe, so the save can finish before anyone reads.
    const int code = CodeOf([&] { platform::SaveFileContents(path, Std(NewBytes)); });
    // Closing the write end first lets the read end reach end of file once the saved bytes are
    // drained.
    close(fds[1]);
    std::string received;
    testsupport::ReadAll(fds[0], received);
    close(fds[0]);
    QCOMPARE(code, 0);
    QCOMPARE(QByteArray::fromStdString(received), NewBytes);
#endif
}

// QTEST_GUILESS_MAIN creates the QCoreApplication that applicationFilePath in executablePath
// relies on.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_file_system.moc"
