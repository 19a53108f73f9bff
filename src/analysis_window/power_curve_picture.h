#pragma once
// The planning tab's picture: the power against the number of controls, the
// target and the limit, the answer marked. One drawing routine serves the
// screen and any other painter (a PDF, a printer); every size comes from the
// painter's font, so scale 2 and a large font need nothing else. Lines told
// apart by their pattern and weight as well as by colour (greyscale and
// colour-blind readers).

#include <QRectF>
#include <QWidget>

#include "analysis/planning_model.h"

class QPainter;

namespace analysiswindow {

// Draws curve into rect with painter's font; numbers with decimal. An empty
// curve draws the empty axes with a note.
void DrawPowerCurve(QPainter& painter, const QRectF& rect, const analysis::PowerCurve& curve, char decimal);

// The picture on screen; its accessible description says what it shows.
class PowerCurveView : public QWidget {
    Q_OBJECT
public:
    explicit PowerCurveView(char decimal, QWidget* parent = nullptr);
    void SetCurve(const analysis::PowerCurve& curve, const QString& description);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    analysis::PowerCurve curve_;
    char decimal_;
};

} // namespace analysiswindow
