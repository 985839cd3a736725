#include "CurveTracer.h"

#include "Intensity.h"

#include <QPainter>
#include <QPen>

QColor curveColor(Curve curve)
{
    return curve == Curve::Slit ? QColor(0, 0, 0) : QColor(255, 0, 0);
}

IntensityFunction curveIntensity(Curve curve)
{
    return curve == Curve::Slit ? SlitIntensity : CircleIntensity;
}

CurvePolyline computeCurve(IntensityFunction intensity, long double diameter, long double wavelength)
{
    using namespace ChartMapping;
    CurvePolyline polyline;
    polyline[0] = QPoint(PenStartX, PenStartY);
    for (int x = FirstColumn; x <= LastColumn; ++x) {
        const int k = x - AxisColumn;
        const long double i = k == 0 ? 1.0L : intensity(columnToAngle(x), diameter, wavelength);
        polyline[static_cast<std::size_t>(x - FirstColumn + 1)] = QPoint(x, intensityToRow(i));
    }
    return polyline;
}

void drawCurve(QPainter &painter, const CurvePolyline &polyline, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
    painter.restore();
}

void traceCurve(QPainter &painter, Curve curve, long double diameter, long double wavelength)
{
    drawCurve(painter, computeCurve(curveIntensity(curve), diameter, wavelength), curveColor(curve));
}
