/*
 * Reads the width of the window manager's frame from the window's _NET_FRAME_EXTENTS property and
 * reports when that property changes. The watcher filters the application's native events and
 * emits changed() without any sizes, so a receiver has to call frameExtents() for the new ones.
 * Without an X11 connection or a well-formed property, the toolkit's estimate is returned instead.
 */
#include "FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t *x11Connection()
{
    // Null when Qt runs on another platform plugin, such as Wayland.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t extentsAtom(xcb_connection_t *connection)
{
    static constexpr char Name[] = "_NET_FRAME_EXTENTS";
    // Passing false creates the atom if it does not exist yet, so it can be compared before any
    // window manager has used it. The reply is the caller's to free.
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof Name - 1, Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

FrameExtentsWatcher::FrameExtentsWatcher(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (xcb_connection_t *connection = x11Connection()) {
        m_atom = extentsAtom(connection);
        qGuiApp->installNativeEventFilter(this);
    }
}

FrameExtentsWatcher::~FrameExtentsWatcher()
{
    if (m_atom != XCB_ATOM_NONE)
        qGuiApp->removeNativeEventFilter(this);
}

bool FrameExtentsWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client; masking it off lets 0x9c match as 0x1c, a
    // property notification.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    // winId() would create a native window if there were none, so the created state is tested
    // first.
    if (notify->atom == m_atom && m_window->testAttribute(Qt::WA_WState_Created)
        && notify->window == static_cast<xcb_window_t>(m_window->winId()))
        emit changed();
    return false;
}

QMargins frameExtents(const QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_atom_t atom = connection ? extentsAtom(connection) : xcb_atom_t(XCB_ATOM_NONE);
    if (atom == XCB_ATOM_NONE)
        return toolkitFrameEstimate(window);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, false, static_cast<xcb_window_t>(window->winId()), atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QMargins extents = toolkitFrameEstimate(window);
    // Four cardinals: left, right, top, bottom.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4 * 4) {
        quint32 value[4];
        std::memcpy(value, xcb_get_property_value(reply), sizeof value);
        // The property's order differs from that of QMargins (left, top, right, bottom): 4, 5, 30,
        // 6 becomes QMargins(4, 30, 5, 6).
        extents = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }
    std::free(reply);
    return extents;
}
