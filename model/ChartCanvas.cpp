/*
 * Keeps a traced chart beside its unmarked background and turns records of changed pixels into a
 * region of the screen. Tracing widens a row span for each column a curve covers; restoring copies
 * just those spans back and then empties them, so whoever needs them must read them first.
 * Carrying over another canvas takes both its pixels and its spans. The dirty bands gather the
 * same kind of spans until cleared. Spans count the picture's own pixels, regions logical ones.
 */
#include "ChartCanvas.h"

#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cstring>

ChartCanvas::ChartCanvas(const QImage &background)
    : m_background(background)
    , m_canvas(background.copy()) // never shared: traces write into it
{
    // restore() and keep() move pixels as whole QRgb values, so another depth would make their
    // offsets wrong.
    Q_ASSERT(background.depth() == 32);
    for (TouchedColumns &pixels : m_touched)
        pixels = TouchedColumns(m_canvas.width());
}

void ChartCanvas::trace(Curve curve, const CurvePolyline &polyline)
{
    const CurveKind &kind = curveKind(curve);
    drawCurve(m_canvas, polyline, QColor(kind.color), &m_touched[kind.index]);
}

void ChartCanvas::restore()
{
    // Only the pixels the traces covered differ from the background.
    uchar *to = m_canvas.bits();
    const uchar *from = m_background.constBits();
    const qsizetype bytesPerLine = m_canvas.bytesPerLine();
    // One offset serves both pictures, so their rows must have the same stride.
    Q_ASSERT(m_background.bytesPerLine() == bytesPerLine);
    for (TouchedColumns &pixels : m_touched) {
        const int width = static_cast<int>(pixels.top.size());
        for (int x = 0; x < width; ++x) {
            const int top = pixels.top[static_cast<std::size_t>(x)];
            const int bottom = pixels.bottom[static_cast<std::size_t>(x)];
            for (int y = top; y <= bottom; ++y) {
                const qsizetype offset = y * bytesPerLine + x * static_cast<qsizetype>(sizeof(QRgb));
                *reinterpret_cast<QRgb *>(to + offset) = *reinterpret_cast<const QRgb *>(from + offset);
            }
        }
        // Emptied only after the copy, since the spans alone say what to copy. A pixel under both
        // curves is simply copied twice.
        pixels.clear();
    }
}

void ChartCanvas::keep(const ChartCanvas &earlier, const QRegion &area)
{
    Q_ASSERT(earlier.m_canvas.size() == m_canvas.size());
    const qreal ratio = m_canvas.devicePixelRatio();
    for (const QRect &rect : area) {
        // Rounds outward, so that a partly covered pixel is copied whole: at ratio 1.5, logical
        // column 1 runs from 1.5 to 3 and gives pixels 1 and 2. The clip keeps the memcpy within
        // the rows.
        const QRect pixels
            = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect() & m_canvas.rect();
        const auto bytes = static_cast<std::size_t>(pixels.width()) * sizeof(QRgb);
        const qsizetype left = pixels.left() * static_cast<qsizetype>(sizeof(QRgb));
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            std::memcpy(m_canvas.scanLine(y) + left, earlier.m_canvas.constScanLine(y) + left, bytes);
    }
    // The spans are merged whole, not cut to the area: a later restore() may copy pixels that
    // already match the background.
    for (std::size_t c = 0; c < m_touched.size(); ++c)
        m_touched[c].include(earlier.m_touched[c]);
}

DirtyBands::DirtyBands(int width)
{
    for (TouchedColumns &pixels : m_changed)
        pixels = TouchedColumns(width);
}

void DirtyBands::add(const ChartCanvas::CurvePixels &changed)
{
    for (std::size_t i = 0; i < m_changed.size(); ++i)
        m_changed[i].include(changed[i]);
}

void DirtyBands::clear()
{
    for (TouchedColumns &pixels : m_changed)
        pixels.clear();
}

QRegion DirtyBands::region(qreal ratio) const
{
    // The changes are recorded in the canvas's own pixels; the region covers
    // them whole in logical pixels.
    const int width = static_cast<int>(m_changed[0].top.size());
    const int bandWidth = qCeil(BandWidth * ratio);
    // Edges are inclusive, hence the + 1 and - 1. At ratio 1.5, pixel column 1 alone becomes
    // logical columns 0 to 1.
    const auto logical = [ratio](int left, int top, int right, int bottom) {
        return QRect(QPoint(qFloor(left / ratio), qFloor(top / ratio)),
            QPoint(qCeil((right + 1) / ratio) - 1, qCeil((bottom + 1) / ratio) - 1));
    };
    QVarLengthArray<QRegion, CurveCount * ChartMapping::Width / BandWidth> parts;
    for (int left = 0; left < width; left += bandWidth) {
        const int right = std::min(left + bandWidth, width) - 1;
        std::array<QRect, CurveCount> band;
        for (std::size_t i = 0; i < band.size(); ++i) {
            int top = INT_MAX;
            int bottom = INT_MIN;
            for (int x = left; x <= right; ++x) {
                top = std::min(top, m_changed[i].top[static_cast<std::size_t>(x)]);
                bottom = std::max(bottom, m_changed[i].bottom[static_cast<std::size_t>(x)]);
            }
            // Otherwise the rectangle stays null, and isValid() below skips it.
            if (top <= bottom)
                band[i] = logical(left, top, right, bottom);
        }
        // Curves whose rows overlap or touch in a band make one rectangle
        // there; the rows between curves that run apart stay out.
        for (std::size_t i = 0; i < band.size(); ++i)
            for (std::size_t j = i + 1; j < band.size() && band[i].isValid(); ++j)
                if (band[j].isValid() && band[i].adjusted(0, -1, 0, 1).intersects(band[j])) {
                    // Rows 10 to 20 and 21 to 30 merge too, as the test widens the first by one
                    // row each way.
                    band[i] |= band[j];
                    band[j] = QRect();
                    j = i; // band[i] grew: look at the others again
                }
        for (const QRect &rect : band)
            if (rect.isValid())
                parts.append(QRegion(rect));
    }
    // Unite neighbours pairwise: adding the rectangles one by one to a
    // growing region costs many times as much.
    for (qsizetype count = parts.size(); count > 1; count = (count + 1) / 2)
        for (qsizetype i = 0; i < count; i += 2)
            parts[i / 2] = i + 1 < count ? parts[i] | parts[i + 1] : parts[i];
    // Five parts shrink to 3, 2 and then 1, leaving the union in front; with no parts there is no
    // front to read.
    return parts.isEmpty() ? QRegion() : parts.front();
}
