#include "Platform.h"
#include "QtTranslation.h"
#include "Unit1.h"
#include "WindowPalette.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The desktop entry this program is started from: on Wayland the window's
    // app id, by which docks and task bars find the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ONDULIX_APP_ID));
    Platform::setUpApplication();
    // One look on every platform and under every desktop theme, light or dark.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(windowPalette());
    installQtGermanTranslation();

    TForm1 Form1;
    Platform::showMainWindow(&Form1);
    return QApplication::exec();
}
