#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

class QWidget;

/**
 * The width of the frame a window manager puts around @p window, on each
 * side. On X11 this is what the window manager itself reports
 * (_NET_FRAME_EXTENTS): the toolkit's own estimate leaves out the border
 * of the frame window. Elsewhere, or where the window manager reports
 * nothing, the toolkit's estimate.
 */
QMargins frameExtents(const QWidget *window);

/** The toolkit's own estimate of the frame around @p window. */
QMargins toolkitFrameEstimate(const QWidget *window);

/**
 * Tells when the window manager reports a new frame for a window: on X11
 * a change of the window's _NET_FRAME_EXTENTS. Does nothing elsewhere.
 * The X11 definitions are in platform/FrameExtentsX11.cpp; where no window
 * manager frames the window (a browser tab), platform/FrameExtentsNone.cpp.
 */
class FrameExtentsWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit FrameExtentsWatcher(QWidget *window);
    ~FrameExtentsWatcher() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void changed();

private:
    QWidget *m_window;
    quint32 m_atom = 0;
};
