// The commands' CSV reader on its own: fields, separator, header, line ends,
// and the same cases however the bytes are chunked.

#include <QTest>

#include <string>
#include <vector>

#include "command/csv_reader.h"
#include "support/memory_io.h"
#include "stats/entry_parser.h"

using command::InputRow;

namespace {

using Fields = std::vector<std::string>;

// "line: field|field|..." per case, byte for byte, for readable comparisons.
QByteArrayList Describe(const std::vector<InputRow>& cases)
{
    QByteArrayList out;
    for (const InputRow& c : cases) {
        QByteArrayList fields;
        for (const std::string& f : c.fields)
            fields << QByteArray::fromStdString(f);
        out << QByteArray::number(c.line) + ": " + fields.join('|');
    }
    return out;
}

} // namespace

// Every slot with a _data partner runs once per row of that table. The slots cover field
// splitting, separator and number rules, whole-input reading, chunked feeding, spreadsheet
// detection, prompt delivery and end offsets.
class TestCsvReader : public QObject {
    Q_OBJECT
private slots:
    void splitFields_data();
    void splitFields();
    void detectSeparator_data();
    void detectSeparator();
    void readsAsEntryNumber_data();
    void readsAsEntryNumber();
    void readCases_data();
    void readCases();
    void chunkingDoesNotMatter_data();
    void chunkingDoesNotMatter();
    void spreadsheetFiles_data();
    void spreadsheetFiles();
    void casesLeaveAsTheirLinesEnd_data();
    void casesLeaveAsTheirLinesEnd();
    void lineEndOffsets();
};

void TestCsvReader::splitFields_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArrayList>("fields");

    // Fields are split only on the given separator, and quotes are removed. Empty fields, spaces
    // and other would-be separators stay in the text as they are.
    QTest::newRow("plain") << QByteArray("1,2.5,-3") << ',' << QByteArrayList{"1", "2.5", "-3"};
    QTest::newRow("empty fields kept") << QByteArray(",1,,") << ',' << QByteArrayList{"", "1", "", ""};
    QTest::newRow("other separators are text") << QByteArray("1,5;2\t3") << ';'
                                               << QByteArrayList{"1,5", "2\t3"};
    QTest::newRow("quoted with separator inside") << QByteArray("\"1,5\",2") << ','
                                                  << QByteArrayList{"1,5", "2"};
    QTest::newRow("doubled quote") << QByteArray("\"a\"\"b\",c") << ',' << QByteArrayList{"a\"b", "c"};
    QTest::newRow("empty quoted") << QByteArray("\"\",1") << ',' << QByteArrayList{"", "1"};
    // A closing quote does not end the field: the text after it is joined on, so "1" followed by 2
    // reads as "12".
    QTest::newRow("text after closing quote") << QByteArray("\"1\"2,3") << ','
                                              << QByteArrayList{"12", "3"};
    QTest::newRow("quote inside unquoted field") << QByteArray("1\"2,3") << ','
                                                 << QByteArrayList{"1\"2", "3"};
    // With no closing quote, the rest of the line, separators included, becomes one field.
    QTest::newRow("unclosed quote runs to line end") << QByteArray("1,\"2,3") << ','
                                                     << QByteArrayList{"1", "2,3"};
    QTest::newRow("spaces kept") << QByteArray(" 1 ; 2 ") << ';' << QByteArrayList{" 1 ", " 2 "};
}

void TestCsvReader::splitFields()
{
    QFETCH(QByteArray, line);
    QFETCH(char, separator);
    QFETCH(QByteArrayList, fields);

    // The vector starts with six leftover strings, and the comparison is exact. So SplitFields
    // must replace the contents rather than append to them, and a shorter line must leave nothing
    // behind.
    Fields out = {"left", "over", "from", "a", "longer", "line"};
    command::SplitFields(line.toStdString(), separator, out);
    QByteArrayList got;
    for (const std::string& f : out)
        got << QByteArray::fromStdString(f);
    QCOMPARE(got, fields);
}

void TestCsvReader::detectSeparator_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<char>("separator");

    // As these rows show, the separator is whichever of comma, semicolon or tab comes first
    // outside quotes. A line with none of them gets the comma.
    QTest::newRow("comma") << QByteArray("1,2;3") << ',';
    QTest::newRow("semicolon first") << QByteArray("1;2,3") << ';';
    QTest::newRow("tab first") << QByteArray("1\t2;3,4") << '\t';
    // The comma inside the quoted first field is skipped, so the semicolon after it decides.
    QTest::newRow("comma inside quoted first field") << QByteArray("\"1,5\";2") << ';';
    QTest::newRow("none: comma") << QByteArray("12") << ',';
}

void TestCsvReader::detectSeparator()
{
    QFETCH(QByteArray, line);
    QFETCH(char, separator);
    QCOMPARE(command::DetectSeparator(line.toStdString()), separator);
}

void TestCsvReader::readsAsEntryNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("number");

    // Spaces may appear anywhere, and a lone point, a lone minus or only spaces still count as
    // numbers. The empty string does not. A minus counts only as the very first character, so "
    // -1" and "5-" fail.
    QTest::newRow("whole") << QByteArray("100") << true;
    QTest::newRow("decimal") << QByteArray("0.6") << true;
    QTest::newRow("negative") << QByteArray("-12.5") << true;
    QTest::newRow("spaces anywhere") << QByteArray(" 1 0 . 5 ") << true;
    QTest::newRow("lone point") << QByteArray(".") << true;
    QTest::newRow("lone minus") << QByteArray("-") << true;
    QTest::newRow("only spaces") << QByteArray("   ") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("letter O for zero") << QByteArray("10O") << false;
    QTest::newRow("exponent") << QByteArray("1e3") << false;
    QTest::newRow("plus sign") << QByteArray("+1") << false;
    QTest::newRow("minus after a space") << QByteArray(" -1") << false;
    QTest::newRow("minus last") << QByteArray("5-") << false;
    QTest::newRow("two points") << QByteArray("1.2.3") << false;
    // After the comma is turned into a point, "1,5" reads as 1.5. But "1.250,5" and "1,250,5" both
    // become "1.250.5", whose two points fail.
    QTest::newRow("decimal comma") << QByteArray("1,5") << true;
    QTest::newRow("point and comma") << QByteArray("1.250,5") << false;
    QTest::newRow("two commas") << QByteArray("1,250,5") << false;
    QTest::newRow("caption") << QByteArray("Media X") << false;
}

// The header rule asks whether a field is a number the worksheet would take
// once its decimal mark is the point: the answer must be the entry parser's
// own.
void TestCsvReader::readsAsEntryNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, number);
    QCOMPARE(command::ReadsAsEntryNumber(text.toStdString()), number);
    // The same text, commas changed to points, goes through the entry parser, and its verdict must
    // match ReadsAsEntryNumber's. QByteArray(text) makes a copy because replace changes its byte
    // array in place.
    QCOMPARE(stats::ParseEntryText(QByteArray(text).replace(',', '.').toStdString()).problem == stats::EntryProblem::None,
             number);
}

void TestCsvReader::readCases_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("cases");

    QTest::newRow("lf") << QByteArray("1,2\n3,4\n") << QByteArrayList{"1: 1|2", "2: 3|4"};
    QTest::newRow("crlf") << QByteArray("1,2\r\n3,4\r\n") << QByteArrayList{"1: 1|2", "2: 3|4"};
    QTest::newRow("no final line break") << QByteArray("1,2\n3,4") << QByteArrayList{"1: 1|2", "2: 3|4"};
    QTest::newRow("empty lines skipped, still counted")
        << QByteArray("\n1,2\r\n\r\n\n3,4\n\n") << QByteArrayList{"2: 1|2", "5: 3|4"};
    QTest::newRow("header skipped") << QByteArray("media,sd\n1,2\n") << QByteArrayList{"2: 1|2"};
    QTest::newRow("header after empty lines") << QByteArray("\n\nX;Y\n1;2\n") << QByteArrayList{"4: 1|2"};
    QTest::newRow("quoted header") << QByteArray("\"Media X\",\"SD X\"\n1,2\n") << QByteArrayList{"2: 1|2"};
    // Together these rows pin down the header rule. The first non-empty line is dropped only when
    // none of its fields reads as an entry number and it holds a letter. Any field such as "1",
    // "15" or "20" makes it a case.
    QTest::newRow("letter only outside the first field: a case")
        << QByteArray("1,abc\n") << QByteArrayList{"1: 1|abc"};
    QTest::newRow("typo in a first row of figures: a case")
        << QByteArray("10O,15,50\n1,2,3\n") << QByteArrayList{"1: 10O|15|50", "2: 1|2|3"};
    QTest::newRow("exponent in a first row of figures: a case")
        << QByteArray("1e3;15\n") << QByteArrayList{"1: 1e3|15"};
    QTest::newRow("captions with one figure: a case")
        << QByteArray("Media X,20,SD\n") << QByteArrayList{"1: Media X|20|SD"};
    QTest::newRow("header with an empty first field")
        << QByteArray(",Media X,SD X\n1,2,3\n") << QByteArrayList{"2: 1|2|3"};
    QTest::newRow("no number but no letter either: a case")
        << QByteArray("#;*\n") << QByteArrayList{"1: #|*"};
    QTest::newRow("only the first line can be a header")
        << QByteArray("1,2\nx,y\n") << QByteArrayList{"1: 1|2", "2: x|y"};
    // Every later line is split with the first line's separator, so "3,4;5" splits only at the
    // semicolon.
    QTest::newRow("first line decides the separator")
        << QByteArray("1;2\n3,4;5\n") << QByteArrayList{"1: 1|2", "2: 3,4|5"};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "1\t2\n") << QByteArrayList{"1: 1|2"};
    QTest::newRow("byte-order mark before a header")
        << QByteArray("\xEF\xBB\xBF" "a;b\r\n1;2\r\n") << QByteArrayList{"2: 1|2"};
    // A byte-order mark is stripped only at the very start of the input. Later on it stays in the
    // field's text.
    QTest::newRow("mark later on is text") << QByteArray("1,2\n\xEF\xBB\xBF" "3,4\n")
                                            << QByteArrayList{"1: 1|2", "2: \xEF\xBB\xBF" "3|4"};
    QTest::newRow("lone CR ends a line") << QByteArray("1,2\r3,4\r")
                                          << QByteArrayList{"1: 1|2", "2: 3|4"};
    QTest::newRow("lone CR, no final line break") << QByteArray("a,b\r1,2\r3,4")
                                                   << QByteArrayList{"2: 1|2", "3: 3|4"};
    QTest::newRow("empty lines between lone CRs counted")
        << QByteArray("1,2\r\r\r3,4\r") << QByteArrayList{"1: 1|2", "4: 3|4"};
    // A CR is a line end on its own unless an LF follows it directly. So CR CR LF makes one empty
    // line plus a CR LF, and LF CR makes two line ends.
    QTest::newRow("CR CR LF: an empty line, then CR LF")
        << QByteArray("1,2\r\r\n3,4\n") << QByteArrayList{"1: 1|2", "3: 3|4"};
    QTest::newRow("LF CR: two line ends") << QByteArray("1,2\n\r3,4\n")
                                           << QByteArrayList{"1: 1|2", "3: 3|4"};
    QTest::newRow("all three line ends mixed")
        << QByteArray("1,2\r3,4\r\n5,6\n7,8") << QByteArrayList{"1: 1|2", "2: 3|4", "3: 5|6", "4: 7|8"};
    QTest::newRow("byte-order mark, lone CR")
        << QByteArray("\xEF\xBB\xBF" "x;y\r1;2\r") << QByteArrayList{"2: 1|2"};
    QTest::newRow("empty input") << QByteArray() << QByteArrayList{};

    // Encodings, decided line by line; fields come out as UTF-8.
    QTest::newRow("UTF-8 kept") << QByteArray("\xE2\x80\x93" "12;\xC3\xA8\n")
                                << QByteArrayList{"1: \xE2\x80\x93" "12|\xC3\xA8"};
    // Each line is checked on its own. A line that is not valid UTF-8 is converted whole from
    // Windows-1252, so fields always come out as UTF-8.
    QTest::newRow("Windows-1252 converted") << QByteArray("\x96" "12;\xE8;\x80\n")
                                            << QByteArrayList{"1: \xE2\x80\x93" "12|\xC3\xA8|\xE2\x82\xAC"};
    QTest::newRow("each line decides for itself")
        << QByteArray("1,\xC3\xA0\n2,\xE0\n3,\xC3\xA0\r")
        << QByteArrayList{"1: 1|\xC3\xA0", "2: 2|\xC3\xA0", "3: 3|\xC3\xA0"};
    // A single invalid byte converts the whole line from Windows-1252, so the valid UTF-8 sequence
    // before it is re-encoded byte by byte too.
    QTest::newRow("one bad byte makes the whole line Windows-1252")
        << QByteArray("\xC3\xA8,\xE8\n") << QByteArrayList{"1: \xC3\x83\xC2\xA8|\xC3\xA8"};
    QTest::newRow("sequence cut by the line end") << QByteArray("1,\xC3\n")
                                                  << QByteArrayList{"1: 1|\xC3\x83"};
    QTest::newRow("encoded surrogate is not UTF-8") << QByteArray("\xED\xA0\x80\n")
                                                     << QByteArrayList{"1: \xC3\xAD\xC2\xA0\xE2\x82\xAC"};
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF\n")
                                                 << QByteArrayList{"1: \xC3\x80\xC2\xAF"};
    QTest::newRow("byte-order mark, then a Windows-1252 line")
        << QByteArray("\xEF\xBB\xBF" "1;\xE0\n") << QByteArrayList{"1: 1|\xC3\xA0"};
    QTest::newRow("Windows-1252 header skipped")
        << QByteArray("Et\xE0;Scolarit\xE0\n1;2\n") << QByteArrayList{"2: 1|2"};
    // A row whose fields are all empty or blank, quoted empty and tab included, is skipped like an
    // empty line but still counted.
    QTest::newRow("empty sheet rows skipped, still counted")
        << QByteArray(" , ,\n1,2\n,,\"\",\t\n3,4\n") << QByteArrayList{"2: 1|2", "4: 3|4"};
    QTest::newRow("header after an empty sheet row") << QByteArray(";;\nX;Y\n1;2\n") << QByteArrayList{"3: 1|2"};
    // The length is given because the literal holds zero bytes. Without it, the QByteArray
    // constructor would stop at the first zero byte.
    QTest::newRow("UTF-16, little-endian") << QByteArray("\xFF\xFE" "1\0,\0\xE0\0\r\0\n\0", 12)
                                           << QByteArrayList{"1: 1|\xC3\xA0"};
    QTest::newRow("UTF-16, big-endian, a surrogate pair")
        << QByteArray("\xFE\xFF\0" "1\0,\xD8\x3D\xDE\x00\0\n", 12) << QByteArrayList{"1: 1|\xF0\x9F\x98\x80"};
    QTest::newRow("UTF-16, a lone surrogate and an odd last byte")
        << QByteArray("\xFF\xFE" "1\0,\0\x00\xD8\n\0" "2", 11) << QByteArrayList{"1: 1|\xEF\xBF\xBD", "2: \xEF\xBF\xBD"};
    // "PK" alone does not mark a ZIP: only the full four-byte start turns the input into no cases
    // at all.
    QTest::newRow("starts like a ZIP, but text") << QByteArray("PK,1\n2,3\n") << QByteArrayList{"1: PK|1", "2: 2|3"};
    QTest::newRow("a ZIP: nothing") << QByteArray("PK\x03\x04" "1,2\n3,4\n") << QByteArrayList{};
}

void TestCsvReader::readCases()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, cases);
    QCOMPARE(Describe(command::ReadRowsOf(input.toStdString())), cases);
}

void TestCsvReader::chunkingDoesNotMatter_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("mark, header, crlf, quotes")
        << QByteArray("\xEF\xBB\xBF\"a\";\"b\"\r\n\r\n\"1;5\";2\r\n3;\"4\"\"\"\r\n5;6");
    // The 300-byte fields are longer than any chunk, so a single line has to be built up over many
    // Feed calls.
    QTest::newRow("long lines") << QByteArray(300, '7') + ",1\n" + QByteArray(300, '8') + "\n";
    // Every chunk size cuts some CR LF between its CR and its LF.
    QTest::newRow("CR LF and lone CR") << QByteArray("1,2\r\n3,4\r5,6\r\n\r\n7,8\r\r9,0\r\n");
    // Chunks cut code units and surrogate pairs.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "a\0;\0b\0\r\0\n\0" "1\0;\0\x3D\xD8\x00\xDE\r\0\n\0" "3\0;\0\xE0\0", 28);
    QTest::newRow("starts like a ZIP, but text") << QByteArray("PK;1\n2;3\n");
}

// A spreadsheet's own file is recognised from its first bytes, however they
// arrive, and nothing of it is read as lines.
void TestCsvReader::spreadsheetFiles_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("spreadsheet");
    QTest::newRow("ZIP") << QByteArray("PK\x03\x04\n1,2\n") << true;
    QTest::newRow("OLE") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\n1,2\n") << true;
    // Only the full OLE start counts. With just its first three bytes, the line is a header and
    // the next line is the one case.
    QTest::newRow("OLE's start, then a header") << QByteArray("\xD0\xCF\x11,x\n1,2\n") << false;
    QTest::newRow("a case") << QByteArray("1,2\n") << false;
}

void TestCsvReader::spreadsheetFiles()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, spreadsheet);
    const std::string bytes = input.toStdString();
    // Chunks of 1 and 3 bytes split the ZIP and OLE starts across Feed calls, and the last size
    // feeds everything at once.
    for (const std::size_t size : {std::size_t(1), std::size_t(3), bytes.size()}) {
        std::size_t cases = 0;
        command::CsvReader reader;
        const command::CsvReader::Sink count = [&cases](const InputRow&) { ++cases; };
        // substr stops at the end of the string, so the last chunk may be shorter than size.
        for (std::size_t pos = 0; pos < bytes.size(); pos += size)
            reader.Feed(std::string_view(bytes).substr(pos, size), count);
        // Finish hands over the line that was still waiting, along with any last line that has no
        // line end.
        reader.Finish(count);
        QCOMPARE(reader.IsSpreadsheetFile(), spreadsheet);
        // A spreadsheet file yields no cases at all. Every text input here has exactly one case,
        // since the OLE-start row's first line is a header.
        QCOMPARE(cases, spreadsheet ? std::size_t(0) : std::size_t(1));
    }
}

void TestCsvReader::chunkingDoesNotMatter()
{
    QFETCH(QByteArray, input);
    const std::string bytes = input.toStdString();
    const QByteArrayList whole = Describe(command::ReadRowsOf(bytes));
    // Checking that the whole-input read found cases keeps the later comparisons from passing on
    // two empty lists.
    QVERIFY(!whole.isEmpty());

    // Sizes 1, 2, 3 and 7 bytes cut the byte-order mark, quotes, CR LF pairs and UTF-16 code units
    // at different places.
    for (std::size_t size : {1, 2, 3, 7}) {
        std::vector<InputRow> cases;
        command::CsvReader reader;
        const command::CsvReader::Sink keep = [&cases](const InputRow& c) { cases.push_back(c); };
        for (std::size_t pos = 0; pos < bytes.size(); pos += size)
            reader.Feed(std::string_view(bytes).substr(pos, size), keep);
        reader.Finish(keep);
        QCOMPARE(Describe(cases), whole);
    }
}

void TestCsvReader::casesLeaveAsTheirLinesEnd_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("lone CR") << QByteArray("\r");
}

// A case is delivered as soon as its line end arrives, whatever the line end:
// the reader keeps at most one line, so a file of a million rows ending in CR
// alone streams like any other instead of piling up as one line.
void TestCsvReader::casesLeaveAsTheirLinesEnd()
{
    QFETCH(QByteArray, lineEnd);
    std::vector<InputRow> cases;
    command::CsvReader reader;
    const command::CsvReader::Sink keep = [&cases](const InputRow& c) { cases.push_back(c); };
    // Each Feed holds exactly one line and its line end. The case must reach the sink before the
    // call returns, numbered from 1, even when a lone CR might still be followed by an LF.
    for (int i = 1; i <= 3; ++i) {
        reader.Feed((QByteArray::number(i) + ",2" + lineEnd).toStdString(), keep);
        QCOMPARE(cases.size(), std::size_t(i));
        QCOMPARE(cases.back().line, i);
    }
    reader.Finish(keep);
    // All three cases were already delivered, so Finish must not add another.
    QCOMPARE(cases.size(), std::size_t(3));
}

// Each case knows how far into the input its line ends (the progress line's
// measure), across chunks and for every kind of line end.
void TestCsvReader::lineEndOffsets()
{
    const std::string input = "a,b\r\n1,2\r\n\n3,4\r5,6\n7,8";
    // The header a,b is never delivered, so four ends are expected, each the offset just past its
    // line's end. For "1,2", the CR sits at offset 8 and the LF at 9, which gives 10. With 1-byte
    // chunks the LF arrives separately, so the line ends at the CR, at 9. The other ends follow:
    // 15 after "3,4" and its CR, 19 after "5,6" and its LF, and 22 at the input's end for "7,8".
    for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(5), input.size()}) {
        std::vector<std::uint64_t> ends;
        command::CsvReader reader;
        const command::CsvReader::Sink keep = [&ends](const InputRow& c) { ends.push_back(c.end); };
        for (std::size_t pos = 0; pos < input.size(); pos += size)
            reader.Feed(std::string_view(input).substr(pos, size), keep);
        reader.Finish(keep);
        // A CR LF cut between chunks ends its line at the CR.
        const std::uint64_t second = size == 1 ? 9 : 10;
        QCOMPARE(ends, (std::vector<std::uint64_t>{second, 15, 19, 22}));
    }
}

// QTEST_APPLESS_MAIN builds a main that runs every slot without creating an application object.
QTEST_APPLESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
