// Helper of the end-to-end test: pictures the test compares, made or read
// outside the program under test.
//   e2e_tool expected OUT.png DIAMETER_UM WAVELENGTH_NM [slit|circle]...
//   e2e_tool grab OUT.png X Y WIDTH HEIGHT      (from the X screen)
//   e2e_tool compare A.png B.png                (exit 0 when equal)
#include "ChartBackground.h"
#include "CurveTracer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: e2e_tool expected|grab|compare ...\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3)
        return usage();
    const QString command = args[1];

    if (command == QLatin1String("expected") && args.size() >= 5) {
        QImage image = renderChartBackground();
        const long double diameter = args[3].toInt() * 1e-6L;
        const long double wavelength = args[4].toInt() * 1e-9L;
        for (const QString &curve : args.mid(5))
            traceCurve(image, curve == QLatin1String("slit") ? Curve::Slit : Curve::Circle, diameter, wavelength);
        return image.save(args[2]) ? 0 : 1;
    }
    if (command == QLatin1String("grab") && args.size() == 7) {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
        return shot.save(args[2]) ? 0 : 1;
    }
    if (command == QLatin1String("compare") && args.size() == 4) {
        const QImage a = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(args[3]).convertToFormat(QImage::Format_RGB32);
        if (a.isNull() || b.isNull() || a.size() != b.size()) {
            std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a.width(), a.height(), b.width(), b.height());
            return 1;
        }
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    std::fprintf(stderr, "pixel (%d, %d): %08x against %08x\n", x, y, a.pixel(x, y), b.pixel(x, y));
                    return 1;
                }
        return 0;
    }
    return usage();
}
