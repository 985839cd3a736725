#include "Platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

namespace Platform {

void setUpApplication() { }

void showMainWindow(QWidget *window)
{
    window->showMaximized();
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
