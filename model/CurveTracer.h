#pragma once

#include "ChartMapping.h"
#include "Intensity.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>

struct TouchedColumns;

/** One traced curve: where the pen starts, then a vertex for each column. */
using CurvePolyline = std::array<QPoint, ChartMapping::ColumnCount + 1>;

/** The curves the chart can show; curveKind() says what each is. */
enum class Curve { Slit, Circle };

/** How many curves the chart can show; curveKind()'s table has a row for each. */
constexpr std::size_t CurveCount = 2;

/** What a curve is; curveKind() has one for each curve. */
struct CurveKind {
    /** The intensity in extended precision, which defines the curve's rows. */
    IntensityFunction intensity;
    /** Its double-precision estimate, from which rows are computed faster (see the source). */
    IntensityEstimate estimate;
    /** The colour the curve is traced in. */
    QRgb color;
    /** The curve's place among the chart's curves, 0 .. CurveCount - 1. */
    std::size_t index;
};

/** What @p curve is: the slit traced in black, the circular hole in pure red. */
const CurveKind &curveKind(Curve curve);

/**
 * Compute the vertices of a curve for aperture size @p diameter and
 * wavelength @p wavelength (both in metres) with @p intensity in extended
 * precision at every column: the definition of the chart's pixels. The
 * centre column is always at row 20.
 */
CurvePolyline computeCurveExact(IntensityFunction intensity, long double diameter, long double wavelength);

/**
 * Draw a computed curve over whatever @p surface shows, erasing nothing: a
 * pen of width 2 in @p color moves to the first vertex and draws a line to
 * each of the others. @p touched, if given, learns which pixels it covered.
 */
void drawCurve(QImage &surface, const CurvePolyline &polyline, const QColor &color, TouchedColumns *touched = nullptr);

/**
 * The vertices of one of the chart's curves: the same as
 * computeCurveExact() with the curve's intensity operation, computed faster
 * from the double-precision estimate (see the source).
 */
CurvePolyline computeCurveFast(Curve curve, long double diameter, long double wavelength);

/** computeCurveFast() and drawCurve() for one of the chart's curves. */
void traceCurve(QImage &surface, Curve curve, long double diameter, long double wavelength);
