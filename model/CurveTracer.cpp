#include "CurveTracer.h"

#include "CurvePen.h"
#include "Intensity.h"
#include "VectorState.h"

#include <cmath>
#include <iterator>

namespace {

// The tracer computes each row from the double-precision estimate of its
// intensity (Intensity.h). The estimate differs from the extended value by far
// less than 1e-12 in 600 I, so where 600 I is not within RowTieMargin of a
// half the row it gives is the same; near a half the extended operation
// decides. A double sine costs a fraction of an extended one.
constexpr double RowTieMargin = 1e-7;

// The angle step in double precision, the same number the estimate has
// always been given.
constexpr double RadiansPerColumnDouble = static_cast<double>(ChartMapping::RadiansPerColumn);
static_assert(RadiansPerColumnDouble == 1e-4);

} // namespace

const CurveKind &curveKind(Curve curve)
{
    static constexpr CurveKind kinds[] = {
        { SlitIntensity, SlitIntensityEstimate, qRgb(0, 0, 0), 0 },
        { CircleIntensity, CircleIntensityEstimate, qRgb(255, 0, 0), 1 },
    };
    static_assert(std::size(kinds) == CurveCount, "one kind for each curve");
    const CurveKind &kind = kinds[static_cast<std::size_t>(curve)];
    Q_ASSERT(kind.index == static_cast<std::size_t>(curve));
    return kind;
}

CurvePolyline computeCurveExact(IntensityFunction intensity, long double diameter, long double wavelength)
{
    using namespace ChartMapping;
    clearUpperVectorState();
    CurvePolyline polyline;
    polyline[0] = QPoint(PenStartX, PenStartY);
    for (int x = FirstColumn; x <= LastColumn; ++x) {
        const int k = x - AxisColumn;
        const long double i = k == 0 ? 1.0L : intensity(columnToAngle(x), diameter, wavelength);
        polyline[static_cast<std::size_t>(x - FirstColumn + 1)] = QPoint(x, intensityToRow(i));
    }
    return polyline;
}

CurvePolyline computeCurveFast(Curve curve, long double diameter, long double wavelength)
{
    using namespace ChartMapping;
    clearUpperVectorState();
    const CurveKind &kind = curveKind(curve);
    const double d = static_cast<double>(diameter);
    const double l = static_cast<double>(wavelength);
    CurvePolyline polyline;
    polyline[0] = QPoint(PenStartX, PenStartY);
    for (int x = FirstColumn; x <= LastColumn; ++x) {
        const int k = x - AxisColumn;
        int row = BaselineRow - RowsPerUnit;
        if (k != 0) {
            const double scaled = RowsPerUnit * kind.estimate(k * RadiansPerColumnDouble, d, l);
            const double rounded = std::nearbyint(scaled);
            if (std::fabs(std::fabs(scaled - rounded) - 0.5) > RowTieMargin)
                row = BaselineRow - static_cast<int>(rounded);
            else
                row = intensityToRow(kind.intensity(columnToAngle(x), diameter, wavelength));
        }
        polyline[static_cast<std::size_t>(x - FirstColumn + 1)] = QPoint(x, row);
    }
    return polyline;
}

void drawCurve(QImage &surface, const CurvePolyline &polyline, const QColor &color, TouchedColumns *touched)
{
    clearUpperVectorState();
    CurvePen pen(surface, color, 2, touched);
    pen.moveTo(polyline.front());
    for (std::size_t i = 1; i < polyline.size(); ++i)
        pen.lineTo(polyline[i]);
}

void traceCurve(QImage &surface, Curve curve, long double diameter, long double wavelength)
{
    drawCurve(surface, computeCurveFast(curve, diameter, wavelength), QColor(curveKind(curve).color));
}
