// Where the data file lives: the executable's folder by the Windows rule, the
// installed copy told from the portable one, and the folder chosen and made
// for the file.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/data_folder.h"
#include "platform/io_error.h"
#include "support/isolated_child.h"

#include <sys/stat.h>
#include <unistd.h>

class TestDataFolder : public QObject {
    Q_OBJECT

private slots:
    void exeDirectoryOfWindowsPath_data();
    void exeDirectoryOfWindowsPath();
    void runningProgramKeepsItBesideItself();
    void installedCopyIsTheInstallPrefixBin();
    void installerMark_data();
    void installerMark();
    void placeOfTheFile_data();
    void placeOfTheFile();
    void refusesWithoutAPlace_data();
    void refusesWithoutAPlace();
};

void TestDataFolder::exeDirectoryOfWindowsPath_data()
{
    QTest::addColumn<QString>("exePath");
    QTest::addColumn<QString>("directory");
    QTest::newRow("plain") << R"(C:\Stats\NALF_it.exe)" << R"(C:\Stats)";
    QTest::newRow("upper-case extension") << R"(C:\Stats\Tools\NALF_IT.EXE)" << R"(C:\Stats\Tools)";
    QTest::newRow(".exe inside a directory name") << R"(D:\old.exe.copy\NALF_it.exe)" << "D:";
    QTest::newRow("no backslash") << "NALF_it.exe" << "";
    QTest::newRow("no .exe") << R"(C:\Stats\NALF_it)" << "";
    QTest::newRow("mixed-case extension") << R"(C:\a\b.eXe)" << R"(C:\a)";
    QTest::newRow("drive root") << R"(C:\NALF_it.exe)" << "C:";
    QTest::newRow("backslash first") << R"(\NALF_it.exe)" << "";
    QTest::newRow("network path") << R"(\\server\share\NALF_it.exe)" << R"(\\server\share)";
    QTest::newRow("text after the extension") << R"(C:\a\b.exe.bak)" << R"(C:\a)";
    QTest::newRow("extension cut short") << R"(C:\a\b.ex)" << "";
    QTest::newRow("point last") << R"(C:\a\b.)" << "";
    QTest::newRow(".exe in the first directory, no backslash before")
        << R"(old.exe\NALF_it.exe)" << "";
    QTest::newRow("forward slashes") << "C:/Stats/NALF_it.exe" << "";
    QTest::newRow("empty") << "" << "";
}

void TestDataFolder::exeDirectoryOfWindowsPath()
{
    QFETCH(QString, exePath);
    QFETCH(QString, directory);
    QCOMPARE(QString::fromStdString(platform::ExeDirectoryOfWindowsPath(exePath.toStdString())), directory);
}

// A build folder is the program's own: the file lies beside the executable.
void TestDataFolder::runningProgramKeepsItBesideItself()
{
    const QString exeDir = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    QCOMPARE(QString::fromStdString(platform::ExeDirectory()), exeDir);
    QVERIFY(!platform::IsInstalledCopy(exeDir.toStdString()));
    QCOMPARE(QFileInfo(QString::fromStdString(platform::RunningProgramDataFilePath("nalf_it.txt")))
                 .absoluteFilePath(),
             QDir(exeDir).filePath("nalf_it.txt"));
}

// The install prefix's bin folder, by whatever path it is reached, is an
// installed copy's; a folder beside it is not.
void TestDataFolder::installedCopyIsTheInstallPrefixBin()
{
    const std::string bin = NALF_TEST_INSTALL_BINDIR;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string link = dir.filePath(QStringLiteral("bin")).toStdString();
    QCOMPARE(symlink(bin.c_str(), link.c_str()), 0);
    QVERIFY(platform::IsInstalledCopy(bin));
    QVERIFY(platform::IsInstalledCopy(link));
    QVERIFY(!platform::IsInstalledCopy(dir.path().toStdString()));
    QVERIFY(!platform::IsInstalledCopy(""));
}

void TestDataFolder::installerMark_data()
{
    QTest::addColumn<QString>("mark"); // what lies beside the program: "file", "folder" or ""
    QTest::addColumn<bool>("installed");
    QTest::newRow("the installers' mark") << "file" << true;
    QTest::newRow("nothing (the portable zip)") << "" << false;
    QTest::newRow("a folder of that name") << "folder" << false;
}

// The mark the Windows installers put beside the program, tested here with
// the same file operations the Windows build uses through its own seam.
void TestDataFolder::installerMark()
{
    QFETCH(QString, mark);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(platform::kInstallerMarkName));
    if (mark == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (mark == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    }
    QCOMPARE(platform::HasInstallerMark(dir.path().toStdString()), installed);
    QVERIFY(!platform::HasInstallerMark(""));
}

void TestDataFolder::placeOfTheFile_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("programFolder"); // mode of the executable's folder
    QTest::addColumn<QString>("existingFile");  // mode of a data file there, "" for none
    QTest::addColumn<bool>("beside");
    QTest::newRow("writable folder, no file") << false << "0755" << "" << true;
    QTest::newRow("writable folder, read-only file") << false << "0755" << "0444" << false;
    QTest::newRow("read-only folder, writable file") << false << "0555" << "0666" << true;
    QTest::newRow("read-only folder, no file") << false << "0555" << "" << false;
    QTest::newRow("read-only folder, read-only file") << false << "0555" << "0444" << false;
    QTest::newRow("installed, writable folder, no file") << true << "0755" << "" << false;
    QTest::newRow("installed, writable folder and file") << true << "0755" << "0666" << false;
}

// As a user who may not write everywhere (root may): a program folder that
// is not the user's sends the file to the user's data folder, which is
// created; wherever the user may keep it beside the program, it stays there,
// unless the program is an installed copy, whose file is always the user's.
void TestDataFolder::placeOfTheFile()
{
    QFETCH(bool, installed);
    QFETCH(QString, programFolder);
    QFETCH(QString, existingFile);
    QFETCH(bool, beside);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const std::string program = dir.filePath(QStringLiteral("program")).toStdString();
    const std::string home = dir.filePath(QStringLiteral("home")).toStdString();
    QVERIFY(QDir().mkpath(QString::fromStdString(program)) && QDir().mkpath(QString::fromStdString(home)));
    const std::string file = program + "/nalf_it.txt";
    if (!existingFile.isEmpty()) {
        QFile f(QString::fromStdString(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        chmod(file.c_str(), static_cast<mode_t>(existingFile.toUInt(nullptr, 8)));
    }
    // The user's own folders and file, with the modes of the row.
    for (const std::string& owned : {program, home, file})
        [[maybe_unused]] const int ignored = chown(owned.c_str(), testsupport::NobodyId, testsupport::NobodyId);
    chmod(program.c_str(), static_cast<mode_t>(programFolder.toUInt(nullptr, 8)));

    const testsupport::ChildOutput child = testsupport::RunInChild([&] {
        std::string why;
        if (!testsupport::DropToNobody(why))
            return "cannot become nobody: " + why;
        return platform::DataFilePathCreatingFolder(program, home, installed, "nalf_it.txt");
    });
    QVERIFY(child.finished);
    const std::string expected = beside ? file : home + "/NALF_it/nalf_it.txt";
    QCOMPARE(QString::fromStdString(child.text), QString::fromStdString(expected));
    QCOMPARE(QFileInfo(QString::fromStdString(home + "/NALF_it")).isDir(), !beside);
}

void TestDataFolder::refusesWithoutAPlace_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("userFolder");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("error");
    QTest::newRow("program's folder unknown") << "" << "/home/user/.local/share" << false
                                             << "The program's own folder is unknown: no place for nalf_it.txt";
    QTest::newRow("installed, program's folder unknown")
        << "" << "/home/user/.local/share" << true
        << "The program's own folder is unknown: no place for nalf_it.txt";
    QTest::newRow("installed, no user data folder")
        << "/usr/bin" << "" << true << "The user's data folder is unknown: no place for nalf_it.txt";
}

// Root may write anywhere: without these refusals its file would land at
// the root of the file system or beside an installed program.
void TestDataFolder::refusesWithoutAPlace()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, userFolder);
    QFETCH(bool, installed);
    QFETCH(QString, error);
    try {
        const std::string path = platform::DataFilePathCreatingFolder(
            programFolder.toStdString(), userFolder.toStdString(), installed, "nalf_it.txt");
        QFAIL(qPrintable(QStringLiteral("no refusal, the path was %1").arg(QString::fromStdString(path))));
    } catch (const platform::PlatformError& e) {
        QCOMPARE(QString::fromStdString(e.Text()), error);
    }
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_data_folder.moc"
