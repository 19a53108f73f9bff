/*
 * Draws a power curve into a rectangle of any painter and shows it in a widget. DrawPowerCurve
 * derives every length from the painter's font metrics and reserves margins for the labels. It
 * then draws the grid, frame, ticks and axis names before anything else, so an empty curve still
 * leaves labelled axes. The curve, its limit and target lines and the marked answer are clipped to
 * a slightly enlarged plot, and the legend comes after clipping is turned off. PowerCurveView only
 * keeps the curve and the separator, and repaints through the same routine with its own font.
 */
#include "analysis_window/power_curve_picture.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace analysiswindow {
namespace {

// Colours with at least 4.5:1 against white, and far apart for the common
// colour-vision deficiencies: a dark blue curve, an orange-brown target, a
// black limit; each has its own line pattern too.
const QColor CurveColour(0x1f, 0x4e, 0x9a);
const QColor TargetColour(0xa0, 0x4a, 0x00);
const QColor LimitColour(0x20, 0x20, 0x20);
const QColor GridColour(0xd8, 0xd8, 0xd8);

// Turns the analysis layer's std::string labels into QString for drawing.
QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

void DrawPowerCurve(QPainter& painter, const QRectF& rect, const analysis::PowerCurve& curve, char decimal)
{
    // Every return below is preceded by restore(), so the caller's pen, brush, clip and render
    // hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Measured against the painter's device, so a high-resolution PDF or printer gets lengths in
    // its own units rather than the screen's.
    const QFontMetricsF fm(painter.font(), painter.device());
    const double line = fm.height();
    const double em = fm.horizontalAdvance(QLatin1Char('M'));
    // Pen widths grow with the line height but never drop below 1 and 2 units; a 32-unit line
    // gives thin 2 and thick about 4.6.
    const double thin = std::max(1.0, line / 16);
    const double thick = std::max(2.0, line / 7);
    painter.fillRect(rect, Qt::white);

    // The widest power label sets the left margin, so every label fits beside its tick.
    const std::vector<analysis::AxisTick> powerTicks = analysis::PowerTicks(decimal);
    double labelWidth = 0;
    for (const auto& t : powerTicks)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(Q(t.label)));
    const double tick = em / 2;
    // The plot: room on the left for the power's labels, above for the
    // axis's name, below for the n labels and the axis's name.
    const QRectF plot(rect.left() + labelWidth + tick + em, rect.top() + 1.6 * line,
                      rect.width() - labelWidth - tick - 2.5 * em, rect.height() - 4.4 * line);
    // The plot keeps 1.6 lines above and 2.8 lines below, and 1.5 em on the right. When less than
    // 4 em by 3 lines is left, only the white background is painted.
    if (plot.width() < 4 * em || plot.height() < 3 * line) {
        painter.restore();
        return;
    }
    // X takes its fraction of the width from analysis::SampleSizePosition, so the axis's scale is
    // decided there. Y clamps power to [0, 1], so an out-of-range value lies on the frame; with
    // the bottom at 300 and a height of 200, power 0.8 lands at 140.
    const auto X = [&](double n) { return plot.left() + analysis::SampleSizePosition(curve, n) * plot.width(); };
    const auto Y = [&](double p) { return plot.bottom() - std::clamp(p, 0.0, 1.0) * plot.height(); };

    // The grid goes first so that the frame, ticks and curve are drawn over it.
    painter.setPen(QPen(GridColour, thin));
    for (const auto& t : powerTicks)
        painter.drawLine(QPointF(plot.left(), Y(t.at)), QPointF(plot.right(), Y(t.at)));

    painter.setPen(QPen(Qt::black, thin));
    painter.drawRect(plot);
    for (const auto& t : powerTicks) {
        const double y = Y(t.at);
        painter.drawLine(QPointF(plot.left() - tick, y), QPointF(plot.left(), y));
        painter.drawText(QRectF(rect.left(), y - line / 2, labelWidth + em / 2, line),
                         Qt::AlignRight | Qt::AlignVCenter, Q(t.label));
    }
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Potenza"));
    // The n ticks are skipped when nLast is not above nFirst; each tick's at is a fraction of the
    // plot's width, as in X.
    if (curve.nLast > curve.nFirst) {
        for (const auto& t : analysis::SampleSizeTicks(curve)) {
            const double x = plot.left() + t.at * plot.width();
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
            const double w = fm.horizontalAdvance(Q(t.label)) + em;
            painter.drawText(QRectF(x - w / 2, plot.bottom() + tick, w, line), Qt::AlignCenter, Q(t.label));
        }
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + tick + 1.2 * line, plot.width(), line), Qt::AlignCenter,
                     curve.logAxis ? QStringLiteral("Numero di controlli (scala logaritmica)")
                                   : QStringLiteral("Numero di controlli"));
    // With no points, the axes and their names stay and a note fills the plot; the path below
    // needs points.front().
    if (curve.points.empty()) {
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Nessun calcolo"));
        painter.restore();
        return;
    }

    // The clip is the plot grown by one thick pen width, so lines at power 0 or 1 keep their full
    // width without running over the labels.
    painter.setClipRect(plot.adjusted(-thick, -thick, thick, thick));
    // The limit: dotted, black; the target: dashed, orange-brown.
    painter.setPen(QPen(LimitColour, thick * 0.75, Qt::DotLine, Qt::FlatCap));
    painter.drawLine(QPointF(plot.left(), Y(curve.limit)), QPointF(plot.right(), Y(curve.limit)));
    // A negative target means there is no target: no line here and no legend entry below.
    if (curve.target >= 0) {
        painter.setPen(QPen(TargetColour, thick * 0.75, Qt::DashLine, Qt::FlatCap));
        painter.drawLine(QPointF(plot.left(), Y(curve.target)), QPointF(plot.right(), Y(curve.target)));
    }
    QPainterPath path;
    path.moveTo(X(curve.points.front().n), Y(curve.points.front().power));
    for (const auto& p : curve.points)
        path.lineTo(X(p.n), Y(p.power));
    painter.setPen(QPen(CurveColour, thick, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    // A positive markedN marks the answer: a dash-dot drop to the n axis, a dot, and an "n = …"
    // label.
    if (curve.markedN > 0) {
        const QPointF at(X(curve.markedN), Y(curve.markedPower));
        painter.setPen(QPen(Qt::black, thin, Qt::DashDotLine));
        painter.drawLine(at, QPointF(at.x(), plot.bottom()));
        painter.setPen(QPen(Qt::black, thin));
        painter.setBrush(Qt::black);
        painter.drawEllipse(at, line / 4, line / 4);
        const QString label = QStringLiteral("n = %1").arg(curve.markedN);
        // The label beside the point, where it crosses neither the limit's
        // nor the target's line if it can.
        const double w = fm.horizontalAdvance(label);
        // The label sits half an em to the right of the point when it fits before the plot's right
        // edge, otherwise to its left.
        const double x = at.x() + em / 2 + w < plot.right() ? at.x() + em / 2 : at.x() - em / 2 - w;
        const auto crosses = [&](double y) {
            const auto across = [&](double lineY) { return lineY >= y - thick && lineY <= y + line + thick; };
            return across(Y(curve.limit)) || (curve.target >= 0 && across(Y(curve.target)));
        };
        // The candidates are tried in order: above, below, further above, further below. The first
        // one inside the plot whose band, widened by a thick width, holds neither line wins; if
        // none qualifies, the first stays. With the point at y 100 and a line of 20, the
        // candidates are 74, 106, 54 and 126.
        double y = at.y() - 1.3 * line;
        for (const double candidate : {at.y() - 1.3 * line, at.y() + 0.3 * line, at.y() - 2.3 * line,
                                       at.y() + 1.3 * line}) {
            if (candidate > plot.top() && candidate + line < plot.bottom() && !crosses(candidate)) {
                y = candidate;
                break;
            }
        }
        // A mostly opaque white backing keeps the label readable over the curve and the grid.
        painter.fillRect(QRectF(x, y, w, line), QColor(255, 255, 255, 220));
        painter.drawText(QRectF(x, y, w, line), Qt::AlignCenter, label);
    }
    // Clipping is switched off before the legend, which has its own box.
    painter.setClipping(false);

    // The legend, at the plot's lower right where the curve seldom goes.
    struct Entry {
        QString text;
        QPen pen;
    };
    // The legend's pens repeat the curve, target and limit pens, so every sample matches its line.
    std::vector<Entry> legend{{QStringLiteral("Potenza"), QPen(CurveColour, thick, Qt::SolidLine, Qt::FlatCap)}};
    if (curve.target >= 0)
        legend.push_back({QStringLiteral("Potenza desiderata"), QPen(TargetColour, thick * 0.75, Qt::DashLine,
                                                                      Qt::FlatCap)});
    legend.push_back({QStringLiteral("Limite"), QPen(LimitColour, thick * 0.75, Qt::DotLine, Qt::FlatCap)});
    double textWidth = 0;
    for (const auto& e : legend)
        textWidth = std::max(textWidth, fm.horizontalAdvance(e.text));
    const double sample = 2.5 * em;
    // The box ends half an em inside the plot's right edge and a quarter line above its bottom.
    // With three entries and a 20-unit line, it starts 70 units above the bottom and is 65 units
    // tall.
    const QRectF box(plot.right() - textWidth - sample - 1.5 * em, plot.bottom() - legend.size() * line - line / 2,
                     textWidth + sample + em, legend.size() * line + line / 4);
    painter.setPen(QPen(Qt::black, thin));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        // Each row is one line high, starting an eighth of a line below the box's top; its sample
        // stroke runs across the row's middle.
        const double y = box.top() + line / 8 + i * line;
        painter.setPen(legend[i].pen);
        painter.drawLine(QPointF(box.left() + em / 2, y + line / 2), QPointF(box.left() + em / 2 + sample - em / 2,
                                                                              y + line / 2));
        painter.setPen(QPen(Qt::black, thin));
        painter.drawText(QRectF(box.left() + sample + em / 2, y, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                         legend[i].text);
    }
    painter.restore();
}

// The object name identifies the widget; the accessible name is what screen readers announce.
PowerCurveView::PowerCurveView(char decimal, QWidget* parent) : QWidget(parent), decimal_(decimal)
{
    setObjectName(QStringLiteral("graficoPotenza"));
    setAccessibleName(QStringLiteral("Grafico della potenza"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps a copy of the curve, sets the description that screen readers read, and schedules a
// repaint.
void PowerCurveView::SetCurve(const analysis::PowerCurve& curve, const QString& description)
{
    curve_ = curve;
    setAccessibleDescription(description);
    update();
}

// The preferred size is 30 em by 16 lines; the minimum below is 18 em by 11 lines, both from the
// widget's font.
QSize PowerCurveView::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QLatin1Char('M')) * 30, fm.height() * 16};
}

QSize PowerCurveView::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QLatin1Char('M')) * 18, fm.height() * 11};
}

void PowerCurveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget's font is set on the painter, so the drawing's measurements agree with the size
    // hints.
    painter.setFont(font());
    DrawPowerCurve(painter, QRectF(rect()), curve_, decimal_);
}

} // namespace analysiswindow
