// The data file's bytes and their reading.

#include <QTest>

#include "rules/data_file.h"

namespace {

// Pads or cuts the list to exactly eight texts: QStringList::value gives an empty QString for a
// missing index, so a shorter list ends in empty texts, and anything past the eighth is dropped.
std::array<std::string, 8> EntryTexts(const QStringList& texts)
{
    std::array<std::string, 8> entries;
    for (int i = 0; i < 8; ++i)
        entries[static_cast<std::size_t>(i)] = texts.value(i).toStdString();
    return entries;
}

// Converts the decoder's texts so that QCOMPARE can show a differing row as a QStringList.
QStringList ToQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& t : texts)
        list << QString::fromStdString(t);
    return list;
}

// Builds runs of one repeated character for the rows that test the 64-character limit on a number.
QByteArray Repeat(char c, int n)
{
    return QByteArray(n, c);
}

} // namespace

// Each _data slot fills a table of named rows, and QTest runs the matching slot once per row.
class TestDataFile : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();
};

// Each row pairs eight entry texts with the exact bytes the encoder must write: every number is
// followed by one space, the last included, so the first row comes to 28 bytes.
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
    // A text that holds no digit, even after its spaces are removed, is written as 0.
    QTest::newRow("texts without digits written as zero")
        << QStringList{"", "   ", "-", ".", "-.", " - . ", "0", "7"}
        << QByteArray("0 0 0 0 0 0 0 7 ");
    // Here QChar(26) is only removed by the encoder, while in the decode rows byte 0x1A ends the
    // data.
    QTest::newRow("control characters removed")
        << QStringList{"1\t2", "3\n", "\r4", QString("5") + QChar(26), "6", "7", "8", "9"}
        << QByteArray("12 3 4 5 6 7 8 9 ");
    // The expected bytes are Windows-1252 rather than UTF-8: é becomes the single byte 0xE9 and €
    // becomes 0x80.
    QTest::newRow("Windows-1252")
        << QStringList{QString::fromUtf8("1\u00e9"), QString::fromUtf8("2\u20ac"), "3", "4", "5", "6", "7", "8"}
        << QByteArray("1\xe9 2\x80 3 4 5 6 7 8 ");
}

void TestDataFile::encode()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    const std::string encoded = rules::EncodeDataFile(EntryTexts(entries));
    QCOMPARE(QByteArray::fromStdString(encoded), bytes);
}

// count is how many numbers are asked for, texts the expected results, and badNumber whether a bad
// number stopped the read. A file that simply ends early is padded with "0" up to count, but a
// read stopped by a bad number is not padded.
void TestDataFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("badNumber");

    const QByteArray own("100 15 100 15 0.6 20 85 110 ");
    const QStringList ownTexts{"100", "15", "100", "15", "0.6", "20"};
    QTest::newRow("own layout") << own << 6 << ownTexts << false;
    QTest::newRow("all eight") << own << 8
                               << QStringList{"100", "15", "100", "15", "0.6", "20", "85", "110"} << false;
    QTest::newRow("one number per line")
        << QByteArray("100\r\n15\r\n100\r\n15\r\n0.6\r\n20\r\n") << 6 << ownTexts << false;
    QTest::newRow("tabs and several blanks")
        << QByteArray("\t100\t\t15   100 \t 15\n\n0.6\f20") << 6 << ownTexts << false;
    // The explicit length of 20 keeps the embedded NUL. Without it the literal would stop at
    // "100". The count is 4+3+4+3+4+2.
    QTest::newRow("other control characters")
        << QByteArray("100\x00" "15\x01" "100\x1f" "15\x0b" "0.6\x1b" "20", 20) << 6 << ownTexts << false;
    // Byte 0x7F is not a separator, so "2\x7f3" is one bad run: only "1" is kept, and there is no
    // padding.
    QTest::newRow("code 127 is no separator")
        << QByteArray("1 2\x7f" "3") << 6 << QStringList{"1"} << true;

    QTest::newRow("empty file") << QByteArray() << 6
                                << QStringList{"0", "0", "0", "0", "0", "0"} << false;
    QTest::newRow("only blanks") << QByteArray(" \r\n\t ") << 6
                                 << QStringList{"0", "0", "0", "0", "0", "0"} << false;
    QTest::newRow("three numbers") << QByteArray("1 2 3") << 6
                                   << QStringList{"1", "2", "3", "0", "0", "0"} << false;
    QTest::newRow("count two") << QByteArray("1 2 3") << 2 << QStringList{"1", "2"} << false;
    // Once count numbers have been read the decoder stops, so the "x" is never checked.
    QTest::newRow("bad number after the count is not read")
        << QByteArray("1 2 x") << 2 << QStringList{"1", "2"} << false;

    // The "%1.6g" form of what the program writes and of what it restores.
    QTest::newRow("typed forms")
        << QByteArray("0.60 .5 007 12.5 0.05 -7.25 ") << 6
        << QStringList{"0.6", "0.5", "7", "12.5", "0.05", "-7.25"} << false;
    // The expected texts show six significant digits with an upper-case E and no exponent padding:
    // 1234567 becomes 1.23457E6 and 0.00005 becomes 5E-5.
    QTest::newRow("scientific forms")
        << QByteArray("2500000 0.00005 -0.0005 2.5E6 5e-5 1234567 ") << 6
        << QStringList{"2.5E6", "5E-5", "-0.0005", "2.5E6", "5E-5", "1.23457E6"} << false;
    QTest::newRow("signs and empty digit runs")
        << QByteArray("+5 . -. 1. -0 +.25e+1 ") << 6
        << QStringList{"5", "0", "0", "1", "0", "2.5"} << false;
    QTest::newRow("exponent without digits before it")
        << QByteArray(".e2 -.E-3") << 2 << QStringList{"0", "0"} << false;
    // Underflow reads as "0" without the flag, whereas overflow such as 1E400 further down sets
    // badNumber.
    QTest::newRow("out of range small reads zero") << QByteArray("1E-400 -1e-999") << 2
                                                   << QStringList{"0", "0"} << false;

    // A bad number stops the read; the numbers before it are kept.
    QTest::newRow("comma in third number")
        << QByteArray("100 15 12,5 15 0.6 20 ") << 6 << QStringList{"100", "15"} << true;
    // When the very first number is bad, nothing is kept and nothing is padded.
    QTest::newRow("lone minus first") << QByteArray("- 1 2") << 6 << QStringList{} << true;
    QTest::newRow("lone plus") << QByteArray("1 +") << 6 << QStringList{"1"} << true;
    QTest::newRow("exponent without digits") << QByteArray("1 2e") << 6 << QStringList{"1"} << true;
    QTest::newRow("exponent sign without digits") << QByteArray("1e+") << 6 << QStringList{} << true;
    QTest::newRow("lone exponent") << QByteArray("E5") << 6 << QStringList{} << true;
    QTest::newRow("two points") << QByteArray("1.2.3") << 6 << QStringList{} << true;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 6 << QStringList{} << true;
    QTest::newRow("infinity") << QByteArray("1 inf") << 6 << QStringList{"1"} << true;
    QTest::newRow("not a number") << QByteArray("nan") << 6 << QStringList{} << true;
    QTest::newRow("out of range large") << QByteArray("1 1E400") << 6 << QStringList{"1"} << true;
    QTest::newRow("8-bit character") << QByteArray("1 2\xe9") << 6 << QStringList{"1"} << true;

    // At most 64 characters to a number; the rest of the run is the next one.
    QTest::newRow("64 characters read whole")
        << (Repeat('0', 63) + "7 8") << 2 << QStringList{"7", "8"} << false;
    // The first 64 characters end in "1" and read as 1. The leftover ".5" starts the next number,
    // 0.5, and then 9 follows.
    QTest::newRow("65th character starts the next number")
        << (Repeat('0', 63) + "1.5 9") << 3 << QStringList{"1", "0.5", "9"} << false;
    // Sixty-two zeros plus "1e" fill the 64 characters, so the cut number ends in a bare exponent
    // and is bad; nothing is kept.
    QTest::newRow("cut leaves a bad number")
        << (Repeat('0', 62) + "1e5") << 3 << QStringList{} << true;

    // The end-of-file mark ends the data wherever it stands.
    QTest::newRow("end mark between numbers")
        << QByteArray("1 2\x1a 3 4") << 6 << QStringList{"1", "2", "0", "0", "0", "0"} << false;
    // The mark cuts "12\x1a34" after 12, and the rest is padded.
    QTest::newRow("end mark inside a number")
        << QByteArray("12\x1a" "34 5") << 3 << QStringList{"12", "0", "0"} << false;
    // The "x" lies after the end mark, so it never makes the read bad.
    QTest::newRow("end mark before a bad number")
        << QByteArray("7\x1ax") << 2 << QStringList{"7", "0"} << false;
    QTest::newRow("end mark first")
        << QByteArray("\x1a" "1 2") << 2 << QStringList{"0", "0"} << false;
}

// The string_view is given an explicit size, so bytes after an embedded NUL still reach the
// decoder.
void TestDataFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QStringList, texts);
    QFETCH(bool, badNumber);

    const rules::DataFileRead read = rules::DecodeDataFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                             count);
    QCOMPARE(ToQStringList(read.texts), texts);
    QCOMPARE(read.badNumber, badNumber);
}

// Eight entries are encoded but only six are decoded, so the seventh and eighth never come back.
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
    // Texts without digits are written as 0, so they return as "0" rather than stopping the read.
    QTest::newRow("texts read as zero")
        << QStringList{"-", "15", ".", "15", "-.", "20", "", "   "}
        << QStringList{"0", "15", "0", "15", "0", "20"};
}

// Whatever the entries hold, what the encoder writes must decode without a bad number.
void TestDataFile::roundTrip()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, restored);

    const std::string bytes = rules::EncodeDataFile(EntryTexts(entries));
    const rules::DataFileRead read = rules::DecodeDataFile(bytes, 6);
    QVERIFY(!read.badNumber);
    QCOMPARE(ToQStringList(read.texts), restored);
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_data_file.moc"
