// The worksheets' pictures, made by the program itself: for each row of
// bilder.tsv (name, diameter in mm as the field shows it, wavelength in nm,
// the curves shown: slit, circle or both) a window is set as a student sets
// it, "Speichern --> Clipboard" is clicked, and the clipboard's picture is
// written as NAME.png.
//
// usage: worksheet_pictures BILDER_TSV OUTPUT_FOLDER   (QT_QPA_PLATFORM=offscreen)

#include "Application.h"
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// The offscreen platform says for every window that it has no window manager
// to tell the window's size limits to; a picture needs none.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "worksheet_pictures: %s\n", qPrintable(message));
    return 1;
}

template <typename T> T *control(TForm1 *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("worksheet_pictures: the window has no %s", name);
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietHandler);
    QApplication application(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: worksheet_pictures BILDER_TSV OUTPUT_FOLDER"));
    Application::setUp();
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);

    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(table.fileName()));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (!output.exists())
        return fail(QStringLiteral("no folder %1").arg(output.path()));
    const QStringList lines = QString::fromUtf8(table.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.value(0) != QLatin1String("name\tdiameter_mm\twavelength_nm\tcurves"))
        return fail(QStringLiteral("%1 does not start with its header").arg(table.fileName()));

    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split('\t');
        bool diameterOk = false, wavelengthOk = false;
        const int micrometres = cells.size() == 4 ? qRound(german.toDouble(cells[1], &diameterOk) * 1000) : 0;
        const int nanometres = cells.size() == 4 ? cells[2].toInt(&wavelengthOk) : 0;
        const QString curves = cells.value(3);
        if (!diameterOk || !wavelengthOk || !QStringList{ "slit", "circle", "both" }.contains(curves)
            || !cells[0].contains(QRegularExpression(QStringLiteral("^[a-z0-9-]+$"))))
            return fail(QStringLiteral("line %1 is not: name, diameter in mm, wavelength in nm, slit|circle|both")
                            .arg(i + 1));

        auto form = std::make_unique<TForm1>();
        form->show();
        control<QPushButton>(form.get(), "Button3")->click(); // "Infobox schließen"
        QScrollBar *aperture = control<QScrollBar>(form.get(), "ScrollBar1");
        QScrollBar *wavelength = control<QScrollBar>(form.get(), "ScrollBar2");
        aperture->setValue(micrometres);
        wavelength->setValue(nanometres);
        if (aperture->value() != micrometres || wavelength->value() != nanometres)
            return fail(QStringLiteral("line %1: the bars cannot be set to %2 mm and %3 nm")
                            .arg(i + 1)
                            .arg(cells[1], cells[2]));
        const bool slit = curves != QLatin1String("circle");
        const bool circle = curves != QLatin1String("slit");
        QCheckBox *slitBox = control<QCheckBox>(form.get(), "CheckBox1");
        QCheckBox *circleBox = control<QCheckBox>(form.get(), "CheckBox2");
        if (slitBox->isChecked() != slit)
            slitBox->click();
        if (circleBox->isChecked() != circle)
            circleBox->click();
        QCoreApplication::processEvents();
        control<QPushButton>(form.get(), "Button1")->click(); // "Speichern --> Clipboard"
        const QImage picture = QGuiApplication::clipboard()->image();
        if (picture.isNull())
            return fail(QStringLiteral("line %1: the clipboard holds no picture").arg(i + 1));
        const QString path = output.filePath(cells[0] + QStringLiteral(".png"));
        if (!picture.save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
        form->close();
    }
    return 0;
}
