// Every reading on the worksheets' solution sheet, docs/worksheets/readings.tsv,
// read from the window as a student reads it: both bars set (the thumb
// dragged near, then the arrow keys), the crosshair on the feature of the traced curve, the
// text of „Winkel in Grad" or „Intensität in Prozent". The curve is drawn two
// pixels thick: "intensity upper edge" is read on its upper row. And every
// reading against the textbook's formula, within what one pixel of the chart
// resolves.

#include "ChartMapping.h"
#include "CurveTracer.h"
#include "Units.h"
#include "WindowFixture.h"
#include "WorksheetFeature.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <cmath>

namespace {

/** One row of readings.tsv. */
struct Reading
{
    QString task, aperture, diameter, wavelength, feature, quantity, value;
    QString key() const { return QStringList{ task, aperture, diameter, wavelength, feature, quantity }.join('/'); }
};

const QString TablePath = QStringLiteral(ONDULIX_SOURCE_DIR "/docs/worksheets/readings.tsv");
const QString Header = QStringLiteral("task\taperture\tdiameter_mm\twavelength_nm\tfeature\tquantity\tvalue");

/** The table's rows; an empty list and @p error when it is malformed. */
QList<Reading> readTable(QString *error)
{
    QFile file(TablePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + TablePath;
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != Header) {
        *error = QStringLiteral("the first line is not the header: ") + Header;
        return {};
    }
    QList<Reading> rows;
    QSet<QString> keys;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split('\t');
        if (cells.size() != 7) {
            *error = QStringLiteral("line %1 has %2 cells, not 7").arg(i + 1).arg(cells.size());
            return {};
        }
        const Reading row{ cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6] };
        if (keys.contains(row.key())) {
            *error = QStringLiteral("line %1 repeats %2").arg(i + 1).arg(row.key());
            return {};
        }
        keys.insert(row.key());
        rows << row;
    }
    return rows;
}

/** The bar positions a row names: micrometres from "0,1" mm, nanometres from "500". */
int micrometres(const QString &millimetres)
{
    return qRound(QLocale(QLocale::German).toDouble(millimetres) * 1000);
}

/**
 * Where the textbook's formula puts @p feature: sin α = c · λ / D, with c
 * from the zeros and extremes of sin v / v and 2 J1(v) / v, divided by pi;
 * and the intensity there.
 */
struct Textbook
{
    double c;
    double intensity;
};
Textbook textbook(bool slit, Feature feature)
{
    if (slit)
        return feature.minimum ? Textbook{ double(feature.order), 0 }
                               : (feature.order == 1 ? Textbook{ 1.4302966532, 0.0471904 }
                                                     : Textbook{ 2.4590240564, 0.0164800 });
    return feature.minimum ? (feature.order == 1 ? Textbook{ 1.2196698912, 0 } : Textbook{ 2.2331305943, 0 })
                           : (feature.order == 1 ? Textbook{ 1.6347219, 0.0174978 }
                                                 : Textbook{ 2.6792834, 0.0041584 });
}

/**
 * Set @p bar to @p value as the worksheet says: drag the thumb near it with
 * the mouse, then the arrow keys, which the bar takes once it was dragged.
 */
void setAsAStudent(QScrollBar *bar, int value)
{
    const QRect groove = scrollBarRect(bar, QStyle::SC_ScrollBarGroove);
    const QRect thumb = scrollBarRect(bar, QStyle::SC_ScrollBarSlider);
    const auto left = [&](int position) {
        return QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), position,
                                               groove.width() - thumb.width());
    };
    const QPoint grip = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(left(value) - left(bar->value()), 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(left(value) - left(bar->value()), 0));
    QVERIFY2(std::abs(bar->value() - value) <= 10, qPrintable(QStringLiteral("the drag ended at %1").arg(bar->value())));
    QTRY_COMPARE(QApplication::focusWidget(), bar);
    while (bar->value() != value)
        QTest::keyClick(bar, bar->value() < value ? Qt::Key_Right : Qt::Key_Left);
}

} // namespace

class TestWorksheets : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init();
    void table();
    void readings_data();
    void readings();
    void formula_data();
    void formula();

private:
    static void addRows();
    static Reading fetchedRow();
};

void TestWorksheets::init()
{
    WindowTestCase::init();
    f->closeInfo();
}

void TestWorksheets::table()
{
    QString error;
    const QList<Reading> rows = readTable(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!rows.isEmpty());
    for (const Reading &row : rows) {
        Feature feature;
        QVERIFY2(row.aperture == QLatin1String("slit") || row.aperture == QLatin1String("circle"), qPrintable(row.key()));
        QVERIFY2(parseFeature(row.feature, &feature), qPrintable(row.key()));
        QVERIFY2(QStringList({ "angle", "intensity", "intensity upper edge" }).contains(row.quantity),
                 qPrintable(row.key()));
    }
}

void TestWorksheets::addRows()
{
    QTest::addColumn<QStringList>("row");
    QString error;
    for (const Reading &row : readTable(&error))
        QTest::newRow(qPrintable(row.key()))
            << QStringList{ row.task, row.aperture, row.diameter, row.wavelength, row.feature, row.quantity, row.value };
}

Reading TestWorksheets::fetchedRow()
{
    QFETCH(QStringList, row);
    return { row[0], row[1], row[2], row[3], row[4], row[5], row[6] };
}

void TestWorksheets::readings_data()
{
    addRows();
}

void TestWorksheets::readings()
{
    const Reading row = fetchedRow();
    const QString &aperture = row.aperture, &diameter = row.diameter, &wavelength = row.wavelength;
    const QString &feature = row.feature, &quantity = row.quantity, &value = row.value;
    Feature which;
    QVERIFY(parseFeature(feature, &which));
    const bool slit = aperture == QLatin1String("slit");

    // The bars as the sheet says, and the fields show the table's settings.
    setAsAStudent(f->scrollBar("ScrollBar1"), micrometres(diameter));
    if (QTest::currentTestFailed())
        return;
    setAsAStudent(f->scrollBar("ScrollBar2"), wavelength.toInt());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f->edit("Durchmesser")->text(), diameter);
    QCOMPARE(f->edit("Edit1")->text(), wavelength);
    // Only the row's curve, so that the crosshair's pixel shows whose it is.
    if (f->checkBox("CheckBox1")->isChecked() != slit)
        f->click("CheckBox1");
    if (f->checkBox("CheckBox2")->isChecked() == slit)
        f->click("CheckBox2");

    const Curve curve = slit ? Curve::Slit : Curve::Circle;
    const long double d = Units::fromMicrometres(micrometres(diameter));
    const long double lambda = Units::fromNanometres(wavelength.toInt());
    const bool upperEdge = quantity == QLatin1String("intensity upper edge");
    const std::optional<QPoint> read = readingPixel(curve, d, lambda, which, upperEdge);
    QVERIFY2(read, "the chart does not show the feature");
    const int x = read->x();
    const int y = read->y();
    // The traced row and the upper edge of the curve as drawn, one row
    // above it: both the curve's colour.
    QTRY_COMPARE(f->chart()->shownImage().pixel(x, upperEdge ? y + 1 : y), curveKind(curve).color);
    QCOMPARE(f->chart()->shownImage().pixel(x, y), curveKind(curve).color);

    // Come from elsewhere, so that the move onto the feature is a real one.
    QTest::mouseMove(f->chart(), QPoint(x == 10 ? 11 : 10, 10));
    QTest::mouseMove(f->chart(), QPoint(x, y));
    QTRY_COMPARE(f->edit(quantity == QLatin1String("angle") ? "Winkel" : "Intensitaet")->text(), value);
    if (upperEdge) // and above it, the chart's background: the edge is the curve's last row
        QVERIFY(f->chart()->shownImage().pixel(x, y - 1) != curveKind(curve).color);
}

void TestWorksheets::formula_data()
{
    addRows();
}

void TestWorksheets::formula()
{
    const Reading row = fetchedRow();
    const QString &aperture = row.aperture, &diameter = row.diameter, &wavelength = row.wavelength;
    const QString &feature = row.feature, &quantity = row.quantity, &value = row.value;
    Feature which;
    QVERIFY(parseFeature(feature, &which));
    const Textbook expected = textbook(aperture == QLatin1String("slit"), which);
    bool ok = false;
    const double read = QLocale(QLocale::German).toDouble(value, &ok);
    QVERIFY2(ok, qPrintable(value));
    // One pixel, and the field's rounding to two decimals.
    const double rounding = 0.005 + 1e-9;
    if (quantity == QLatin1String("angle")) {
        const double sine = expected.c * wavelength.toInt() * 1e-9 / (micrometres(diameter) * 1e-6);
        const double degrees = std::asin(sine) * 180 / M_PI;
        const double column = double(ChartMapping::RadiansPerColumn * ChartMapping::DegreesPerRadian);
        QVERIFY2(std::abs(read - degrees) <= column + rounding,
                 qPrintable(QStringLiteral("read %1°, the formula gives %2°").arg(value).arg(degrees, 0, 'f', 4)));
    } else {
        const double percent = expected.intensity * 100;
        const double row = double(1 / ChartMapping::RowsPerPercent);
        QVERIFY2(std::abs(read - percent) <= row + rounding,
                 qPrintable(QStringLiteral("read %1 %, the formula gives %2 %").arg(value).arg(percent, 0, 'f', 3)));
    }
}

QTEST_MAIN(TestWorksheets)
#include "tst_worksheets.moc"
