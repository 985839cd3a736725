#pragma once

#include <QProxyStyle>

/**
 * The application's style, with each picture of a scroll bar drawn once and
 * then reused.
 *
 * While a scroll bar is dragged it is repainted at every step, and the
 * style draws its long edges pixel by pixel: on a slow machine that took as
 * long as the whole chart's redraw. Here every look of the bar (size,
 * position, range, state, palette, resolution) is drawn once into a cached
 * picture, pixel for pixel as the style draws it, and afterwards just copied.
 */
class ScrollBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    /** A proxy for the style named @p key (as QStyleFactory knows it). */
    explicit ScrollBarStyle(const QString &key);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};
