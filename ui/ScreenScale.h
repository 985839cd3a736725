#pragma once

#include <QSize>

class QScreen;

/**
 * The window scaled as a whole, so that all of it fits a screen of any
 * size: the screen's scale factor is the screen's own pixels (in a browser,
 * the page's CSS pixels) per pixel of the window. The window keeps its
 * layout in its own pixels, is drawn at the screen's resolution times the
 * factor, and every pointer position reaches it in its own pixels,
 * fractions kept.
 */
namespace ScreenScale {

/** The largest factor at which @p whole (in the window's pixels) fits @p screen (in the screen's pixels). */
qreal fitting(QSize screen, QSize whole);

/**
 * Scales @p screen by @p factor at once: every window on it is drawn anew at
 * its new resolution, and a full-screen window takes the screen's size in
 * its new pixels.
 */
void apply(QScreen *screen, qreal factor);

/**
 * The factor by which apply() scaled @p screen (1 where it did not), not
 * counting what the platform's own high-DPI scaling adds: one of the
 * window's pixels is 1/96 inch over this factor.
 */
qreal factor(const QScreen *screen);

} // namespace ScreenScale
