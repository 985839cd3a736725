#pragma once

#include <QSize>

#include <functional>
#include <memory>

class QImage;
class QWidget;

/**
 * What the program does differently on a desktop and in a browser tab. Each
 * platform defines these in a file of its own under platform/, and the
 * build picks the one for its target.
 */
namespace Platform {

/**
 * What the application needs before its first window. A desktop has the
 * fonts the program asks for (its package depends on them); a browser has
 * none, and the program brings its own as resources.
 */
void setUpApplication();

/**
 * Shows the program's window as the main window: maximised on a desktop.
 * In a browser the page is the screen: the window is scaled as a whole to
 * the largest size at which all of it (@p whole, in its own pixels) fits
 * the page, and follows the page's size.
 */
void showMainWindow(QWidget *window, QSize whole);

/**
 * Runs the program until it ends and returns main()'s result. @p program
 * (the application and its window) lives as long as the program runs. A
 * desktop runs the toolkit's event loop here, then lets the program go. In
 * a browser the page's own event loop drives the program: main() returns at
 * once, and the program is kept for as long as the page shows it. (Running
 * the toolkit's loop there would leave main() by a JavaScript exception,
 * which WebAssembly's own exception handling unwinds like a C++ one,
 * destroying the application it was meant to keep.)
 */
int run(std::shared_ptr<void> program);

/**
 * Puts @p image on the clipboard as a PNG picture. A desktop's clipboard
 * takes it at once. A browser may refuse (no permission, no clipboard
 * interface, a page not served securely) and says so only later: then
 * @p refused is called, from the event loop.
 */
void copyImage(const QImage &image, std::function<void()> refused);

/**
 * The text a screen reader gives as @p control's value has changed after
 * the control announced its new value: a scroll bar's value is read as its
 * field shows it, and the field follows the bar only once the bar has
 * announced the change. A desktop screen reader reads the text when it
 * speaks and needs nothing more; the browser's mirror of the accessible
 * tree copies the text when it hears of the change, and hears again.
 */
void valueTextChanged(QWidget *control);

/**
 * The window has been closed for good ("Ende") and the program is ending.
 * A desktop program ends with its last window; a page cannot close its
 * tab, so the page is told that the program has ended.
 */
void programEnded();

} // namespace Platform
