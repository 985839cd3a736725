#include "Application.h"
#include "Platform.h"
#include "QtTranslation.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The desktop entry this program is started from: on Wayland the window's
    // app id, by which docks and task bars find the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ONDULIX_APP_ID));
    Application::setUp();
    installQtGermanTranslation();

    TForm1 Form1;
    Platform::showMainWindow(&Form1);
    return QApplication::exec();
}
