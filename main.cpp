#include "Platform.h"
#include "QtTranslation.h"
#include "Unit1.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Platform::setUpApplication();
    // One look on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installQtGermanTranslation();

    TForm1 Form1;
    Platform::showMainWindow(&Form1);
    return QApplication::exec();
}
