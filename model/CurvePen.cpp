/*
 * Draws each line segment in two passes. The first walks the line and notes, for each column, the
 * rows it passes; the second widens these runs by the nib, clips them to the picture and fills
 * them column by column. Each segment starts where the last one ended, so a path is one moveTo()
 * followed by lineTo() calls.
 */
#include "CurvePen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// Holds a raw pointer into the target's pixels, so the target must outlive the pen and keep its
// buffer. The nib is computed from m_ratio and its offset from m_nib, which relies on the order
// the members are declared in.
CurvePen::CurvePen(QImage &target, const QColor &color, int width, TouchedColumns *touched)
    : m_bits(target.bits())
    , m_bytesPerLine(target.bytesPerLine())
    , m_width(target.width())
    , m_height(target.height())
    , m_color(color.rgb())
    , m_ratio(target.devicePixelRatio())
    , m_nib(std::max(1, qRound(width * m_ratio)))
    , m_nibOffset(m_nib / 2)
    , m_touched(touched)
{
    Q_ASSERT(target.depth() == 32);
    Q_ASSERT(!touched || static_cast<int>(touched->top.size()) == m_width);
}

QPoint CurvePen::toDevice(QPoint point) const
{
    return { qRound(point.x() * m_ratio), qRound(point.y() * m_ratio) };
}

void CurvePen::moveTo(QPoint point)
{
    m_position = toDevice(point);
}

void CurvePen::lineTo(QPoint point)
{
    const QPoint from = m_position;
    const QPoint to = toDevice(point);
    m_position = to;

    // Bresenham from one end to the other, both included, keeping the run of
    // rows the line passes in each of its columns.
    const int left = std::min(from.x(), to.x());
    const int right = std::max(from.x(), to.x());
    // Indexed from the segment's own left end, so columns off the picture, such as a start at x =
    // -20, are valid here.
    m_runTop.assign(static_cast<std::size_t>(right - left + 1), INT_MAX);
    m_runBottom.assign(static_cast<std::size_t>(right - left + 1), INT_MIN);
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        const auto i = static_cast<std::size_t>(x - left);
        m_runTop[i] = std::min(m_runTop[i], y);
        m_runBottom[i] = std::max(m_runBottom[i], y);
        if (x == to.x() && y == to.y())
            break;
        // Both tests use this one value, so a step may go sideways and down or up at once. From
        // (0, 0) to (2, 5) the runs are rows 0-1, 2-3 and 4-5.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }

    // The nib at line pixel (x, y) covers columns x - offset .. x - offset +
    // nib - 1 and the same rows. The line's runs are connected, so in each
    // column the nib covers one unbroken run of rows.
    for (int column = std::max(left - m_nibOffset, 0); column <= std::min(right - m_nibOffset + m_nib - 1, m_width - 1);
         ++column) {
        // In that example, with a nib of 2 and offset 1, column 1 gathers line columns 1 and 2,
        // rows 2 to 5, and is filled from row 1 to 5.
        int top = INT_MAX;
        int bottom = INT_MIN;
        for (int lx = std::max(left, column + m_nibOffset - m_nib + 1); lx <= std::min(right, column + m_nibOffset);
             ++lx) {
            top = std::min(top, m_runTop[static_cast<std::size_t>(lx - left)]);
            bottom = std::max(bottom, m_runBottom[static_cast<std::size_t>(lx - left)]);
        }
        top = std::max(top - m_nibOffset, 0);
        bottom = std::min(bottom - m_nibOffset + m_nib - 1, m_height - 1);
        if (top > bottom)
            continue;
        uchar *pixel = m_bits + top * m_bytesPerLine + column * static_cast<qsizetype>(sizeof(QRgb));
        for (int row = top; row <= bottom; ++row, pixel += m_bytesPerLine)
            *reinterpret_cast<QRgb *>(pixel) = m_color;
        if (m_touched) {
            // Records the rows after clipping, so they can index the picture directly.
            int &t = m_touched->top[static_cast<std::size_t>(column)];
            int &b = m_touched->bottom[static_cast<std::size_t>(column)];
            t = std::min(t, top);
            b = std::max(b, bottom);
        }
    }
}
