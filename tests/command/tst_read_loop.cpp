// What the commands share, alone: the read loop's four ends (the input read
// to its end, stopped, a read that fails, a spreadsheet's own file) with the
// rows delivered before each and the one message; the numbers the command
// line gives; ASCII case folding.

#include <QTest>

#include <limits>
#include <optional>
#include <string>

#include "command/ascii_case.h"
#include "command/decimal_mark.h"
#include "command/read_loop.h"
#include "support/memory_io.h"

// Registers command::ReadEnd with Qt's meta-type system, so that QTest can hold it in a data
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(command::ReadEnd)

class TestReadLoop : public QObject {
    Q_OBJECT
private slots:
    void ends_data();
    void ends();
    void optionNumbers_data();
    void optionNumbers();
    void asciiLower();
};

void TestReadLoop::ends_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("chunk");    // bytes a read hands over
    QTest::addColumn<int>("failAt");   // the read past this offset fails; -1: none
    QTest::addColumn<int>("stopAfter");  // chunks before afterChunk says stop; -1: never
    QTest::addColumn<command::ReadEnd>("end");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("messages");

    // Four lines with no break after the last one; each row below counts only what the per-row
    // callback received, so "rows" need not equal the number of lines.
    const QByteArray lines = "a,b\n1,2\n3,4\n5,6";
    QTest::newRow("to the end, the last line without a break")
        << lines << 3 << -1 << -1 << command::ReadEnd::Finished << 3 << QByteArray();
    // With 8-byte chunks, the first chunk is "a,b\n1,2\n". With stopAfter 1, the continue callback
    // returns false on its first call (++chunks gives 1, and 1 < 1 is false), and one row is
    // expected.
    QTest::newRow("stopped after the first chunk")
        << lines << 8 << -1 << 1 << command::ReadEnd::Stopped << 1 << QByteArray();
    // With 8-byte chunks, the first read hands over bytes 0 to 7. The next read would pass offset
    // 12, so it fails. The one row read before it is still delivered, and a single message line
    // names the source under the "prova" prefix.
    QTest::newRow("a read fails: the rows before it are delivered")
        << lines << 8 << 12 << -1 << command::ReadEnd::Failed << 1
        << QByteArray("prova: impossibile leggere 'casi.csv': Input/output error\n");
    // The explicit length 12 is the 4 leading bytes plus the 8 bytes of text. Even when fed one
    // byte per read, the input ends as Spreadsheet, with no row delivered and one message.
    QTest::newRow("a ZIP archive, however it arrives")
        << QByteArray("PK\x03\x04" "a,b\n1,2\n", 12) << 1 << -1 << -1 << command::ReadEnd::Spreadsheet << 0
        << QByteArray("prova: 'casi.csv' \xC3\xA8 un file di foglio di calcolo (.xlsx, .ods o .xls), non un "
                      "testo CSV: salva il foglio come CSV (File > Salva con nome, tipo Testo CSV) e indica quel "
                      "file (vedi --help)\n");
    // Only three bytes, all in one chunk: the input finishes normally with one row, so an
    // incomplete leading mark is not taken for a spreadsheet.
    QTest::newRow("an OLE file that ends before its mark is whole is text")
        << QByteArray("\xD0\xCF\x11") << 64 << -1 << -1 << command::ReadEnd::Finished << 1 << QByteArray();
    // Empty input finishes with no rows and no message.
    QTest::newRow("nothing") << QByteArray() << 64 << -1 << -1 << command::ReadEnd::Finished << 0 << QByteArray();
}

void TestReadLoop::ends()
{
    QFETCH(QByteArray, input);
    QFETCH(int, chunk);
    QFETCH(int, failAt);
    QFETCH(int, stopAfter);
    QFETCH(command::ReadEnd, end);
    QFETCH(int, rows);
    QFETCH(QByteArray, messages);

    // failAt -1 becomes the largest size_t, so no offset can trigger the failing read.
    command::MemorySource source(input.toStdString(), std::size_t(chunk),
                                 failAt < 0 ? std::numeric_limits<std::size_t>::max() : std::size_t(failAt));
    // Collects every message ReadRows emits; the test compares its text whole, so an extra line or
    // a missing line fails.
    command::RecordedMessages recorded;
    command::CsvReader reader;
    int delivered = 0;
    int chunks = 0;
    // chunks counts the calls to the continue callback. With stopAfter n, the callback returns
    // false on its n-th call. With -1, the || short-circuits, so the callback always returns true
    // and chunks never moves.
    const command::ReadEnd got = command::ReadRows(
        source, "'casi.csv'", reader, [&delivered](const command::InputRow&) { ++delivered; },
        [&] { return stopAfter < 0 || ++chunks < stopAfter; }, recorded, "prova");
    QCOMPARE(got, end);
    QCOMPARE(delivered, rows);
    QCOMPARE(QByteArray::fromStdString(recorded.text), messages);
}

void TestReadLoop::optionNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("value");

    // Either a point or a comma is accepted as the single decimal mark. A text with both marks,
    // with two commas, with a blank before it or a sign after it, or an empty text is refused.
    QTest::newRow("point") << QByteArray("0.9") << true << 0.9;
    QTest::newRow("comma") << QByteArray("0,9") << true << 0.9;
    QTest::newRow("negative, comma") << QByteArray("-1,5") << true << -1.5;
    QTest::newRow("whole") << QByteArray("3") << true << 3.0;
    QTest::newRow("both marks") << QByteArray("1.250,5") << false << 0.0;
    QTest::newRow("two commas") << QByteArray("0,0,1") << false << 0.0;
    QTest::newRow("text") << QByteArray("abc") << false << 0.0;
    QTest::newRow("empty") << QByteArray("") << false << 0.0;
    QTest::newRow("a blank before") << QByteArray(" 0.9") << false << 0.0;
    QTest::newRow("a sign after") << QByteArray("0.9-") << false << 0.0;
}

// The same under every locale (the test runs under a point and a comma).
void TestReadLoop::optionNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    QFETCH(double, value);
    // An empty optional means the text was refused; the 0.0 in refused rows is only filler.
    const std::optional<double> got = command::ReadOptionNumber(text.toStdString());
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(*got, value);
}

void TestReadLoop::asciiLower()
{
    // Only the ASCII capitals change: "E" and "X" become lower case, and the underscore stays.
    QCOMPARE(command::AsciiLower("Effect_X"), std::string("effect_x"));
    // Bytes past ASCII (UTF-8 or Windows-1252 letters) pass untouched.
    QCOMPARE(command::AsciiLower("\xC3\x80Z\xC0"), std::string("\xC3\x80z\xC0"));
}

QTEST_APPLESS_MAIN(TestReadLoop)
#include "tst_read_loop.moc"
