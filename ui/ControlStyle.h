#pragma once

#include <QProxyStyle>

/**
 * The style of the window's scroll bars and push buttons: the application's
 * style, with scroll bars drawn from cached pictures and a focus frame a
 * projector shows.
 *
 * While a scroll bar is dragged it is repainted at every step. The style
 * draws the bar's long edges pixel by pixel, which the raster engine hands
 * to worker threads: a repaint of the aperture bar took 70 to 100 us on a
 * two-core machine, as long as two curve traces. Here the style draws a
 * bar's three layers once for each look (size, state, palette, resolution):
 * the groove, the thumb and the arrow buttons. A repaint copies the groove,
 * the thumb at its place and the buttons over it, pixel for pixel what the
 * style draws, so that a drag to a position never seen before costs no more
 * than any other.
 *
 * A scroll bar or push button with the keyboard focus shows it with a frame
 * in the highlight colour, two pixels wide, as the window's style sheet
 * frames edit fields and check boxes: Fusion draws no focus on a scroll bar,
 * and only a thin outline on a button.
 */
class ControlStyle : public QProxyStyle
{
    Q_OBJECT

public:
    /** A proxy for the style named @p key (as QStyleFactory knows it). */
    explicit ControlStyle(const QString &key);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;

    /** The keyboard focus frame, drawn over a control that has the focus. */
    static void drawFocusFrame(const QStyleOption &option, QPainter *painter);
};
