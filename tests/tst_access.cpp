/*
 * Drives the program's window as a screen reader and a keyboard user would, and checks what they
 * get. Names, descriptions, roles and values are read through QAccessible interfaces, while the
 * keyboard tests send key clicks to the widget that has the focus and compare fields, check boxes,
 * chart and clipboard. Functions ending in _data fill rows that Qt Test hands, one at a time, to
 * the function of the same name without the suffix. The window starts with the info panel open
 * over the controls, so tests that use those controls close it first.
 */
#include "NumberFormat.h"
#include "ScrollBarRanges.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <memory>

// Qt Test finds the private slots through the meta-object and runs them in the order declared. The
// rows tagged "at start", treeForScreenReaders and keyboardAlone need a window whose info panel
// has not been closed yet, so state left over from an earlier test or row would break them.
class TestAccess : public WindowTestCase
{
    Q_OBJECT

private slots:
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void scrollBarsAnnounceTheirField_data();
    void scrollBarsAnnounceTheirField();
    void scrollBarsDescribeTheirRange_data();
    void scrollBarsDescribeTheirRange();
    void readoutIsReadOnlyText();
    void treeForScreenReaders();
    void keyboardAlone();
    void infoPanelKeepsTheKeyboard_data();
    void infoPanelKeepsTheKeyboard();
    void focusIsVisible_data();
    void focusIsVisible();
};

void TestAccess::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<int>("role");
    // The names are compared exactly, so an accessible name changed in the window has to be
    // changed here too. ScrollBar2 and Edit1 share the name "Wellenlänge in nm" and are told apart
    // by their role.
    const std::tuple<const char *, const char *, QAccessible::Role> controls[] = {
        { "PaintBox1", "Beugungsdiagramm", QAccessible::Client },
        { "ScrollBar1", "Durchmesser der Öffnung in mm", QAccessible::ScrollBar },
        { "Durchmesser", "Durchmesser in mm", QAccessible::EditableText },
        { "CheckBox1", "Spaltblende", QAccessible::CheckBox },
        { "CheckBox2", "Kreisblende", QAccessible::CheckBox },
        { "Button1", "Speichern in die Zwischenablage", QAccessible::Button },
        { "Ende", "Ende", QAccessible::Button },
        { "Button2", "Info", QAccessible::Button },
        { "Winkel", "Winkel in Grad", QAccessible::StaticText },
        { "Intensitaet", "Intensität in Prozent", QAccessible::StaticText },
        { "ScrollBar2", "Wellenlänge in nm", QAccessible::ScrollBar },
        { "Edit1", "Wellenlänge in nm", QAccessible::EditableText },
        { "Image2", "Erklärung", QAccessible::StaticText },
        { "Button3", "Infobox schließen", QAccessible::Button },
        { "Form1", "Ondulix", QAccessible::Window },
        { "Panel1", "Optische Öffnung", QAccessible::Grouping },
        { "Panel2", "Befehle", QAccessible::Grouping },
        { "Panel3", "Kurvenwerte", QAccessible::Grouping },
        { "Panel4", "Wellenlänge", QAccessible::Grouping },
        { "Panel5", "Infobox", QAccessible::Grouping },
    };
    for (const auto &[name, accessible, role] : controls)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(accessible) << int(role);
}

void TestAccess::everyControlIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QFETCH(int, role);
    QWidget *widget = name == QLatin1String("Form1") ? f->form() : f->widget(name.toLatin1().constData());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
    QVERIFY(iface->text(QAccessible::Description).size() > 20);
    QCOMPARE(int(iface->role()), role);
}

void TestAccess::scrollBarsAnnounceTheirField_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("number");
    // Positions are whole thousandths of a millimetre, so 50 is 0.05 mm and 51 is 0.051 mm. The
    // text drops the trailing zero: "0,05 mm" and not "0,050 mm".
    QTest::newRow("aperture at start") << "ScrollBar1" << 50 << "0,05 mm" << 0.05;
    QTest::newRow("aperture 51") << "ScrollBar1" << 51 << "0,051 mm" << 0.051;
    QTest::newRow("aperture 123") << "ScrollBar1" << 123 << "0,123 mm" << 0.123;
    QTest::newRow("wavelength at start") << "ScrollBar2" << 500 << "500 nm" << 500.0;
    QTest::newRow("wavelength at the end") << "ScrollBar2" << ScrollBarRanges::WavelengthMaximum
                                           << QStringLiteral("%1 nm").arg(ScrollBarRanges::WavelengthMaximum)
                                           << double(ScrollBarRanges::WavelengthMaximum);
}

void TestAccess::scrollBarsAnnounceTheirField()
{
    QFETCH(QString, bar);
    QFETCH(int, position);
    QFETCH(QString, value);
    QFETCH(double, number);
    QScrollBar *s = f->scrollBar(bar.toLatin1().constData());
    s->setValue(position);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(s);
    QCOMPARE(iface->text(QAccessible::Value), value);
    // The number in the field's unit and precision, exactly as it shows.
    QAccessibleValueInterface *v = iface->valueInterface();
    QVERIFY(v);
    // One bar position is worth this much in the field's unit: position 123 of ScrollBar1 gives
    // 123 * 0.001 = 0.123 mm, while ScrollBar2 counts whole nanometres. QCOMPARE allows doubles a
    // tiny relative difference, so the rounding in such products does not fail the test.
    const double step = bar == QLatin1String("ScrollBar1") ? 0.001 : 1.0;
    QCOMPARE(v->currentValue().toDouble(), number);
    QCOMPARE(v->minimumValue().toDouble(), s->minimum() * step);
    QCOMPARE(v->maximumValue().toDouble(), s->maximum() * step);
    QCOMPARE(v->minimumStepSize().toDouble(), step);
    // Assistive technology can set the value too, with the same effect.
    v->setCurrentValue((s->minimum() + 7) * step);
    // The value went out as a double, such as 0.057 for position 57, and has to come back as the
    // exact whole position; a conversion that cut off the fraction could end one too low.
    QCOMPARE(s->value(), s->minimum() + 7);
    // The announced text is the field's text with the unit after it, "0,051 mm" for "0,051", so a
    // prefix match ties the two together.
    QVERIFY(iface->text(QAccessible::Value)
                .startsWith(f->edit(bar == QLatin1String("ScrollBar1") ? "Durchmesser" : "Edit1")->text()));
}

void TestAccess::scrollBarsDescribeTheirRange_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("unit");
    QTest::newRow("aperture") << "ScrollBar1"
                              << "mm";
    QTest::newRow("wavelength") << "ScrollBar2"
                                << "nm";
}

void TestAccess::scrollBarsDescribeTheirRange()
{
    // The description a screen reader reads names the bar's range and steps
    // as the field shows them: a change of the range in the design that
    // leaves the description behind fails here.
    QFETCH(QString, bar);
    QFETCH(QString, unit);
    QScrollBar *s = f->scrollBar(bar.toLatin1().constData());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(s);
    QAccessibleValueInterface *v = iface->valueInterface();
    QVERIFY(v);
    // Units of the field per bar position. With a step of 0.001 mm and a single step of 1 it is
    // 0.001, which turns the bar's page step, counted in positions, into millimetres.
    const double scale = v->minimumStepSize().toDouble() / s->singleStep();
    const auto text = [](double value) { return NumberFormat::general(value); };
    const QString description = iface->text(QAccessible::Description);
    const QString range = QStringLiteral("von %1 bis %2 %3.")
                              .arg(text(v->minimumValue().toDouble()), text(v->maximumValue().toDouble()), unit);
    QVERIFY2(description.contains(range), qPrintable(description + QStringLiteral(" lacks ") + range));
    const QString steps = QStringLiteral("Pfeiltasten ändern um %1 %3, Bild auf und Bild ab um %2 %3.")
                              .arg(text(s->singleStep() * scale), text(s->pageStep() * scale), unit);
    QVERIFY2(description.contains(steps), qPrintable(description + QStringLiteral(" lacks ") + steps));
}

void TestAccess::readoutIsReadOnlyText()
{
    f->closeInfo();
    QAccessibleInterface *angle = QAccessible::queryAccessibleInterface(f->widget("Winkel"));
    QAccessibleInterface *percent = QAccessible::queryAccessibleInterface(f->widget("Intensitaet"));
    QVERIFY(angle->state().readOnly);
    QVERIFY(!angle->state().editable);
    QCOMPARE(angle->text(QAccessible::Value), QString());
    // The first move puts the pointer elsewhere on the chart, so that the second is a real change
    // of position wherever the pointer was before.
    QTest::mouseMove(f->chart(), QPoint(10, 10));
    QTest::mouseMove(f->chart(), QPoint(407, 20));
    // The move may take effect only when events are processed, so the first comparison waits. The
    // second does not: both fields have to be filled by the same move.
    QTRY_COMPARE(angle->text(QAccessible::Value), QStringLiteral("0,50"));
    QCOMPARE(percent->text(QAccessible::Value), QStringLiteral("100,00"));
    // Blank fields announce nothing rather than eight spaces.
    QTest::mouseMove(f->widget("ClientArea"), QPoint(652, 300));
    QTRY_COMPARE(angle->text(QAccessible::Value), QString());
    // Read through the text interface, as a screen reader's review does.
    QAccessibleTextInterface *text = percent->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 0);
    QTest::mouseMove(f->chart(), QPoint(407, 20));
    QTRY_COMPARE(text->text(0, text->characterCount()), QStringLiteral("100,00"));
}

void TestAccess::treeForScreenReaders()
{
    // The explanation can be read in full, formulas and minima included.
    QAccessibleInterface *info = QAccessible::queryAccessibleInterface(f->widget("Image2"));
    QAccessibleTextInterface *text = info->textInterface();
    QVERIFY(text);
    const QString all = text->text(0, text->characterCount());
    for (const char *words : { "Einzelspalt", "Kreisblende", "Besselfunktion", "sin", "1,22" })
        QVERIFY2(all.contains(QString::fromUtf8(words)), words);
    // The blank cover panel is not in the tree.
    QAccessibleInterface *contents = QAccessible::queryAccessibleInterface(f->widget("ClientArea"));
    QStringList names;
    for (int i = 0; i < contents->childCount(); ++i)
        names << contents->child(i)->object()->objectName();
    QVERIFY2(!names.contains(QStringLiteral("Panel6")), qPrintable(names.join(", ")));
    QVERIFY2(names.contains(QStringLiteral("Panel5")), qPrintable(names.join(", ")));
    // child and indexOfChild have to agree although Panel6 is left out: if one skipped it and the
    // other counted it, the indices after it would be off by one and a screen reader could move to
    // the wrong sibling.
    for (int i = 0; i < contents->childCount(); ++i)
        QCOMPARE(contents->indexOfChild(contents->child(i)), i);
    // Covered controls are not showing while the info panel is.
    QVERIFY(QAccessible::queryAccessibleInterface(f->widget("ScrollBar1"))->state().invisible);
    f->closeInfo();
    QVERIFY(!QAccessible::queryAccessibleInterface(f->widget("ScrollBar1"))->state().invisible);
}

void TestAccess::keyboardAlone()
{
    // At start the info panel's button has the keyboard: Enter closes it.
    QTRY_COMPARE(QApplication::focusWidget(), f->widget("Button3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!f->widget("Panel5")->isVisible());
    QCOMPARE(QApplication::focusWidget(), f->widget("ScrollBar1"));

    // The aperture bar: arrows, then Tab on to the check boxes and Space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(f->edit("Durchmesser")->text(), QStringLiteral("0,051"));
    f->tabTo("CheckBox2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(f->checkBox("CheckBox2")->isChecked());
    // Three traces in order, not two. 51e-6 m is the aperture after the one arrow press, 0,051 mm,
    // and 500e-9 m the wavelength the window starts with. firstDifference returns an empty text
    // when the pictures are equal.
    QString diff = firstDifference(
        f->chart()->shownImage(), expectedChart({ Curve::Slit, Curve::Circle, Curve::Slit }, 51e-6L, 500e-9L));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // "Speichern --> Clipboard" with Space.
    f->tabTo("Button1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    diff = firstDifference(QGuiApplication::clipboard()->image(), f->chart()->shownImage());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Past "Ende" to "Info" and Enter: the panel opens, its button has the keyboard.
    f->tabTo("Button2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QVERIFY(f->widget("Panel5")->isVisible());
    QCOMPARE(QApplication::focusWidget(), f->widget("Button3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!f->widget("Panel5")->isVisible());

    // The wavelength bar: End, then Page Down.
    f->widget("Intensitaet")->setFocus();
    f->tabTo("ScrollBar2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    const QScrollBar *wavelength = f->scrollBar("ScrollBar2");
    // End takes the bar to its maximum and Page Down goes one page towards smaller values, so the
    // field has to show the maximum less the page step.
    QCOMPARE(f->edit("Edit1")->text(), QString::number(wavelength->maximum() - wavelength->pageStep()));
}

void TestAccess::infoPanelKeepsTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    // Only Space is expected to close the panel here; Return is tried in keyboardAlone. Shift+Tab
    // is given as Key_Backtab because Qt reports it under that key code.
    const std::tuple<const char *, Qt::Key, Qt::KeyboardModifiers, bool> keys[] = {
        { "Tab", Qt::Key_Tab, Qt::NoModifier, false },
        { "Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false },
        { "Right", Qt::Key_Right, Qt::NoModifier, false },
        { "Left", Qt::Key_Left, Qt::NoModifier, false },
        { "Up", Qt::Key_Up, Qt::NoModifier, false },
        { "Down", Qt::Key_Down, Qt::NoModifier, false },
        { "Home", Qt::Key_Home, Qt::NoModifier, false },
        { "End", Qt::Key_End, Qt::NoModifier, false },
        { "Page Up", Qt::Key_PageUp, Qt::NoModifier, false },
        { "Page Down", Qt::Key_PageDown, Qt::NoModifier, false },
        { "Space", Qt::Key_Space, Qt::NoModifier, true },
    };
    for (const auto &[name, key, modifiers, closes] : keys) {
        // Each of the eleven keys makes two rows. The prefix of the tag is more than a label:
        // infoPanelKeepsTheKeyboard reads it to choose how the panel came to be open.
        QTest::newRow(QByteArray("at start: ") + name) << int(key) << int(modifiers) << closes;
        QTest::newRow(QByteArray("after Info: ") + name) << int(key) << int(modifiers) << closes;
    }
}

void TestAccess::infoPanelKeepsTheKeyboard()
{
    // While the info panel is shown, the keyboard reaches "Infobox schließen"
    // and nothing behind the panels.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    // Unless the tag starts with this text, the row runs on the panel as it stands at start.
    // Moving the bar by one step first makes the state to be kept differ from the start values
    // before Button2 opens the panel again.
    if (QByteArray(QTest::currentDataTag()).startsWith("after Info")) {
        f->closeInfo();
        f->scrollBar("ScrollBar1")->setFocus();
        QTest::keyClick(f->widget("ScrollBar1"), Qt::Key_Right);
        f->click("Button2");
    }
    // Bar positions, field texts and ticks as one list, taken before and after the keys, so a key
    // that reaches a control behind the panel shows up as a difference.
    const auto state = [this] {
        return QStringList { QString::number(f->scrollBar("ScrollBar1")->value()),
            QString::number(f->scrollBar("ScrollBar2")->value()), f->edit("Durchmesser")->text(),
            f->edit("Edit1")->text(), f->edit("Winkel")->text(), f->edit("Intensitaet")->text(),
            QString::number(f->checkBox("CheckBox1")->isChecked()),
            QString::number(f->checkBox("CheckBox2")->isChecked()) };
    };
    const QStringList before = state();
    QTRY_COMPARE(QApplication::focusWidget(), f->widget("Button3"));
    // Stops as soon as the panel closes, after one press for Space; further presses would go to
    // the controls and could change the state. The focus is checked after each press because six
    // Tabs could lead away and back again.
    for (int i = 0; i < 6 && f->widget("Panel5")->isVisible(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (f->widget("Panel5")->isVisible())
            QCOMPARE(QApplication::focusWidget(), f->widget("Button3"));
    }
    QCOMPARE(state(), before);
    QVERIFY(f->form()->isVisible());
    QCOMPARE(f->widget("Panel5")->isVisible(), !closes);
    for (const QString &name : WindowFixture::tabOrder())
        QCOMPARE(f->widget(name.toLatin1().constData())->isVisible(), closes);
    // Rows whose key left the panel open close it here, so that both kinds end with the same check
    // of focus and tab order.
    if (!closes)
        f->closeInfo();
    // Then everything is reachable again, in the layout's order.
    QTRY_COMPARE(QApplication::focusWidget(), f->widget("ScrollBar1"));
    f->expectTabCycle();
}

void TestAccess::focusIsVisible_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : WindowFixture::tabOrder() + QStringList { QStringLiteral("Button3") })
        QTest::newRow(qPrintable(name)) << name;
}

void TestAccess::focusIsVisible()
{
    // Every control that takes the keyboard looks different while it has it.
    QFETCH(QString, name);
    QWidget *control = f->form()->findChild<QWidget *>(name);
    if (name != QLatin1String("Button3"))
        f->closeInfo();
    // The focus has to be parked on some other control: Button1, or Ende when Button1 itself is
    // tested. Button3 is tested with the panel open, where the others are covered, so its focus is
    // cleared instead.
    QWidget *elsewhere = f->widget(name == QLatin1String("Button1") ? "Ende" : "Button1");
    if (name == QLatin1String("Button3"))
        elsewhere = nullptr;
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    // Without the focus, then with it by the keyboard; the caret of an edit
    // field stays off, so that only the focus can make the difference.
    QApplication::setCursorFlashTime(0);
    if (elsewhere) {
        elsewhere->setFocus(Qt::TabFocusReason);
    } else {
        control->clearFocus();
    }
    QTRY_VERIFY(!control->hasFocus());
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
    const QImage with = control->grab().toImage();
    // Counts the pixels that differ between the two grabs; an outline one pixel wide is about 2 *
    // (width + height). A control of 100 by 20 needs 240, far more than a caret two pixels wide
    // and 20 high could change, which is 40.
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            differing += with.pixel(x, y) != without.pixel(x, y);
    // More than a caret's worth of pixels: an outline of the control.
    QVERIFY2(differing >= 2 * (control->width() + control->height()),
        qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    // The same frame on every control, strong enough for a projector: two
    // pixels all round in the highlight colour. A check box's tick box
    // reaches a row into it, so of the inner ring most pixels are enough.
    const QRgb highlight = control->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const int w = with.width();
    const int h = with.height();
    int inner = 0;
    int innerFramed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool framed = with.pixel(x, y) == highlight;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                QVERIFY2(
                    framed, qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(with.pixel(x, y), 8, 16)));
            } else if (x == 1 || y == 1 || x == w - 2 || y == h - 2) {
                // The second ring is only counted, while a single wrong pixel in the outermost
                // ring fails at once. For a 100 by 20 picture this ring has 228 pixels, and 228 *
                // 9 / 10 = 205 of them have to be framed.
                ++inner;
                innerFramed += framed;
            }
        }
    QVERIFY2(innerFramed >= inner * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(innerFramed).arg(inner)));
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
