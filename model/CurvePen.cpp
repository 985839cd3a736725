#include "CurvePen.h"

#include <algorithm>
#include <cstdlib>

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
    return {qRound(point.x() * m_ratio), qRound(point.y() * m_ratio)};
}

void CurvePen::moveTo(QPoint point)
{
    m_position = toDevice(point);
}

void CurvePen::stamp(int x, int y)
{
    const int left = std::max(x - m_nibOffset, 0);
    const int right = std::min(x - m_nibOffset + m_nib, m_width);
    const int top = std::max(y - m_nibOffset, 0);
    const int bottom = std::min(y - m_nibOffset + m_nib, m_height);
    if (left >= right || top >= bottom)
        return;
    for (int row = top; row < bottom; ++row) {
        auto *line = reinterpret_cast<QRgb *>(m_bits + row * m_bytesPerLine);
        std::fill(line + left, line + right, m_color);
    }
    if (m_touched) {
        for (int column = left; column < right; ++column) {
            int &t = m_touched->top[static_cast<std::size_t>(column)];
            int &b = m_touched->bottom[static_cast<std::size_t>(column)];
            t = std::min(t, top);
            b = std::max(b, bottom - 1);
        }
    }
}

void CurvePen::lineTo(QPoint point)
{
    // Bresenham from the current position to the new one, both ends included.
    const QPoint to = toDevice(point);
    int x = m_position.x();
    int y = m_position.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        stamp(x, y);
        if (x == to.x() && y == to.y())
            break;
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
    m_position = to;
}
