/*
 * Draws the single-case pictures into a rectangle of any painter. The plane shows the patient's
 * two z scores against the controls' contours and the deficit cut-offs; the distribution view has
 * one panel per task. Every length comes from the painter's font metrics. PlaneSize and
 * DistributionsSize give natural sizes in line heights, which callers scale. The geometry comes
 * from analysis (ComputePlaneAt, ComputeDistribution). DrawPlane calls FlowLegend twice: once to
 * measure the legend's height, which decides the plot's size, and once to draw it. Both routines
 * save and restore the painter.
 */
#include "analysis_window/single_case_pictures.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "analysis/plane_geometry.h"
#include "analysis/shown_numbers.h"

namespace analysiswindow {
namespace {

// Colours safe for colour-blind readers (blue and vermilion of the
// Okabe-Ito set), dark enough on white for a 3:1 contrast of lines.
const QColor ControlsColour(0, 94, 153);
const QColor PatientColour(181, 62, 0);
const QColor CutOffColour(80, 80, 80);
const QColor ShadeColour(0, 114, 178, 60);

QString Shown(const std::string& text) { return QString::fromStdString(text); }

// A number as the axes show it: whole numbers bare, else one decimal.
QString TickText(double value, char separator)
{
    // Uses 0 decimals for a whole value, 1 when one decimal is exact, otherwise 2. The 1e-9
    // tolerance absorbs floating error: 2 → 2 digits none, 2.5 → one, 2.25 → two.
    const bool whole = std::fabs(value - std::round(value)) < 1e-9;
    return Shown(analysis::ShowFixed(value, whole ? 0 : (std::fabs(value * 10 - std::round(value * 10)) < 1e-9 ? 1 : 2),
                                     separator));
}

// Lines are a twelfth of the line height, never thinner than 1 unit.
qreal LineWidth(const QFontMetricsF& m) { return std::max<qreal>(1.0, m.height() / 12); }

QPen Pen(const QColor& colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    // Flat caps make lines end exactly at their points, so legend samples have their stated
    // length.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

struct LegendEntry {
    QPen pen;
    bool marker;  // the patient's marker instead of a line
    QString text;
};

qreal LegendEntryWidth(const QFontMetricsF& m, const LegendEntry& entry)
{
    // An entry takes a 2.5-line sample, a 0.4-line gap, its text, and one line of space before the
    // next entry.
    return 2.9 * m.height() + m.horizontalAdvance(entry.text) + m.height();
}

// The legend's entries flowed into rows of `width`: a line in the entry's
// pen (or the marker), then its text. Returns the height used; with
// draw false it only measures.
qreal FlowLegend(QPainter& painter, QPointF topLeft, qreal width, const std::vector<LegendEntry>& entries, bool draw)
{
    const QFontMetricsF m(painter.font());
    const qreal rowHeight = 1.15 * m.height();
    qreal x = topLeft.x();
    qreal y = topLeft.y();
    for (const LegendEntry& entry : entries) {
        const qreal w = LegendEntryWidth(m, entry);
        // A row wraps only when it already holds an entry, so an entry wider than the row gets a
        // row of its own instead of looping.
        if (x > topLeft.x() && x + w > topLeft.x() + width) {
            x = topLeft.x();
            y += rowHeight;
        }
        if (draw) {
            const qreal sample = 2.5 * m.height();
            const qreal middle = y + m.height() / 2;
            painter.save();
            if (entry.marker) {
                // The patient's marker: filled, with a white outline, as drawn on the plane.
                painter.setPen(Pen(Qt::white, LineWidth(m)));
                painter.setBrush(PatientColour);
                painter.drawEllipse(QPointF(x + sample / 2, middle), m.height() * 0.35, m.height() * 0.35);
            } else {
                painter.setPen(entry.pen);
                painter.drawLine(QPointF(x, middle), QPointF(x + sample, middle));
            }
            painter.restore();
            // The text's baseline is one ascent below the row's top.
            painter.drawText(QPointF(x + sample + m.height() * 0.4, y + m.ascent()), entry.text);
        }
        x += w;
    }
    // The height is rows × 1.15 lines; two rows with a 20-unit line give 46.
    return y + rowHeight - topLeft.y();
}

} // namespace

// Natural sizes in line heights; the report scales them to the page.
QSizeF PlaneSize(const QFontMetricsF& m) { return {m.height() * 24, m.height() * 27}; }

QSizeF DistributionsSize(const QFontMetricsF& m) { return {m.height() * 24, m.height() * 22}; }

void DrawPlane(QPainter& painter, const QRectF& rect, const analysis::SingleCaseResult& result, char separator)
{
    const analysis::SingleCaseNumbers& n = result.numbers;
    // The plane's value range (low–high), cut-offs and contours come from analysis; the drawing
    // only maps them.
    const analysis::PlaneGeometry plane = analysis::ComputePlaneAt(
        n.zX, n.zY, n.correlation, n.df, n.h, n.alpha, n.xHigherIsWorse, n.yHigherIsWorse);
    const QFontMetricsF m(painter.font());
    const qreal line = m.height();
    const qreal width = LineWidth(m);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);

    const QString title = QStringLiteral("Punteggi z del paziente e dei controlli");
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), line), Qt::AlignHCenter, title);

    const std::vector<double> ticks = analysis::AxisTicks(plane.low, plane.high, 8);
    qreal tickWidth = 0;
    for (const double t : ticks)
        tickWidth = std::max(tickWidth, m.horizontalAdvance(TickText(t, separator)));
    // The space left of the plot holds the rotated axis name and the widest tick label.
    const qreal axisSpace = 1.6 * line + tickWidth;
    const qreal top = rect.top() + 1.5 * line;
    const QPen diagonalPen = Pen(Qt::black, width, Qt::DashDotLine);
    const QPen cutPen = Pen(CutOffColour, width * 1.5, Qt::DashLine);
    const std::vector<LegendEntry> legend = {
        {Pen(ControlsColour, width * 2), false, QStringLiteral("50 %")},
        {Pen(ControlsColour, width * 1.6, Qt::DashLine), false, QStringLiteral("95 %")},
        {Pen(ControlsColour, width * 1.6, Qt::DotLine), false, QStringLiteral("99 % dei controlli")},
        {diagonalPen, false, QStringLiteral("nessuna differenza")},
        {cutPen, false, QStringLiteral("soglie del deficit (alfa ") + Shown(result.alphaShown) + QStringLiteral(")")},
        {QPen(), true, QStringLiteral("paziente")},
    };
    const qreal legendWidth = rect.width() - line;
    // A measure-only pass (draw false): the legend's height is known before the plot's size is
    // chosen.
    const qreal legendHeight = FlowLegend(painter, {0, 0}, legendWidth, legend, false) + 0.4 * line;
    const qreal bottomSpace = 2.6 * line + legendHeight;
    // The square's side is the smaller of the width and the height left over, but at least four
    // lines. With 480 by 540, a 20-unit line, 30-unit tick labels and a 54-unit legend, these are
    // 398 and 404, so the side is 398 and the offset is 0.
    const qreal side = std::max<qreal>(line * 4, std::min(rect.width() - line - axisSpace, rect.bottom() - top - bottomSpace));
    // The square plot centred in a wider rectangle.
    const qreal offset = std::max<qreal>(0, (rect.width() - axisSpace - side - line) / 2);
    const qreal left = rect.left() + offset + axisSpace;
    const QRectF area(left, top, side, side);
    // Both axes map the same low–high range, so the no-difference diagonal runs corner to corner.
    // mapY runs upward.
    const auto mapX = [&](double v) { return area.left() + (v - plane.low) / (plane.high - plane.low) * side; };
    const auto mapY = [&](double v) { return area.bottom() - (v - plane.low) / (plane.high - plane.low) * side; };

    // The axes, their ticks and names.
    painter.setPen(Pen(Qt::black, width));
    painter.drawRect(area);
    for (const double t : ticks) {
        const QString text = TickText(t, separator);
        painter.drawLine(QPointF(mapX(t), area.bottom()), QPointF(mapX(t), area.bottom() + line * 0.3));
        painter.drawText(QRectF(mapX(t) - line * 2, area.bottom() + line * 0.3, line * 4, line), Qt::AlignHCenter, text);
        painter.drawLine(QPointF(area.left(), mapY(t)), QPointF(area.left() - line * 0.3, mapY(t)));
        painter.drawText(QRectF(area.left() - line * 0.4 - tickWidth, mapY(t) - line / 2, tickWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.drawText(QRectF(area.left(), area.bottom() + 1.3 * line, side, line), Qt::AlignHCenter,
                     QStringLiteral("z ") + Shown(result.nameX));
    painter.save();
    // The y axis name is drawn after rotating −90° about a point left of the tick labels, at the
    // plot's vertical middle, so it reads bottom to top.
    painter.translate(rect.left() + offset + 0.1 * line, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-side / 2, 0, side, line), Qt::AlignHCenter, QStringLiteral("z ") + Shown(result.nameY));
    painter.restore();

    // Everything until the legend is clipped to the plot area.
    painter.setClipRect(area);
    // The deficit regions beyond the cut-offs, hatched.
    QBrush hatch(CutOffColour, Qt::BDiagPattern);
    // The pattern's lines as far apart on paper as on the screen.
    const qreal patternScale = std::max<qreal>(1.0, line / 16);
    hatch.setTransform(QTransform::fromScale(patternScale, patternScale));
    const double cx = plane.cutX, cy = plane.cutY;
    painter.setPen(Qt::NoPen);
    painter.setBrush(hatch);
    // The x deficit region lies right of the cut when higher is worse, otherwise left of it. The y
    // region is above or below its cut the same way. Opposite hatch directions cross where both
    // regions overlap.
    painter.drawRect(QRectF(QPointF(n.xHigherIsWorse ? mapX(cx) : area.left(), area.top()),
                            QPointF(n.xHigherIsWorse ? area.right() : mapX(cx), area.bottom())));
    QBrush crossHatch(CutOffColour, Qt::FDiagPattern);
    crossHatch.setTransform(hatch.transform());
    painter.setBrush(crossHatch);
    painter.drawRect(QRectF(QPointF(area.left(), n.yHigherIsWorse ? area.top() : mapY(cy)),
                            QPointF(area.right(), n.yHigherIsWorse ? mapY(cy) : area.bottom())));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(cutPen);
    painter.drawLine(QPointF(mapX(cx), area.top()), QPointF(mapX(cx), area.bottom()));
    painter.drawLine(QPointF(area.left(), mapY(cy)), QPointF(area.right(), mapY(cy)));

    // The line of no difference.
    painter.setPen(diagonalPen);
    // The diagonal from (low, low) to (high, high), where both z scores are equal.
    painter.drawLine(QPointF(mapX(plane.low), mapY(plane.low)), QPointF(mapX(plane.high), mapY(plane.high)));

    // The controls' ellipses: solid, dashed, dotted.
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    // The contours take their widths and line styles by index, matching the legend's first three
    // entries: the first is thicker and solid.
    for (std::size_t k = 0; k < plane.contours.size(); ++k) {
        QPainterPath path;
        const auto& points = plane.contours[k].points;
        path.moveTo(mapX(points[0].x), mapY(points[0].y));
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(mapX(points[i].x), mapY(points[i].y));
        painter.setPen(Pen(ControlsColour, width * (k == 0 ? 2.0 : 1.6), styles[k]));
        painter.drawPath(path);
    }

    // The patient.
    const QPointF patient(mapX(n.zX), mapY(n.zY));
    // A white outline and a black crosshair keep the patient visible over the hatching and the
    // contours.
    painter.setPen(Pen(Qt::white, width));
    painter.setBrush(PatientColour);
    painter.drawEllipse(patient, line * 0.45, line * 0.45);
    painter.setPen(Pen(Qt::black, width));
    painter.drawLine(patient - QPointF(line * 0.8, 0), patient + QPointF(line * 0.8, 0));
    painter.drawLine(patient - QPointF(0, line * 0.8), patient + QPointF(0, line * 0.8));
    const QString label = QStringLiteral("Paziente (") + Shown(analysis::ShowStatistic(n.zX, separator))
                          + QStringLiteral("; ") + Shown(analysis::ShowStatistic(n.zY, separator)) + QStringLiteral(")");
    const qreal labelWidth = m.horizontalAdvance(label);
    // The label goes up and to the right of the point. It moves to the left if it would pass the
    // right edge, and below the point if it would pass the top.
    QPointF at = patient + QPointF(line * 0.7, -line * 0.6);
    if (at.x() + labelWidth > area.right())
        at.setX(patient.x() - line * 0.7 - labelWidth);
    if (at.y() - m.ascent() < area.top())
        at.setY(patient.y() + line * 1.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    // A translucent white backing with 2 units of padding keeps the label readable over the lines.
    painter.drawRect(QRectF(at.x() - 2, at.y() - m.ascent(), labelWidth + 4, m.height()));
    painter.setPen(Qt::black);
    painter.drawText(at, label);
    painter.setClipping(false);

    // The legend, under the axis's name, across the whole rectangle.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // Drawn with the same width as measured, so the rows match the height reserved for it.
    FlowLegend(painter, {rect.left() + line * 0.5, area.bottom() + 2.6 * line}, legendWidth, legend, true);
    painter.restore();
}

void DrawDistributions(QPainter& painter, const QRectF& rect, const analysis::SingleCaseResult& result,
                       char separator)
{
    const analysis::SingleCaseNumbers& n = result.numbers;
    const QFontMetricsF m(painter.font());
    const qreal line = m.height();
    const qreal width = LineWidth(m);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    struct Task {
        const analysis::TaskShown* shown;
        double mean, sd, score, zLower, zUpper;
        bool higherIsWorse;
    };
    // Two panels: task X on top and task Y below, each half the rectangle's height.
    const Task tasks[] = {
        {&result.x, n.meanX, n.sdX, n.scoreX, n.zCcLowerX, n.zCcUpperX, n.xHigherIsWorse},
        {&result.y, n.meanY, n.sdY, n.scoreY, n.zCcLowerY, n.zCcUpperY, n.yHigherIsWorse},
    };
    const qreal panelHeight = rect.height() / 2;
    for (int k = 0; k < 2; ++k) {
        const Task& task = tasks[k];
        const QRectF panel(rect.left(), rect.top() + k * panelHeight, rect.width(), panelHeight);
        const analysis::DistributionGeometry d =
            analysis::ComputeDistribution(task.mean, task.sd, task.score, task.zLower, task.zUpper);
        painter.setPen(Qt::black);
        // A long test name is cut rather than drawn past the edges.
        // With covariates the controls like the patient: around the predicted
        // score, with the residual SD.
        const QString title = Shown(task.shown->name)
                              + (result.covariates ? QStringLiteral(": controlli simili (atteso ")
                                                   : QStringLiteral(": controlli (media "))
                              + Shown(analysis::ShowFigure(task.mean, separator)) + QStringLiteral(", DS ")
                              + Shown(analysis::ShowFigure(task.sd, separator)) + QStringLiteral(")");
        painter.drawText(QRectF(panel.left(), panel.top(), panel.width(), line), Qt::AlignHCenter,
                         m.elidedText(title, Qt::ElideMiddle, panel.width()));
        // The plot keeps a one-line margin at each side and 3.3 lines above for the title, the
        // z_CC line and the bracket. It keeps 3.8 lines below for the ticks and two text lines,
        // and is never under two lines tall.
        const QRectF area(panel.left() + line, panel.top() + 3.3 * line, panel.width() - 2 * line,
                          std::max<qreal>(line * 2, panel.height() - 7.1 * line));
        const auto mapX = [&](double v) { return area.left() + (v - d.low) / (d.high - d.low) * area.width(); };
        // The density is scaled so that its peak touches the plot's top.
        const auto mapY = [&](double v) { return area.bottom() - v / d.peak * area.height(); };

        // The controls doing worse than the patient, shaded and hatched.
        QPainterPath shade;
        const bool right = task.higherIsWorse;
        // The shaded path starts at the score on the baseline, follows the curve's points on the
        // worse side, and closes at the plot's corner. It is filled in colour and then hatched, so
        // it shows in greyscale too.
        shade.moveTo(mapX(task.score), area.bottom());
        for (const auto& p : d.curve)
            if (right ? p.x >= task.score : p.x <= task.score)
                shade.lineTo(mapX(p.x), mapY(p.y));
        shade.lineTo(right ? area.right() : area.left(), area.bottom());
        shade.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShadeColour);
        painter.drawPath(shade.simplified());
        QBrush hatch(ControlsColour, Qt::BDiagPattern);
        const qreal patternScale = std::max<qreal>(1.0, line / 16);
        hatch.setTransform(QTransform::fromScale(patternScale, patternScale));
        painter.setBrush(hatch);
        painter.drawPath(shade.simplified());
        painter.setBrush(Qt::NoBrush);

        QPainterPath curve;
        // The curve starts at its first point, so d.curve must not be empty.
        curve.moveTo(mapX(d.curve[0].x), mapY(d.curve[0].y));
        for (const auto& p : d.curve)
            curve.lineTo(mapX(p.x), mapY(p.y));
        painter.setPen(Pen(ControlsColour, width * 2));
        painter.drawPath(curve);

        // The score axis.
        painter.setPen(Pen(Qt::black, width));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        // Each tick label gets a box six lines wide, centred on its tick.
        for (const double t : analysis::AxisTicks(d.low, d.high, 7)) {
            painter.drawLine(QPointF(mapX(t), area.bottom()), QPointF(mapX(t), area.bottom() + line * 0.3));
            painter.drawText(QRectF(mapX(t) - line * 3, area.bottom() + line * 0.3, line * 6, line), Qt::AlignHCenter,
                             TickText(t, separator));
        }

        // The interval of the patient's standing, as a bracket above the curve.
        const qreal bracketY = area.top() - line * 0.6;
        // The interval's ends are clamped to the plotted range; the bracket is skipped unless both
        // ends are finite.
        const qreal lo = mapX(std::clamp(d.intervalLow, d.low, d.high));
        const qreal hi = mapX(std::clamp(d.intervalHigh, d.low, d.high));
        if (std::isfinite(d.intervalLow) && std::isfinite(d.intervalHigh)) {
            painter.setPen(Pen(PatientColour, width * 2));
            painter.drawLine(QPointF(lo, bracketY), QPointF(hi, bracketY));
            painter.drawLine(QPointF(lo, bracketY - line * 0.35), QPointF(lo, bracketY + line * 0.35));
            painter.drawLine(QPointF(hi, bracketY - line * 0.35), QPointF(hi, bracketY + line * 0.35));
        }

        // The patient's score: a thick line with a marker.
        const qreal sx = mapX(task.score);
        painter.setPen(Pen(PatientColour, width * 2.5));
        painter.drawLine(QPointF(sx, bracketY), QPointF(sx, area.bottom()));
        painter.setPen(Pen(Qt::white, width));
        painter.setBrush(PatientColour);
        painter.drawEllipse(QPointF(sx, bracketY), line * 0.35, line * 0.35);
        painter.setBrush(Qt::NoBrush);

        painter.setPen(Qt::black);
        const auto centred = [&](qreal top, const QString& text) {
            painter.drawText(QRectF(panel.left(), top, panel.width(), line), Qt::AlignHCenter, text);
        };
        // The patient's score and percentage sit 1.4 lines under the axis, their interval at 2.5
        // lines; the z_CC line sits just under the panel's title.
        centred(area.bottom() + 1.4 * line,
                QStringLiteral("Paziente: ") + Shown(analysis::ShowFigure(task.score, separator)) + QStringLiteral("; ")
                    + Shown(task.shown->percentCaption).toLower() + QStringLiteral(": ") + Shown(task.shown->percent));
        centred(area.bottom() + 2.5 * line, QStringLiteral("(IC ") + Shown(result.levelShown) + QStringLiteral(" %: ")
                                                + Shown(task.shown->percentInterval) + QStringLiteral(")"));
        centred(panel.top() + 1.1 * line, QStringLiteral("z_CC ") + Shown(task.shown->zCc) + QStringLiteral(" (IC ")
                                              + Shown(result.levelShown) + QStringLiteral(" %: ")
                                              + Shown(task.shown->zCcInterval) + QStringLiteral(")"));
    }
    painter.restore();
}

} // namespace analysiswindow
