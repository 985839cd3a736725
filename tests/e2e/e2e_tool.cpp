// Helper of the end-to-end test: pictures the test compares, made or read
// outside the program under test.
//   e2e_tool expected OUT.png DIAMETER_UM WAVELENGTH_NM [slit|circle]... [ratio=R]
//                                               (R: the screen's device pixel ratio)
//   e2e_tool grab OUT.png X Y WIDTH HEIGHT      (from the X screen)
//   e2e_tool compare A.png B.png [WIDTH HEIGHT] (exit 0 when equal; with a
//                                               size, only that part at the top left)
//   e2e_tool readout X Y                        (the fields' texts for chart pixel
//                                               X, Y, German, one a line)
//   e2e_tool reading slit|circle MICROMETRES NANOMETRES FEATURE QUANTITY
//       the chart pixel "X Y" where a row of the worksheets' readings.tsv is
//       read (FEATURE "minimum 1", QUANTITY "angle" or "intensity upper
//       edge"), exit 1 where the chart does not show it
//   e2e_tool range ScrollBar1|ScrollBar2        (the bar's minimum, maximum, single
//                                               and page step, as the window's
//                                               design has them)
//   e2e_tool place NAME...                      (each control's rectangle in the
//                                               window's pixels: "X Y WIDTH HEIGHT",
//                                               one a line)
//   e2e_tool tabs FROM TO                       (how many presses of Tab take the
//                                               keyboard from control FROM to TO,
//                                               the info panel closed)
//   e2e_tool locate SCREEN.png PICTURE.png WIDTH HEIGHT
//       where PICTURE stands in the top-left WIDTH x HEIGHT of SCREEN (a
//       scrolled view of it, at least 300 x 300 pixels of it in sight and
//       equal to the last pixel): prints its origin "X Y", exit 1 if nowhere
#include "Application.h"
#include "ChartBackground.h"
#include "ChartMapping.h"
#include "CurveTracer.h"
#include "NumberFormat.h"
#include "ScrollBarRanges.h"
#include "Unit1.h"
#include "Units.h"
#include "WorksheetFeature.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: e2e_tool expected|grab|compare|readout|reading|range|place|tabs|locate ...\n");
    return 2;
}

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

// The program's window as it starts, shown (offscreen), for what the window
// itself says about its controls.
std::unique_ptr<TForm1> shownWindow()
{
    qInstallMessageHandler(quietHandler);
    Application::setUp();
    auto form = std::make_unique<TForm1>();
    form->move(0, 0);
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    return form;
}

QWidget *control(TForm1 *form, const QString &name)
{
    QWidget *found = form->findChild<QWidget *>(name);
    if (!found)
        std::fprintf(stderr, "the window has no control %s\n", qPrintable(name));
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window's widgets only where a command asks the window: the
    // pictures are made as before, without the widgets' application.
    const bool window = argc > 1 && (std::strcmp(argv[1], "place") == 0 || std::strcmp(argv[1], "tabs") == 0);
    const std::unique_ptr<QGuiApplication> app(window ? new QApplication(argc, argv) : new QGuiApplication(argc, argv));
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3)
        return usage();
    const QString command = args[1];

    if (command == QLatin1String("expected") && args.size() >= 5) {
        QStringList curves = args.mid(5);
        qreal ratio = 1.0;
        if (!curves.isEmpty() && curves.last().startsWith(QLatin1String("ratio=")))
            ratio = curves.takeLast().mid(6).toDouble();
        QImage image = renderChartBackground(ratio);
        const long double diameter = Units::fromMicrometres(args[3].toInt());
        const long double wavelength = Units::fromNanometres(args[4].toInt());
        for (const QString &curve : curves)
            traceCurve(image, curve == QLatin1String("slit") ? Curve::Slit : Curve::Circle, diameter, wavelength);
        return image.save(args[2]) ? 0 : 1;
    }
    if (command == QLatin1String("grab") && args.size() == 7) {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
        return shot.save(args[2]) ? 0 : 1;
    }
    if (command == QLatin1String("compare") && (args.size() == 4 || args.size() == 6)) {
        QImage a = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
        QImage b = QImage(args[3]).convertToFormat(QImage::Format_RGB32);
        if (args.size() == 6) {
            const QRect part(0, 0, args[4].toInt(), args[5].toInt());
            if (!a.rect().contains(part) || !b.rect().contains(part)) {
                std::fprintf(stderr, "a picture is smaller than %dx%d\n", part.width(), part.height());
                return 1;
            }
            a = a.copy(part);
            b = b.copy(part);
        }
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
    if (command == QLatin1String("readout") && args.size() == 4) {
        const QLocale german(QLocale::German, QLocale::Germany);
        std::printf("%s\n%s\n", qPrintable(NumberFormat::fixed(ChartMapping::columnToDegrees(args[2].toInt()), german)),
            qPrintable(NumberFormat::fixed(ChartMapping::rowToPercent(args[3].toInt()), german)));
        return 0;
    }
    if (command == QLatin1String("reading") && args.size() == 7) {
        Feature feature;
        if ((args[2] != QLatin1String("slit") && args[2] != QLatin1String("circle")) || !parseFeature(args[5], &feature))
            return usage();
        const std::optional<QPoint> pixel = readingPixel(
            args[2] == QLatin1String("slit") ? Curve::Slit : Curve::Circle, Units::fromMicrometres(args[3].toInt()),
            Units::fromNanometres(args[4].toInt()), feature, args[6] == QLatin1String("intensity upper edge"));
        if (!pixel)
            return 1;
        std::printf("%d %d\n", pixel->x(), pixel->y());
        return 0;
    }
    if (command == QLatin1String("range") && args.size() == 3) {
        using namespace ScrollBarRanges;
        if (args[2] == QLatin1String("ScrollBar1"))
            std::printf("%d %d %d %d\n", ApertureMinimum, ApertureMaximum, ApertureSingleStep, AperturePageStep);
        else if (args[2] == QLatin1String("ScrollBar2"))
            std::printf(
                "%d %d %d %d\n", WavelengthMinimum, WavelengthMaximum, WavelengthSingleStep, WavelengthPageStep);
        else
            return usage();
        return 0;
    }
    if (command == QLatin1String("place")) {
        const std::unique_ptr<TForm1> form = shownWindow();
        for (const QString &name : args.mid(2)) {
            const QWidget *widget = control(form.get(), name);
            if (!widget)
                return 1;
            const QRect rect(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
            std::printf("%d %d %d %d\n", rect.x(), rect.y(), rect.width(), rect.height());
        }
        return 0;
    }
    if (command == QLatin1String("tabs") && args.size() == 4) {
        const std::unique_ptr<TForm1> form = shownWindow();
        auto *close = qobject_cast<QAbstractButton *>(control(form.get(), QStringLiteral("Button3")));
        QWidget *from = control(form.get(), args[2]);
        QWidget *to = control(form.get(), args[3]);
        if (!close || !from || !to)
            return 1;
        close->click();
        from->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        for (int presses = 0; presses <= 50; ++presses) {
            QWidget *focus = QApplication::focusWidget();
            if (focus == to) {
                std::printf("%d\n", presses);
                return 0;
            }
            if (!focus)
                break;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            QApplication::sendEvent(focus, &release);
            QApplication::processEvents();
        }
        std::fprintf(stderr, "Tab does not reach %s from %s\n", qPrintable(args[3]), qPrintable(args[2]));
        return 1;
    }
    if (command == QLatin1String("locate") && args.size() == 6) {
        const QImage screen = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
        const QImage picture = QImage(args[3]).convertToFormat(QImage::Format_RGB32);
        const QRect view = QRect(0, 0, args[4].toInt(), args[5].toInt()) & screen.rect();
        for (int dy = view.height() - 300; dy >= 300 - picture.height(); --dy)
            for (int dx = view.width() - 300; dx >= 300 - picture.width(); --dx) {
                const QRect overlap = QRect(QPoint(dx, dy), picture.size()) & view;
                if (overlap.width() < 300 || overlap.height() < 300)
                    continue;
                bool same = true;
                for (int y = overlap.top(); same && y <= overlap.bottom(); ++y) {
                    const auto *s = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
                    const auto *p = reinterpret_cast<const QRgb *>(picture.constScanLine(y - dy));
                    same = std::memcmp(s + overlap.left(), p + overlap.left() - dx,
                               static_cast<std::size_t>(overlap.width()) * sizeof(QRgb))
                        == 0;
                }
                if (same) {
                    std::printf("%d %d\n", dx, dy);
                    return 0;
                }
            }
        return 1;
    }
    return usage();
}
