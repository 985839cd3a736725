#pragma once

#include "CurveTracer.h"
#include "TouchedColumns.h"

#include <QImage>
#include <QRegion>

#include <array>

/**
 * The chart's picture at one resolution, in two layers: the background,
 * and the canvas the curves are traced over, a later trace on top of an
 * earlier one. For each curve it records the pixels its traces have covered
 * since the background was last restored. Only those pixels differ from the
 * background, so that a restore copies just them.
 */
class ChartCanvas
{
public:
    /** The pixels each curve has touched. Kept apart: where the
        curves run far apart, the rows between them need neither restoring
        nor putting on screen. */
    using CurvePixels = std::array<TouchedColumns, CurveCount>;

    /** A null canvas, which has no pixels. */
    ChartCanvas() = default;

    /** A canvas that shows @p background (32 bits per pixel). */
    explicit ChartCanvas(const QImage &background);

    bool isNull() const { return m_canvas.isNull(); }

    /** What the canvas shows. */
    const QImage &image() const { return m_canvas; }

    const QImage &background() const { return m_background; }

    /** The pixels each curve's traces have covered since the last restore(). */
    const CurvePixels &touched() const { return m_touched; }

    /** Trace @p polyline of @p curve in the curve's colour over what the canvas shows. */
    void trace(Curve curve, const CurvePolyline &polyline);

    /** Cover everything traced so far with the background. */
    void restore();

    /**
     * Put back the pixels @p earlier shows inside @p area (in logical
     * pixels), and take on its traces, so that a later restore() covers both
     * the earlier and the present ones. @p earlier has this canvas's size.
     */
    void keep(const ChartCanvas &earlier, const QRegion &area);

private:
    QImage m_background;
    QImage m_canvas;
    CurvePixels m_touched;
};

/**
 * The pixels of a canvas changed since it was last put on screen, and the
 * region of the screen that covers them.
 */
class DirtyBands
{
public:
    /** The width, in logical pixels, of the bands of columns the region is made of. */
    static constexpr int BandWidth = 32;

    /** Nothing changed yet, on a canvas @p width pixels wide. */
    explicit DirtyBands(int width = 0);

    /** Add the pixels each curve has touched (of the same width). */
    void add(const ChartCanvas::CurvePixels &changed);

    /** Forget every change. */
    void clear();

    /**
     * The region covering every changed pixel, in the logical pixels of a
     * canvas of device pixel ratio @p ratio. For each band of BandWidth
     * logical columns and each curve one rectangle, from the highest to the
     * lowest row changed; the rectangles of curves whose rows touch or
     * overlap are one. A few dozen rectangles for whole curves,
     * and a small part of their bounding box wherever the curves are not steep.
     */
    QRegion region(qreal ratio = 1.0) const;

private:
    ChartCanvas::CurvePixels m_changed;
};
