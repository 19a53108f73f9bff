// The data file's bytes, its reading and the location rule.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "rules/program_strings.h"
#include "rules/data_file.h"
#include "support/isolated_child.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::array<std::string, 8> EntryTexts(const QStringList& texts)
{
    std::array<std::string, 8> entries;
    for (int i = 0; i < 8; ++i)
        entries[static_cast<std::size_t>(i)] = texts.value(i).toStdString();
    return entries;
}

QStringList ToQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& t : texts)
        list << QString::fromStdString(t);
    return list;
}

QByteArray Repeat(char c, int n)
{
    return QByteArray(n, c);
}

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();
    void exeDirectoryOfWindowsPath_data();
    void exeDirectoryOfWindowsPath();
    void dataFilePathLiesBesideExecutable();
    void dataFileMovesToUserFolder_data();
    void dataFileMovesToUserFolder();
};

void TestDataFile::encode_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("example of 28 bytes")
        << QStringList{"100", "15", "100", "15", "0.6", "20", "85", "110"}
        << QByteArray("100 15 100 15 0.6 20 85 110 ");
    QTest::newRow("typed texts byte for byte")
        << QStringList{"0.60", ".5", "007", "-7.25", "12.5", "-0", "1.", "999999"}
        << QByteArray("0.60 .5 007 -7.25 12.5 -0 1. 999999 ");
    QTest::newRow("restored texts byte for byte")
        << QStringList{"2.5E6", "5E-5", "-0.0005", "12,5", "1.23457E6", "0", "", ""}
        << QByteArray("2.5E6 5E-5 -0.0005 12,5 1.23457E6 0 0 0 ");
    QTest::newRow("spaces removed")
        << QStringList{"1 2", " 5", "5 ", " - 3", "0 . 6", "2  0", "8 5", " 1 1 0 "}
        << QByteArray("12 5 5 -3 0.6 20 85 110 ");
    QTest::newRow("texts without digits written as zero")
        << QStringList{"", "   ", "-", ".", "-.", " - . ", "0", "7"}
        << QByteArray("0 0 0 0 0 0 0 7 ");
    QTest::newRow("control characters removed")
        << QStringList{"1\t2", "3\n", "\r4", QString("5") + QChar(26), "6", "7", "8", "9"}
        << QByteArray("12 3 4 5 6 7 8 9 ");
    QTest::newRow("Windows-1252")
        << QStringList{QString::fromUtf8("1\u00e9"), QString::fromUtf8("2\u20ac"), "3", "4", "5", "6", "7", "8"}
        << QByteArray("1\xe9 2\x80 3 4 5 6 7 8 ");
}

void TestDataFile::encode()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    const std::string encoded = EncodeDataFile(EntryTexts(entries));
    QCOMPARE(QByteArray::fromStdString(encoded), bytes);
}

void TestDataFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("errorCode");

    const QByteArray own("100 15 100 15 0.6 20 85 110 ");
    const QStringList ownTexts{"100", "15", "100", "15", "0.6", "20"};
    QTest::newRow("own layout") << own << 6 << ownTexts << 0;
    QTest::newRow("all eight") << own << 8
                               << QStringList{"100", "15", "100", "15", "0.6", "20", "85", "110"} << 0;
    QTest::newRow("one number per line")
        << QByteArray("100\r\n15\r\n100\r\n15\r\n0.6\r\n20\r\n") << 6 << ownTexts << 0;
    QTest::newRow("tabs and several blanks")
        << QByteArray("\t100\t\t15   100 \t 15\n\n0.6\f20") << 6 << ownTexts << 0;
    QTest::newRow("other control characters")
        << QByteArray("100\x00" "15\x01" "100\x1f" "15\x0b" "0.6\x1b" "20", 20) << 6 << ownTexts << 0;
    QTest::newRow("code 127 is no separator")
        << QByteArray("1 2\x7f" "3") << 6 << QStringList{"1"} << 106;

    QTest::newRow("empty file") << QByteArray() << 6
                                << QStringList{"0", "0", "0", "0", "0", "0"} << 0;
    QTest::newRow("only blanks") << QByteArray(" \r\n\t ") << 6
                                 << QStringList{"0", "0", "0", "0", "0", "0"} << 0;
    QTest::newRow("three numbers") << QByteArray("1 2 3") << 6
                                   << QStringList{"1", "2", "3", "0", "0", "0"} << 0;
    QTest::newRow("count two") << QByteArray("1 2 3") << 2 << QStringList{"1", "2"} << 0;
    QTest::newRow("bad number after the count is not read")
        << QByteArray("1 2 x") << 2 << QStringList{"1", "2"} << 0;

    // The "%1.6g" form of what the program writes and of what it restores.
    QTest::newRow("typed forms")
        << QByteArray("0.60 .5 007 12.5 0.05 -7.25 ") << 6
        << QStringList{"0.6", "0.5", "7", "12.5", "0.05", "-7.25"} << 0;
    QTest::newRow("scientific forms")
        << QByteArray("2500000 0.00005 -0.0005 2.5E6 5e-5 1234567 ") << 6
        << QStringList{"2.5E6", "5E-5", "-0.0005", "2.5E6", "5E-5", "1.23457E6"} << 0;
    QTest::newRow("signs and empty digit runs")
        << QByteArray("+5 . -. 1. -0 +.25e+1 ") << 6
        << QStringList{"5", "0", "0", "1", "0", "2.5"} << 0;
    QTest::newRow("exponent without digits before it")
        << QByteArray(".e2 -.E-3") << 2 << QStringList{"0", "0"} << 0;
    QTest::newRow("out of range small reads zero") << QByteArray("1E-400 -1e-999") << 2
                                                   << QStringList{"0", "0"} << 0;

    // A bad number stops the read; the numbers before it are kept.
    QTest::newRow("comma in third number")
        << QByteArray("100 15 12,5 15 0.6 20 ") << 6 << QStringList{"100", "15"} << 106;
    QTest::newRow("lone minus first") << QByteArray("- 1 2") << 6 << QStringList{} << 106;
    QTest::newRow("lone plus") << QByteArray("1 +") << 6 << QStringList{"1"} << 106;
    QTest::newRow("exponent without digits") << QByteArray("1 2e") << 6 << QStringList{"1"} << 106;
    QTest::newRow("exponent sign without digits") << QByteArray("1e+") << 6 << QStringList{} << 106;
    QTest::newRow("lone exponent") << QByteArray("E5") << 6 << QStringList{} << 106;
    QTest::newRow("two points") << QByteArray("1.2.3") << 6 << QStringList{} << 106;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 6 << QStringList{} << 106;
    QTest::newRow("infinity") << QByteArray("1 inf") << 6 << QStringList{"1"} << 106;
    QTest::newRow("not a number") << QByteArray("nan") << 6 << QStringList{} << 106;
    QTest::newRow("out of range large") << QByteArray("1 1E400") << 6 << QStringList{"1"} << 106;
    QTest::newRow("8-bit character") << QByteArray("1 2\xe9") << 6 << QStringList{"1"} << 106;

    // At most 64 characters to a number; the rest of the run is the next one.
    QTest::newRow("64 characters read whole")
        << (Repeat('0', 63) + "7 8") << 2 << QStringList{"7", "8"} << 0;
    QTest::newRow("65th character starts the next number")
        << (Repeat('0', 63) + "1.5 9") << 3 << QStringList{"1", "0.5", "9"} << 0;
    QTest::newRow("cut leaves a bad number")
        << (Repeat('0', 62) + "1e5") << 3 << QStringList{} << 106;

    // The end-of-file mark ends the data wherever it stands.
    QTest::newRow("end mark between numbers")
        << QByteArray("1 2\x1a 3 4") << 6 << QStringList{"1", "2", "0", "0", "0", "0"} << 0;
    QTest::newRow("end mark inside a number")
        << QByteArray("12\x1a" "34 5") << 3 << QStringList{"12", "0", "0"} << 0;
    QTest::newRow("end mark before a bad number")
        << QByteArray("7\x1ax") << 2 << QStringList{"7", "0"} << 0;
    QTest::newRow("end mark first")
        << QByteArray("\x1a" "1 2") << 2 << QStringList{"0", "0"} << 0;
}

void TestDataFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QStringList, texts);
    QFETCH(int, errorCode);

    const DataFileRead read = DecodeDataFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                             count);
    QCOMPARE(ToQStringList(read.texts), texts);
    QCOMPARE(read.errorCode, errorCode);
}

void TestDataFile::roundTrip_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("restored");

    const QStringList typed{"100", "15", "100", "15", "0.6", "20", "85", "110"};
    QTest::newRow("example") << typed << typed.mid(0, 6);
    QTest::newRow("typed forms")
        << QStringList{"0.60", ".5", "007", "-1.50", "-.25", "30.", "1", "2"}
        << QStringList{"0.6", "0.5", "7", "-1.5", "-0.25", "30"};
    QTest::newRow("restored seven-character texts")
        << QStringList{"-0.0005", "1.23457E6", "2.5E6", "5E-5", "0.0001", "999999", "", ""}
        << QStringList{"-0.0005", "1.23457E6", "2.5E6", "5E-5", "0.0001", "999999"};
    // Texts the entry parser reads as a number, but which as they stand would
    // shift the later numbers or stop the read.
    QTest::newRow("texts with spaces")
        << QStringList{"1 2", "1 5", " 100", "1 5", "0. 6", "2 0", "8 5", "1 1 0"}
        << QStringList{"12", "15", "100", "15", "0.6", "20"};
    QTest::newRow("texts read as zero")
        << QStringList{"-", "15", ".", "15", "-.", "20", "", "   "}
        << QStringList{"0", "15", "0", "15", "0", "20"};
}

void TestDataFile::roundTrip()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, restored);

    const std::string bytes = EncodeDataFile(EntryTexts(entries));
    const DataFileRead read = DecodeDataFile(bytes, 6);
    QCOMPARE(read.errorCode, 0);
    QCOMPARE(ToQStringList(read.texts), restored);
}

void TestDataFile::exeDirectoryOfWindowsPath_data()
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

void TestDataFile::exeDirectoryOfWindowsPath()
{
    QFETCH(QString, exePath);
    QFETCH(QString, directory);
    QCOMPARE(QString::fromStdString(ExeDirectoryOfWindowsPath(exePath.toStdString())), directory);
}

void TestDataFile::dataFilePathLiesBesideExecutable()
{
    SetProgramStrings();
    const QString exeDir = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    QCOMPARE(QString::fromStdString(ExeDirectory()), exeDir);
    QCOMPARE(QFileInfo(QString::fromStdString(DataFilePath())).absoluteFilePath(),
             QDir(exeDir).filePath("nalf_it.txt"));
}

void TestDataFile::dataFileMovesToUserFolder_data()
{
    QTest::addColumn<QString>("programFolder");  // mode of the executable's folder
    QTest::addColumn<QString>("existingFile");   // mode of a data file there, "" for none
    QTest::addColumn<bool>("beside");
    QTest::newRow("writable folder, no file") << "0755" << "" << true;
    QTest::newRow("writable folder, read-only file") << "0755" << "0444" << false;
    QTest::newRow("read-only folder, writable file") << "0555" << "0666" << true;
    QTest::newRow("read-only folder, no file") << "0555" << "" << false;
    QTest::newRow("read-only folder, read-only file") << "0555" << "0444" << false;
}

// As a user who may not write everywhere (root may): an installed program's
// folder is not the user's, and the data file goes to the user's data folder,
// which is created; wherever the user may keep it beside the program, it
// stays there.
void TestDataFile::dataFileMovesToUserFolder()
{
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

    SetProgramStrings();
    const testsupport::ChildOutput child = testsupport::RunInChild([&] {
        std::string why;
        if (!testsupport::DropToNobody(why))
            return "cannot become nobody: " + why;
        return ChooseDataFilePath(program, home);
    });
    QVERIFY(child.finished);
    const std::string expected = beside ? file : home + "/NALF_it/nalf_it.txt";
    QCOMPARE(QString::fromStdString(child.text), QString::fromStdString(expected));
    QCOMPARE(QFileInfo(QString::fromStdString(home + "/NALF_it")).isDir(), !beside);
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_data_file.moc"
