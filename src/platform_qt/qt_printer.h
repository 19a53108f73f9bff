#pragma once
// Printing a plain text on the system's default printer, laid out the way a
// text device does: from the top-left corner of the printable area, each line
// break starts a new line, a line wider than the printable width goes on in
// the next line, and a full page continues on a new one.

#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QPagedPaintDevice;
class QPainter;

namespace qtplatform {

// Prints text (lines broken by "\r\n", '\n', '\r', U+2028 or U+2029) in font
// as one job on the default printer, which is looked up the first time
// anything is printed and kept from then on. No printer dialog, no document
// name. Throws platform::PlatformError when there is no default printer or the job
// fails.
void PrintOnDefaultPrinter(const QString& text, const QFont& font);

// The printed pieces of each page, top to bottom; an empty line is an empty
// piece.
using PrintedPages = QList<QStringList>;

// Lays text out in font on device, whose painter is already open, and starts
// new pages through device.newPage(). A new page is started only for text
// that needs it, so a final line break never leaves a blank page behind.
// Throws platform::PlatformError when a new page cannot be started.
PrintedPages LayOutText(QPainter& painter, QPagedPaintDevice& device, const QFont& font,
                        const QString& text);

} // namespace qtplatform
