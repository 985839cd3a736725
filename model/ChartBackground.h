#pragma once

#include <QImage>

/**
 * The chart's background picture, drawn to the chart mapping: a white field,
 * the two grey axes, six ticks under the horizontal axis, the labels of the
 * three right-hand ticks and the caption "Winkel α" with an arrow.
 * The picture covers 640 x 680 logical pixels; @p devicePixelRatio > 1 draws
 * it at that resolution rather than scaling it up.
 */
QImage renderChartBackground(qreal devicePixelRatio = 1.0);

namespace ChartBackground {

/** The grey of every axis element. */
constexpr QRgb AxisGrey = 0xff888888; // RGB 136, 136, 136

/** Where the labels' ink lies: centre column, top and bottom row. */
struct LabelBox {
    const char *text;
    int centreX;
};
constexpr int LabelTop = 636;
constexpr int LabelBottom = 649;
constexpr LabelBox TickLabels[] = { { "0,5", 407 }, { "1,0", 495 }, { "1,5", 583 } };

constexpr int CaptionLeft = 436;
constexpr int CaptionRight = 506;
constexpr int CaptionTop = 657;
constexpr int CaptionBottom = 669;
constexpr int ArrowLeft = 515;
constexpr int ArrowRight = 578;

} // namespace ChartBackground
