#include "Application.h"

#include "Accessibility.h"
#include "Platform.h"
#include "WindowPalette.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace Application {

void setUp()
{
    Platform::setUpApplication();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(windowPalette());
    // The layout names the classic Windows face; where it is missing the
    // metric-compatible Liberation Sans takes its place.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    installAccessibility();
}

} // namespace Application
