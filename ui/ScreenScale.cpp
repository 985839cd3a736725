#include "ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace ScreenScale {

qreal fitting(QSize screen, QSize whole)
{
    if (screen.isEmpty() || whole.isEmpty())
        return 1.0;
    return std::min(qreal(screen.width()) / whole.width(), qreal(screen.height()) / whole.height());
}

namespace {
// Where a screen keeps the factor that apply() gave it.
constexpr char Property[] = "ondulixScale";
}

qreal factor(const QScreen *screen)
{
    const QVariant set = screen ? screen->property(Property) : QVariant();
    return set.isValid() ? set.toReal() : 1.0;
}

void apply(QScreen *screen, qreal factor)
{
    if (factor == ScreenScale::factor(screen))
        return;
    screen->setProperty(Property, factor);
    // The screen takes its new size in the window's pixels at once (and
    // says so through QScreen::geometryChanged).
    QHighDpiScaling::setScreenFactor(screen, factor);
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->handle() || window->screen() != screen)
            continue;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        QWindowSystemInterface::handleWindowDevicePixelRatioChanged<QWindowSystemInterface::SynchronousDelivery>(
            window);
#else
        // Before Qt 6.6 (Debian 12's desktop) a window shown already has no
        // way to learn of it: there only a window shown afterwards is scaled.
        // The browser's Qt is newer.
        continue;
#endif
        if (window->windowStates() & Qt::WindowFullScreen)
            window->handle()->setGeometry(screen->handle()->geometry());
    }
}

} // namespace ScreenScale
