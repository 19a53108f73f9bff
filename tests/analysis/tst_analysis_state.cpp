// The saved inputs' file: written and read back whole (escapes, sections),
// read tolerantly (a damaged file gives what it can and never fails), and
// saved safely in a temporary folder.

#include <QtTest>

#include <QTemporaryDir>

#include "analysis/analysis_state.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

using analysis::AnalysisState;

// Registering the type with Qt's meta-type system lets tolerantRead_data declare an AnalysisState
// column and lets tolerantRead fetch it with QFETCH.
Q_DECLARE_METATYPE(AnalysisState)

class TestAnalysisState : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void tolerantRead_data();
    void tolerantRead();
    void files();
};

void TestAnalysisState::roundTrip()
{
    // The values cover a backslash, a newline, a carriage return, multi-byte text and an empty
    // value, so every escape and the empty case go through one round trip.
    const AnalysisState state{
        {"caso_singolo", {{"media_x", "12,5"}, {"nome_x", "Fluenza \xC3\xA0 \\ tra\nrighe\r"}, {"vuoto", ""}}},
        {"pianificazione", {{"effetto_x", "\xE2\x88\x92" "2"}, {"n", "20"}}}};
    const std::string bytes = analysis::FormatAnalysisState(state);
    // Each entry stays on one line as key=value: a backslash is doubled and the newline and
    // carriage return are written as the two-character escapes \n and \r.
    QVERIFY(bytes.find("nome_x=Fluenza \xC3\xA0 \\\\ tra\\nrighe\\r\n") != std::string::npos);
    // A section is written as a [name] line followed at once by its entries.
    QVERIFY(bytes.find("[pianificazione]\neffetto_x=") != std::string::npos);
    // Reading the written bytes must give back the same state, the empty value included.
    QCOMPARE(analysis::ParseAnalysisState(bytes), state);
    // What cannot be read back is not written: a key outside the alphabet,
    // a value that is not UTF-8.
    const AnalysisState odd{{"t", {{"a=b", "1"}, {"ok", "\xC3"}, {"fine", "2"}}}};
    // Only the offending entries are dropped: "fine" survives beside them, and "ok" is lost
    // although its key is valid, because its value is the bad one.
    QCOMPARE(analysis::ParseAnalysisState(analysis::FormatAnalysisState(odd)), (AnalysisState{{"t", {{"fine", "2"}}}}));
}

void TestAnalysisState::tolerantRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<AnalysisState>("expected");

    // No bytes at all is not an error; it reads as an empty state.
    QTest::newRow("empty") << QByteArray() << AnalysisState{};
    // The leading byte-order mark is skipped and each CR before a line end is removed; "y=" keeps
    // y with an empty value.
    QTest::newRow("CRLF and a BOM") << QByteArray("\xEF\xBB\xBF[a]\r\nx=1\r\ny=\r\n")
                                    << AnalysisState{{"a", {{"x", "1"}, {"y", ""}}}};
    QTest::newRow("no final line end") << QByteArray("[a]\nx=1") << AnalysisState{{"a", {{"x", "1"}}}};
    // An entry before the first header has no section and is discarded, while the later section
    // still reads.
    QTest::newRow("value before any section") << QByteArray("x=1\n[a]\ny=2\n") << AnalysisState{{"a", {{"y", "2"}}}};
    // Each bad line is skipped alone: no '=', an empty key, a key with a space or capitals, a key
    // that is not UTF-8. Only the first '=' splits, so x keeps "ok=too", and z=1 under the
    // rejected [b c] header is lost.
    QTest::newRow("garbage lines skipped")
        << QByteArray("[a]\nno equals\n=nokey\nBad Key=1\nx=ok=too\n\xFF\xFE=1\n[b c]\nz=1\n[b]\nz=2\n")
        << AnalysisState{{"a", {{"x", "ok=too"}}}, {"b", {{"z", "2"}}}};
    // An unknown escape \q and a lone trailing backslash each drop their whole entry, and reading
    // goes on with the next line.
    QTest::newRow("bad escape drops the value") << QByteArray("[a]\nx=1\\q\ny=\\\ndone=1\n")
                                                << AnalysisState{{"a", {{"done", "1"}}}};
    // A repeated key keeps the value read last.
    QTest::newRow("later value wins") << QByteArray("[a]\nx=1\nx=2\n") << AnalysisState{{"a", {{"x", "2"}}}};
    // The explicit length of 12 keeps the embedded NUL bytes in the array; such input reads as an
    // empty state.
    QTest::newRow("binary file") << QByteArray("\x00\x01\x02\n[a\x00]\nx=\x00\n", 12) << AnalysisState{};
    // The readable section at the start is discarded too: 1 << 20 = 1048576 extra bytes push the
    // file past the size the reader accepts.
    QTest::newRow("too large") << (QByteArray("[a]\nx=1\n") + QByteArray(1 << 20, '#')) << AnalysisState{};
}

void TestAnalysisState::tolerantRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(AnalysisState, expected);
    // The view carries the array's size, so embedded NULs reach the parser instead of ending the
    // string early.
    QCOMPARE(analysis::ParseAnalysisState(std::string_view(bytes.constData(), bytes.size())), expected);
}

void TestAnalysisState::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = (dir.path() + "/" + analysis::StateFileName).toStdString();
    // The temporary folder is new, so the file does not exist yet; loading it gives an empty state
    // rather than an error.
    QCOMPARE(analysis::LoadAnalysisState(path), AnalysisState{});

    const AnalysisState state{{"pianificazione", {{"n", "20"}}}};
    analysis::SaveAnalysisState(path, state);
    QCOMPARE(analysis::LoadAnalysisState(path), state);
    // Comparing the raw bytes pins the format on disk: one header comment line, then the sections
    // as FormatAnalysisState writes them.
    QCOMPARE(platform::ReadFileBytes(path), std::string("# NALF_it Analisi: gli ultimi dati inseriti\n"
                                                        "[pianificazione]\nn=20\n"));

    // A folder where the file should be is read as nothing, and is not
    // replaced by a save.
    const std::string folder = (dir.path() + "/folder").toStdString();
    QVERIFY(platform::MakeDirectories(folder));
    QCOMPARE(analysis::LoadAnalysisState(folder), AnalysisState{});
    QVERIFY_THROWS_EXCEPTION(platform::IoError, analysis::SaveAnalysisState(folder, state));
    // A save whose parent folder is missing throws instead of creating that folder.
    QVERIFY_THROWS_EXCEPTION(platform::IoError,
                             analysis::SaveAnalysisState((dir.path() + "/missing/x.txt").toStdString(), state));
}

// The tests need no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(TestAnalysisState)
#include "tst_analysis_state.moc"
