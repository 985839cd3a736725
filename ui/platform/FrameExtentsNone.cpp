#include "FrameExtents.h"

#include <QWidget>

// Where no window manager frames the window (a browser tab), the toolkit's
// own estimate is all there is, and nothing reports a change.

FrameExtentsWatcher::FrameExtentsWatcher(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

FrameExtentsWatcher::~FrameExtentsWatcher() = default;

bool FrameExtentsWatcher::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

QMargins frameExtents(const QWidget *window)
{
    return toolkitFrameEstimate(window);
}
