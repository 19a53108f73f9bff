#pragma once
// The single case's two pictures, each one routine drawing into a rectangle
// of any painter, so that the window, the PDF and the printer draw the same
// thing. Sizes come from the painter's font, so scale 2 and a large font
// just work; what tells the lines apart is their style and the markers,
// colour only helps (greyscale and colour-blind readers lose nothing).
//   DrawPlane: the plane of the two standardized scores, the controls' 50,
//     95 and 99 % ellipses at the sample's r, the line z_X = z_Y, the deficit
//     tests' cut-offs and the patient's point, axes named by the tests.
//   DrawDistributions: for each task the controls' distribution, the
//     patient's score, the controls expected to do worse shaded, and the
//     interval of that percentage.

#include <QRectF>
#include <QSizeF>

#include "analysis/single_case_model.h"

class QFontMetricsF;
class QPainter;

namespace analysiswindow {

void DrawPlane(QPainter& painter, const QRectF& rect, const analysis::SingleCaseResult& result, char separator);
void DrawDistributions(QPainter& painter, const QRectF& rect, const analysis::SingleCaseResult& result,
                       char separator);

// The sizes the pictures read well at, in the font's measure.
QSizeF PlaneSize(const QFontMetricsF& metrics);
QSizeF DistributionsSize(const QFontMetricsF& metrics);

} // namespace analysiswindow
