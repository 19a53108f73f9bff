// Conversion between the UTF-8 text in memory and Windows-1252 files.

#include <QTest>

#include <string>

#include "text/code_page.h"

namespace {

// The length is passed explicitly, so embedded NUL bytes are kept and QCOMPARE reports every
// differing byte.
QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void toCp1252_data();
    void toCp1252();
    void highBytes_data();
    void highBytes();
    void everyByteRoundTrips();
    void representableCharacters_data();
    void representableCharacters();
};

// Each row pairs UTF-8 input with the exact Windows-1252 bytes expected.
void TestCodePage::toCp1252_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("cp1252");

    QTest::newRow("ascii") << QByteArray("Note: 0.6\r\n") << QByteArray("Note: 0.6\r\n");
    QTest::newRow("a grave") << QByteArray("à") << QByteArray("\xE0");
    QTest::newRow("e grave") << QByteArray("è") << QByteArray("\xE8");
    QTest::newRow("euro") << QByteArray("€") << QByteArray("\x80");
    QTest::newRow("word") << QByteArray("Probabilità") << QByteArray("Probabilit\xE0");
    QTest::newRow("latin-1 range") << QByteArray("\xC2\xA0ÿ") << QByteArray("\xA0\xFF");
    // U+0081 has no character in its byte's place, so it stays byte 0x81. U+0080 in the C1 row
    // below becomes '?' instead, because byte 0x80 holds the euro.
    QTest::newRow("undefined byte kept") << QByteArray("\xC2\x81") << QByteArray("\x81");

    // Characters without a Windows-1252 byte.
    QTest::newRow("A macron") << QByteArray("Ā") << QByteArray("?");
    QTest::newRow("CJK") << QByteArray("x中y") << QByteArray("x?y");
    QTest::newRow("outside BMP") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("?");
    QTest::newRow("C1 control 80") << QByteArray("\xC2\x80") << QByteArray("?");

    // Malformed UTF-8: one '?' per broken sequence, decoding resumes after it.
    QTest::newRow("lone continuation") << QByteArray("a\x80" "b") << QByteArray("a?b");
    QTest::newRow("truncated at end") << QByteArray("a\xE2\x82") << QByteArray("a?");
    QTest::newRow("truncated before ascii") << QByteArray("\xE2\x82" "A") << QByteArray("?A");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QByteArray("??");
    QTest::newRow("overlong 3 bytes") << QByteArray("\xE0\x80\xAF") << QByteArray("???");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("???");
    QTest::newRow("beyond 10FFFF") << QByteArray("\xF4\x90\x80\x80") << QByteArray("????");
    QTest::newRow("invalid byte") << QByteArray("\xFF") << QByteArray("?");
}

void TestCodePage::toCp1252()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, cp1252);

    QCOMPARE(Bytes(text::Utf8ToCp1252(utf8.toStdString())), cp1252);
}

// The bytes 0x80 to 0x9F, where Windows-1252 departs from Latin-1.
void TestCodePage::highBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");

    // Entry i is the code point expected for byte 0x80 + i.
    const int table[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        QTest::addRow("0x%X", 0x80 + i) << 0x80 + i << table[i];
}

void TestCodePage::highBytes()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);

    // Every expected code point lies in the BMP, so the decoded text must be exactly one UTF-16
    // unit, and unicode() of it is the whole character.
    const std::string utf8 = text::Cp1252ToUtf8(std::string(1, static_cast<char>(byte)));
    const QString decoded = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QCOMPARE(decoded.size(), qsizetype(1));
    QCOMPARE(int(decoded.at(0).unicode()), codePoint);

    // Re-encoding checks the reverse direction, so each byte must map to its code point and back.
    const QByteArray encoded = decoded.toUtf8();
    QCOMPARE(Bytes(text::Utf8ToCp1252(encoded.toStdString())), QByteArray(1, char(byte)));
}

void TestCodePage::everyByteRoundTrips()
{
    std::string all;
    // All 256 byte values, NUL included.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));

    const std::string utf8 = text::Cp1252ToUtf8(all);
    // 256 decoded characters shows that each byte becomes exactly one character, none dropped or
    // merged.
    QCOMPARE(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).size(), qsizetype(256));
    QCOMPARE(Bytes(text::Utf8ToCp1252(utf8)), Bytes(all));

    // And back: UTF-8 text made only of representable characters survives.
    const std::string text = "à è € Probabilità, Numerosità\r\n";
    QCOMPARE(text::Cp1252ToUtf8(text::Utf8ToCp1252(text)), text);
    // An unrepresentable character comes back as '?'.
    QCOMPARE(text::Cp1252ToUtf8(text::Utf8ToCp1252("città Ā")), std::string("città ?"));
}

// These expectations match the conversion rows: U+0081 is representable, but U+0080 is not, since
// its byte carries the euro.
void TestCodePage::representableCharacters_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<bool>("representable");
    QTest::newRow("ASCII letter") << uint('a') << true;
    QTest::newRow("question mark") << uint('?') << true;
    QTest::newRow("control") << 0x01u << true;
    QTest::newRow("a grave") << 0xE0u << true;
    QTest::newRow("euro") << 0x20ACu << true;
    QTest::newRow("Z caron") << 0x17Du << true;
    QTest::newRow("undefined byte kept as C1 control") << 0x81u << true;
    QTest::newRow("C1 control with a character in its place") << 0x80u << false;
    QTest::newRow("A macron") << 0x100u << false;
    QTest::newRow("Greek alpha") << 0x3B1u << false;
    QTest::newRow("CJK") << 0x4E2Du << false;
    QTest::newRow("emoji") << 0x1F600u << false;
}

void TestCodePage::representableCharacters()
{
    QFETCH(uint, codePoint);
    QFETCH(bool, representable);
    // IsCp1252Character takes a code point, not a byte.
    QCOMPARE(text::IsCp1252Character(codePoint), representable);
}

// Runs the slots under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_code_page.moc"
