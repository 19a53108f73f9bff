/*
 * Lays out the single-case report on any paged device, and turns it into A4 PDF bytes. PaintReport
 * first measures every block: the heading, the justified paragraph, and the two pictures scaled up
 * from their natural sizes. It then gives each block a page and a rectangle, and only after that
 * paints page by page, so each footer can show the total page count. ReportPdf points a PDF writer
 * at an in-memory buffer, and returns the bytes only when painting succeeded.
 */
#include "analysis_window/report_document.h"

#include <vector>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "analysis_window/single_case_pictures.h"

namespace analysiswindow {
namespace {

// The report's blocks, in the order they are placed.
enum class Block { Heading, Paragraph, Plane, Distributions };

// Where a block goes: its zero-based page and its rectangle in page coordinates.
struct Placed {
    Block block;
    int page;
    QRectF rect;
};

} // namespace

bool PaintReport(QPagedPaintDevice& device, const analysis::SingleCaseResult& result, char separator,
                 const QString& date)
{
    QPainter painter;
    // If the device cannot be painted on, the result is false and nothing is drawn.
    if (!painter.begin(&device))
        return false;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10.5);
    painter.setFont(font);
    // Metrics come from the device, so every length is in device units (dots at the PDF's 300
    // dpi).
    const QFontMetricsF m(font, &device);
    const qreal line = m.height();
    const QRectF page(0, 0, device.width(), device.height());
    // Two lines at the foot of each page are kept for the footer; blocks only fill the height
    // above them.
    const qreal footer = 2 * line;
    const qreal usable = page.height() - footer;

    const QString paragraph = QString::fromStdString(result.report);
    // The wrapped paragraph's height is measured at full page width before any page is painted.
    const QRectF paragraphRect =
        painter.boundingRect(QRectF(0, 0, page.width(), usable), Qt::TextWordWrap | Qt::AlignJustify, paragraph);
    const QSizeF planeSize = PlaneSize(m);
    const QSizeF distributionsSize = DistributionsSize(m);
    // A picture as large as a share of the page allows: its texts keep the
    // font's size, its plot grows.
    const auto fitted = [&](QSizeF size, qreal widthShare, qreal heightShare) {
        // The larger scale that keeps the picture within both shares. With a 2000 by 2800 usable
        // area and a 1200 by 1350 plane, the shares give 1.33 and 1.14, so the plane becomes about
        // 1369 by 1540.
        const qreal scale = std::min(widthShare * page.width() / size.width(), heightShare * usable / size.height());
        return QSizeF(size.width() * scale, size.height() * scale);
    };
    const std::vector<std::pair<Block, QSizeF>> blocks = {
        {Block::Heading, {page.width(), 3 * line}},
        {Block::Paragraph, {page.width(), paragraphRect.height() + line}},
        {Block::Plane, fitted(planeSize, 0.8, 0.55)},
        {Block::Distributions, fitted(distributionsSize, 1.0, 0.6)},
    };
    // Each block whole on one page, the next page when it does not fit.
    std::vector<Placed> placed;
    int pageIndex = 0;
    qreal y = 0;
    for (const auto& [block, size] : blocks) {
        // The y > 0 test keeps a block at the top of its page even when it is taller than the
        // usable height. That block then overflows the page instead of forcing an empty page
        // before it.
        if (y > 0 && y + size.height() > usable) {
            ++pageIndex;
            y = 0;
        }
        const qreal x = (page.width() - size.width()) / 2;
        placed.push_back({block, pageIndex, QRectF(x, y, size.width(), size.height())});
        // One line of space separates consecutive blocks.
        y += size.height() + line;
    }
    const int pages = pageIndex + 1;

    for (int p = 0; p < pages; ++p) {
        // begin() already opened the first page; each later page needs newPage(). On failure the
        // painter is ended and false is returned.
        if (p > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.setPen(Qt::black);
        for (const Placed& item : placed) {
            if (item.page != p)
                continue;
            switch (item.block) {
            case Block::Heading: {
                // The heading is bold at 13 pt; the body font is restored at once for the date and
                // the later blocks.
                QFont bold = font;
                bold.setBold(true);
                bold.setPointSizeF(13);
                painter.setFont(bold);
                painter.drawText(QRectF(item.rect.left(), item.rect.top(), item.rect.width(), 1.5 * line),
                                 Qt::AlignLeft, QStringLiteral("Caso singolo: ") + QString::fromStdString(result.nameX)
                                     + QStringLiteral(" e ") + QString::fromStdString(result.nameY));
                painter.setFont(font);
                painter.drawText(QRectF(item.rect.left(), item.rect.top() + 1.7 * line, item.rect.width(), line),
                                 Qt::AlignLeft, QStringLiteral("Data: ") + date);
                break;
            }
            case Block::Paragraph:
                painter.drawText(item.rect, Qt::TextWordWrap | Qt::AlignJustify, paragraph);
                break;
            case Block::Plane:
                // The same drawing routines as the window, at the rectangle chosen above.
                DrawPlane(painter, item.rect, result, separator);
                break;
            case Block::Distributions:
                DrawDistributions(painter, item.rect, result, separator);
                break;
            }
        }
        // Font and pen are reset before the footer, whatever the blocks left set.
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The footer is the page's last line: the date on the left, "Pagina p di n" on the right.
        const QRectF foot(0, page.height() - line, page.width(), line);
        painter.drawText(foot, Qt::AlignLeft, QStringLiteral("NALF_it Analisi, ") + date);
        painter.drawText(foot, Qt::AlignRight,
                         QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(pages));
    }
    // The result of end() tells whether painting finished.
    return painter.end();
}

QByteArray ReportPdf(const analysis::SingleCaseResult& result, char separator, const QString& date)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // 300 dpi makes the device units dots; the margins are 18 mm, except 15 mm at the bottom.
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Caso singolo"));
        writer.setCreator(QStringLiteral("NALF_it Analisi"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 15),
                                         QPageLayout::Millimeter));
        if (!PaintReport(writer, result, separator, date))
            return {};
    }
    return bytes;
}

} // namespace analysiswindow
