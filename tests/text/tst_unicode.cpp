// UTF-8 walked one way (text/utf8.h) and UTF-16 turned into it (text/utf16.h).

#include <QTest>

#include <string>

#include "text/utf16.h"
#include "text/utf8.h"

// Each private slot named X_data fills a table of rows under named columns, and QtTest then runs
// the slot X once per row, where QFETCH reads the row's value for each column by that name and
// type.
class TestUnicode : public QObject {
    Q_OBJECT
private slots:
    void decodeUtf8_data();
    void decodeUtf8();
    void characters_data();
    void characters();
    void utf16_data();
    void utf16();
};

void TestUnicode::decodeUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<int>("length");  // of the sequence, or of its broken part

    QTest::newRow("ASCII") << QByteArray("a") << true << 0x61u << 1;
    // Worked example: lead byte 0xC3 carries the bits 00011 and continuation byte 0xA0 carries
    // 100000, so the code point is 0x3 << 6 | 0x20 = 0xE0.
    QTest::newRow("two bytes") << QByteArray("\xC3\xA0") << true << 0xE0u << 2;
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << true << 0x20ACu << 3;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true << 0x1F600u << 4;
    // Each invalid row from here to the cut-short rows expects length 1, so only the lead byte is
    // rejected and the next step starts on the byte right after it, even where that byte looks
    // like a continuation.
    QTest::newRow("stray continuation byte") << QByteArray("\x80" "a") << false << 0u << 1;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << false << 0u << 1;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false << 0u << 1;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false << 0u << 1;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << 0u << 1;
    // Length 2 counts only the bytes read before the sequence stopped. In the next row the 'a' is
    // therefore not consumed and starts the next step.
    QTest::newRow("cut short by the end") << QByteArray("\xE2\x82") << false << 0u << 2;
    QTest::newRow("cut short by an ASCII byte") << QByteArray("\xF0\x9F" "a") << false << 0u << 2;
}

// One step: the code point and its length, or the broken part's length, so
// that decoding resumes at the byte that broke the sequence.
void TestUnicode::decodeUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(uint, codePoint);
    QFETCH(int, length);
    const text::Utf8Step step = text::DecodeUtf8(bytes.toStdString(), 0);
    QCOMPARE(step.valid, valid);
    QCOMPARE(step.length, std::size_t(length));
    // codePoint is checked only for valid steps, so the 0 given in the invalid rows is never
    // compared.
    if (valid)
        QCOMPARE(uint(step.codePoint), codePoint);
    // The whole string is valid only when its first step is valid and covers every byte, since
    // each row holds one sequence. "\x80a" is therefore invalid even though its 'a' is fine.
    QCOMPARE(text::IsValidUtf8(bytes.toStdString()), valid && length == bytes.size());
}

void TestUnicode::characters_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("firstSix");

    QTest::newRow("ASCII") << QByteArray("1234567") << 7 << QByteArray("123456");
    // Five two-byte characters, one three-byte character and '!' make 7 characters, and the first
    // six of them take 13 bytes.
    QTest::newRow("accents") << QByteArray("\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9\xE2\x82\xAC!")
                             << 7 << QByteArray("\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9\xE2\x82\xAC");
    QTest::newRow("short") << QByteArray("\xF0\x9F\x98\x80") << 1 << QByteArray("\xF0\x9F\x98\x80");
    // The two-byte broken part counts as one character, as in decodeUtf8's step, so the count is 1
    // + 5 = 6 and the six-character prefix is the whole string.
    QTest::newRow("a broken sequence is one character") << QByteArray("\xE2\x82" "12345") << 6
                                                        << QByteArray("\xE2\x82" "12345");
}

void TestUnicode::characters()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QByteArray, firstSix);
    const std::string s = text.toStdString();
    QCOMPARE(text::Utf8Length(s), std::size_t(count));
    // Utf8PrefixBytes gives the byte length of the first six characters, used here as the substr
    // length. The "short" row has fewer than six characters, so it must give the whole string.
    QCOMPARE(QByteArray::fromStdString(s.substr(0, text::Utf8PrefixBytes(s, 6))), firstSix);
}

void TestUnicode::utf16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("little-endian") << QByteArray("a\0\xE0\0\xAC\x20", 6) << false << QByteArray("a\xC3\xA0\xE2\x82\xAC");
    QTest::newRow("big-endian") << QByteArray("\0a\0\xE0\x20\xAC", 6) << true << QByteArray("a\xC3\xA0\xE2\x82\xAC");
    QTest::newRow("surrogate pair") << QByteArray("\x3D\xD8\x00\xDE", 4) << false << QByteArray("\xF0\x9F\x98\x80");
    // Each unpaired surrogate becomes the same three-byte sequence, and decoding goes on normally
    // with the code unit that follows it.
    QTest::newRow("high surrogate alone") << QByteArray("\x3D\xD8" "a\0", 4) << false << QByteArray("\xEF\xBF\xBD" "a");
    QTest::newRow("low surrogate alone") << QByteArray("\x00\xDE" "a\0", 4) << false << QByteArray("\xEF\xBF\xBD" "a");
    // A high surrogate at the end can only be resolved in Finish, because until input ends a low
    // surrogate could still follow.
    QTest::newRow("high surrogate at the end") << QByteArray("a\0\x3D\xD8", 4) << false << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("odd last byte") << QByteArray("a\0b", 3) << false << QByteArray("a\xEF\xBF\xBD");
}

// The same UTF-8 however the bytes are cut into chunks.
void TestUnicode::utf16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, utf8);
    const std::string in = bytes.toStdString();
    // Sizes 1 and 3 split code units and surrogate pairs across Decode calls, so the decoder must
    // carry partial bytes from one call to the next. For example, size 3 cuts the little-endian
    // row into "a\0\xE0" and "\0\xAC\x20".
    for (const std::size_t size : {std::size_t(1), std::size_t(3), in.size()}) {
        // A new decoder for each chunk size keeps pending bytes from leaking into the next pass.
        text::Utf16Decoder decoder(bigEndian);
        std::string out;
        for (std::size_t pos = 0; pos < in.size(); pos += size)
            decoder.Decode(std::string_view(in).substr(pos, size), out);
        // Without Finish, the rows that end on a lone high surrogate or an odd byte would lose
        // their final replacement sequence.
        decoder.Finish(out);
        QCOMPARE(QByteArray::fromStdString(out), utf8);
    }
}

QTEST_APPLESS_MAIN(TestUnicode)
#include "tst_unicode.moc"
