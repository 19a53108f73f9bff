/*
 * PrintOnDefaultPrinter looks up the default printer's name once, keeps it in defaultPrinterName,
 * and opens a painter on a high-resolution printer for it. LayOutText then splits the text with
 * SplitLines and cuts each line into pieces with FittingLength, drawing them top to bottom. A page
 * marked full gets its new page only when the next piece arrives. Any failure during layout aborts
 * the job and ends the painter before the error is passed on.
 */
#include "platform_qt/qt_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

#include "platform/io_error.h"

namespace qtplatform {

namespace {

// The longest start of rest, at least one character, whose width fits.
// Widths grow with the length, so a binary search finds it.
qsizetype FittingLength(const QFontMetricsF& metrics, QStringView rest, qreal width)
{
    // The whole rest fitting, the usual case, needs one measurement and no search.
    if (metrics.horizontalAdvance(rest.toString()) <= width)
        return rest.size();
    qsizetype fits = 1;
    qsizetype tooLong = rest.size();
    // fits always fits (or is the forced minimum 1) and tooLong never does; they close in until
    // adjacent. With 10 characters of which 6 fit: mid 5 fits, 7 does not, 6 fits, so 6.
    while (tooLong - fits > 1) {
        const qsizetype mid = fits + (tooLong - fits) / 2;
        if (metrics.horizontalAdvance(rest.left(mid).toString()) <= width)
            fits = mid;
        else
            tooLong = mid;
    }
    // Never cut a surrogate pair in two.
    if (rest.at(fits - 1).isHighSurrogate() && fits < rest.size())
        fits = fits > 1 ? fits - 1 : fits + 1;
    return fits;
}

QStringList SplitLines(const QString& text)
{
    QString normalized = text;
    // CR LF goes first; turning its CR into '\n' later would make "a\r\nb" three lines with an
    // empty one between.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QChar breakChar : {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        normalized.replace(breakChar, QLatin1Char('\n'));
    // An empty text splits into one empty line, which is kept and printed as one empty piece.
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // What follows the last line break is no line of its own.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The default printer's name, found once and kept.
std::optional<QString> defaultPrinterName;

} // namespace

PrintedPages LayOutText(QPainter& painter, QPagedPaintDevice& device, const QFont& font,
                        const QString& text)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured on the device, so widths are in the same units as device.width().
    const QFontMetricsF metrics(painter.font(), &device);
    const qreal width = device.width();
    const qreal height = device.height();
    const qreal lineHeight = metrics.lineSpacing();

    // Starts with one page, the one the open painter is already on.
    PrintedPages pages{QStringList()};
    qreal y = 0;
    bool pageFull = false;
    const auto placeLine = [&](const QString& piece) {
        if (pageFull) {
            if (!device.newPage())
                throw platform::PlatformError("Printing failed");
            pages.append(QStringList());
            pageFull = false;
        }
        if (!piece.isEmpty())
            painter.drawText(QPointF(0, y + metrics.ascent()), piece);
        pages.back().append(piece);
        y += lineHeight;
        // The next line would pass the bottom: the page counts as full, but the new page waits in
        // placeLine for a following piece.
        if (y + lineHeight > height) {
            y = 0;
            pageFull = true;
        }
    };

    for (const QString& line : SplitLines(text)) {
        if (line.isEmpty()) {
            placeLine(line);
            continue;
        }
        // FittingLength returns at least 1, so every turn advances start even when one character
        // is wider than the page.
        for (qsizetype start = 0; start < line.size();) {
            const qsizetype n = FittingLength(metrics, QStringView(line).mid(start), width);
            placeLine(line.mid(start, n));
            start += n;
        }
    }
    return pages;
}

void PrintOnDefaultPrinter(const QString& text, const QFont& font)
{
    if (!defaultPrinterName) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw platform::PlatformError("There is no default printer currently selected");
        defaultPrinterName = info.printerName();
    }

    QPrinter printer(QPrinterInfo::printerInfo(*defaultPrinterName), QPrinter::HighResolution);
    printer.setDocName(QString());
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw platform::PlatformError("Printing failed");
    try {
        LayOutText(painter, printer, font, text);
    } catch (...) {
        // Aborts the job so the partial pages are not printed, and closes the painter before the
        // error leaves.
        printer.abort();
        painter.end();
        throw;
    }
    // A job can still fail while it is finished, after all pages were laid out.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw platform::PlatformError("Printing failed");
}

} // namespace qtplatform
