#pragma once
// The single case's report on paper: the title, the date, the paragraph and
// both pictures (drawn by the same routines as the window), laid out on A4
// pages, each with the date and "Pagina i di n" at its foot. The same
// routine paints a PDF (Qt's PDF writer: the text stays selectable) and a
// printer chosen in the print dialog.

#include <QByteArray>
#include <QString>

#include "analysis/single_case_model.h"

class QPagedPaintDevice;

namespace analysiswindow {

// Paints the report on device, starting new pages through it. date: as shown
// ("18/12/2026"). False when a new page could not be started.
bool PaintReport(QPagedPaintDevice& device, const analysis::SingleCaseResult& result, char separator,
                 const QString& date);

// The report as the bytes of an A4 PDF file.
QByteArray ReportPdf(const analysis::SingleCaseResult& result, char separator, const QString& date);

} // namespace analysiswindow
