/*
 * Runs the program as an ordinary desktop window, shown maximized, with a blocking event loop and
 * direct use of the clipboard; the remaining hooks do nothing here.
 */
#include "Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

namespace Platform {

void setUpApplication() { }

void showMainWindow(QWidget *window, QSize)
{
    window->showMaximized();
}

int run(std::shared_ptr<void> program)
{
    const int result = QApplication::exec();
    // Releases this reference once the event loop has ended, before the exit code is returned.
    program.reset();
    return result;
}

void copyImage(const QImage &image, std::function<void()>)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(image);
}

void valueTextChanged(QWidget *) { }

void programEnded() { }

} // namespace Platform
