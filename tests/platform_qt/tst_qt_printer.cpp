// The printed layout of the results text on a real paged device (a PDF file):
// line breaks, long lines continued on the next line, new pages.

#include <QTest>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform_qt/qt_printer.h"

namespace {

// An 8-point fixed-pitch face. The style hint lets font matching fall back to some typewriter face
// when Courier New is not installed.
QFont PrintFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(8);
    return font;
}

// The layout of a text printed into a PDF, with the measures it used.
struct Printed {
    // Each entry is one page, holding the lines LayOutText placed on it.
    qtplatform::PrintedPages pages;
    qreal width = 0;
    // QFontMetricsF has no default constructor, so it starts with a default font and is replaced
    // in PrintToPdf.
    QFontMetricsF metrics{QFont()};
};

// Lays out the text on A4 portrait with 10 mm margins. The metrics use whatever font the painter
// holds once LayOutText returns, measured on the writer, so they share units with the writer's
// width. painter.end() finishes the file before PdfPageCount reads it.
Printed PrintToPdf(const QString& path, const QString& text)
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&writer);
    Printed printed;
    printed.pages = qtplatform::LayOutText(painter, writer, PrintFont(), text);
    printed.width = writer.width();
    printed.metrics = QFontMetricsF(painter.font(), &writer);
    painter.end();
    return printed;
}

// Returns -1 when the file cannot be opened, which never equals an expected page count.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    // "/Type /Page" also starts "/Type /Pages": count only the former.
    int count = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        // "/Type /Page" is 11 characters long, so at + 11 is the character just after it. An "s"
        // there means "/Type /Pages", the page tree, which is not a page.
        if (pdf.mid(at + 11, 1) != "s")
            ++count;
    }
    return count;
}

} // namespace

class TestResultsPrint : public QObject {
    Q_OBJECT

private slots:
    void longLineContinues();
    void pages_data();
    void pages();

private:
    // One directory lives as long as the test object. Each row of pages rewrites the same
    // pages.pdf.
    QTemporaryDir dir;
    // How many lines one page holds, measured on a long text.
    int LinesPerPage();
};

// Prints "0" to "999" on separate lines and takes the length of the first page, assuming that 1000
// lines overflow one page. If no page comes back, value(0) gives an empty list and the result is
// 0, which the check perPage > 10 rejects.
int TestResultsPrint::LinesPerPage()
{
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QString::number(i);
    const Printed printed = PrintToPdf(dir.filePath(QStringLiteral("measure.pdf")), lines.join('\n'));
    return static_cast<int>(printed.pages.value(0).size());
}

void TestResultsPrint::longLineContinues()
{
    // 400 characters are far wider than the page, so the line has to run over several printed
    // lines. The accented letters check that non-ASCII characters survive the splitting.
    const QString longLine = QString(400, QLatin1Char('x')) + QStringLiteral("àè end");
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    // The text ends in "\r\n", and the last piece must still read "last", so a CR before the break
    // is not printed.
    const Printed printed = PrintToPdf(path, QStringLiteral("first\n") + longLine + QStringLiteral("\nlast\r\n"));

    QCOMPARE(printed.pages.size(), 1);
    const QStringList pieces = printed.pages[0];
    QVERIFY2(pieces.size() >= 4, qPrintable(pieces.join('|')));
    QCOMPARE(pieces.first(), QStringLiteral("first"));
    QCOMPARE(pieces.last(), QStringLiteral("last"));
    // The pieces between "first" and "last" must join back into the long line exactly, so a break
    // neither drops nor adds a character.
    const QStringList continued = pieces.mid(1, pieces.size() - 2);
    QCOMPARE(continued.join(QString()), longLine);
    for (qsizetype i = 0; i < continued.size(); ++i) {
        const qreal width = printed.metrics.horizontalAdvance(continued[i]);
        QVERIFY(width <= printed.width);
        // Every piece but the last is full: one more character would not fit.
        if (i + 1 < continued.size())
            QVERIFY(width + printed.metrics.horizontalAdvance(QLatin1Char('x')) > printed.width);
    }
    QCOMPARE(PdfPageCount(path), 1);
}

void TestResultsPrint::pages_data()
{
    QTest::addColumn<int>("fullPages");
    QTest::addColumn<int>("extraLines");
    QTest::addColumn<bool>("finalBreak");
    QTest::addColumn<int>("pageCount");

    // One full page, with or without a final line break, prints one page: a trailing break opens
    // no empty page. One more line takes a second page.
    QTest::newRow("one full page") << 1 << 0 << false << 1;
    QTest::newRow("one full page and its line break") << 1 << 0 << true << 1;
    QTest::newRow("one line more") << 1 << 1 << true << 2;
    QTest::newRow("three full pages") << 3 << 0 << true << 3;
}

void TestResultsPrint::pages()
{
    QFETCH(int, fullPages);
    QFETCH(int, extraLines);
    QFETCH(bool, finalBreak);
    QFETCH(int, pageCount);

    const int perPage = LinesPerPage();
    QVERIFY(perPage > 10);
    const int total = fullPages * perPage + extraLines;
    QStringList lines;
    for (int i = 0; i < total; ++i)
        lines << (i % 7 == 3 ? QString() : QStringLiteral("line %1").arg(i));
    const QString text = lines.join('\n') + (finalBreak ? QStringLiteral("\n") : QString());

    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    const Printed printed = PrintToPdf(path, text);
    QCOMPARE(printed.pages.size(), pageCount);
    QCOMPARE(PdfPageCount(path), pageCount);

    // Every line, empty ones included, is printed once, in order.
    QStringList all;
    for (const QStringList& page : printed.pages) {
        QVERIFY(page.size() <= perPage);
        all += page;
    }
    // The comparison is with lines, not with the text split on breaks, so a final break must not
    // add an empty line at the end.
    QCOMPARE(all, lines);
}

QTEST_MAIN(TestResultsPrint)
#include "tst_qt_printer.moc"
