#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtGermanTranslation()
{
    // One for the program's life, owned by the application. The toolkit's
    // own folder, or where the program brings it along (in a browser).
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder :
        { QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations") }) {
        if (translator->load(QStringLiteral("qtbase_de"), folder))
            return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}
