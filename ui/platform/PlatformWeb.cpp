#include "Platform.h"

#include "Accessibility.h"
#include "ScreenScale.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <qpa/qplatformscreen.h>

#include <emscripten.h>
#include <emscripten/bind.h>

#include <utility>

namespace {

// What to do when the browser refuses the latest copy.
std::function<void()> &refusal()
{
    static std::function<void()> pending;
    return pending;
}

void clipboardRefused()
{
    // Called from the browser's promise; the program hears of it in its own event loop.
    QTimer::singleShot(0, [] {
        if (auto refused = std::exchange(refusal(), {}))
            refused();
    });
}

// The window on the page as a whole, scaled to the largest size at which it
// fits the page's screen element, whatever that size is (a phone, a tablet
// in either orientation, a learning platform's frame, a whiteboard), and
// again whenever the element changes its size.
class WindowFit : public QObject
{
public:
    WindowFit(QWidget *window, QSize whole)
        : QObject(window)
        , m_window(window)
        , m_whole(whole)
    {
        connect(m_window->screen(), &QScreen::geometryChanged, this, &WindowFit::fit);
        fit();
    }

private:
    void fit()
    {
        QScreen *screen = m_window->screen();
        // In the page's pixels; none while the page hides the program.
        const QSize page = screen->handle()->geometry().size();
        if (!page.isEmpty())
            ScreenScale::apply(screen, ScreenScale::fitting(page, m_whole));
    }

    QWidget *m_window;
    QSize m_whole;
};

} // namespace

// The page shows the box of the window's proportions that fits it, on a
// screen that stays the whole page (see index.html).
EM_JS(void, ondulix_fit_screen, (int width, int height), {
    if (typeof window.ondulixFitScreen === 'function')
        window.ondulixFitScreen(width, height);
});

EMSCRIPTEN_BINDINGS(ondulix_platform)
{
    emscripten::function("ondulixClipboardRefused", &clipboardRefused);
}

// The picture goes to the system clipboard through the browser's Clipboard
// API, as PNG. It must be called while the click that asked for it is being
// handled: browsers let a page write to the clipboard only then.
EM_JS(void, ondulix_write_png, (const unsigned char *data, int size), {
    const refuse = () => Module.ondulixClipboardRefused();
    try {
        if (!window.isSecureContext || !navigator.clipboard || !navigator.clipboard.write
            || typeof ClipboardItem === 'undefined') {
            refuse();
            return;
        }
        const blob = new Blob([HEAPU8.slice(data, data + size)], { type: 'image/png' });
        navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]).catch(refuse);
    } catch (e) {
        refuse();
    }
});

namespace Platform {

void setUpApplication()
{
    leaveHiddenOutOfUpdates();
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &name : fonts.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}

void showMainWindow(QWidget *window, QSize whole)
{
    // The browser tab is the window: no title bar or border of the toolkit's
    // own in the page, and the window follows the page's size, scaled.
    ondulix_fit_screen(whole.width(), whole.height());
    new WindowFit(window, whole);
    window->showFullScreen();
}

int run(std::shared_ptr<void> program)
{
    // What the toolkit's loop would set up first: the application as the
    // root of the accessible tree, which the page's mirror of it starts from.
    QAccessible::setRootObject(qApp);
    static std::shared_ptr<void> kept;
    kept = std::move(program);
    return 0;
}

void copyImage(const QImage &image, std::function<void()> refused)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        refused();
        return;
    }
    refusal() = std::move(refused);
    ondulix_write_png(reinterpret_cast<const unsigned char *>(png.constData()), int(png.size()));
}

void valueTextChanged(QWidget *control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible || !accessible->valueInterface())
        return;
    QAccessibleValueChangeEvent event(control, accessible->valueInterface()->currentValue());
    QAccessible::updateAccessibility(&event);
}

void programEnded()
{
    // Ends the runtime; the page hears of it and says that the program has ended.
    QTimer::singleShot(0, [] { emscripten_force_exit(0); });
}

} // namespace Platform
