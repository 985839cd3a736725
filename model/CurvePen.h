#pragma once

#include "TouchedColumns.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <vector>

/**
 * A pen with move-to and line-to, drawing straight, aliased lines onto a
 * 32-bit picture with a square nib. Coordinates are the picture's logical
 * pixels; on a picture with a device pixel ratio the lines are drawn at the
 * picture's own resolution, so a pen of width 2 covers the 2 x 2 logical
 * pixels up and left of each point it passes. Drawing outside the picture is
 * clipped.
 */
class CurvePen
{
public:
    CurvePen(QImage &target, const QColor &color, int width, TouchedColumns *touched = nullptr);

    void moveTo(QPoint point);
    void lineTo(QPoint point);

private:
    QPoint toDevice(QPoint point) const;

    uchar *m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
    int m_height;
    QRgb m_color;
    qreal m_ratio;
    int m_nib;
    int m_nibOffset;
    TouchedColumns *m_touched;
    QPoint m_position;
    std::vector<int> m_runTop; // per column of the current line
    std::vector<int> m_runBottom;
};
