#pragma once

#include <QRgb>

/** Whether @p c is the grey of the chart's axes, give or take the rounding of a blend. */
inline bool isAxisGrey(QRgb c)
{
    const auto grey = [](int v) { return v >= 135 && v <= 137; };
    return grey(qRed(c)) && grey(qGreen(c)) && grey(qBlue(c));
}
