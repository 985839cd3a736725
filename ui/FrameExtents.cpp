/*
 * Derives each side's frame width from the window's outer and inner rectangles, both in screen
 * coordinates.
 */
#include "FrameExtents.h"

#include <QWidget>

QMargins toolkitFrameEstimate(const QWidget *window)
{
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    return { client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom() };
}
