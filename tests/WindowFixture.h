#pragma once

#include "ChartView.h"
#include "CurveTracer.h"
#include "Unit1.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <memory>

/** The chart as the model draws it: the background, then @p traces in order. */
QImage expectedChart(const QList<Curve> &traces, long double diameter, long double wavelength);

/** Where two pictures of the same size first differ, or an empty text. */
QString firstDifference(const QImage &actual, const QImage &expected);

/** What the window shows on its screen (its backing store) in @p widget's area. */
QImage screenPixels(QWidget *widget);

/**
 * Where the window's backing store differs from the chart's picture at the
 * screen's resolution, within the part of the chart that is not covered, or
 * an empty text.
 */
QString storeDifference(ChartView *chart);

/** The centre of @p part of @p bar, where the style draws it. */
QPoint scrollBarPart(QScrollBar *bar, QStyle::SubControl part);
/** Where the style draws @p part of @p bar. */
QRect scrollBarRect(QScrollBar *bar, QStyle::SubControl part);

/**
 * The application as the program sets it up (Application::setUp), with
 * German numbers: how every test case that opens the window starts.
 */
void setUpTestApplication();

/** A fresh, shown window and handy access to its controls by name. */
class WindowFixture
{
public:
    /** The controls Tab visits, in order, while the info panel is hidden. */
    static const QStringList &tabOrder();

    WindowFixture();
    ~WindowFixture();

    TForm1 *form() const { return m_form.get(); }
    template <typename T> T *child(const char *name) const { return m_form->findChild<T *>(QLatin1String(name)); }
    QWidget *widget(const char *name) const { return child<QWidget>(name); }
    QScrollBar *scrollBar(const char *name) const { return child<QScrollBar>(name); }
    QCheckBox *checkBox(const char *name) const { return child<QCheckBox>(name); }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    ChartView *chart() const { return child<ChartView>("PaintBox1"); }

    /** The ticked curves in the order the chart draws them afresh: slit first. */
    QList<Curve> tickedCurves() const;

    /** Click "Infobox schließen" as a user would. */
    void closeInfo();
    /** Click @p name's centre. */
    void click(const char *name);
    /**
     * Do what a test's table names: "ScrollBar1=64" moves a scroll bar to a
     * value, "Button3" closes the info panel (closeInfo), and any other name
     * clicks that control.
     */
    void act(const QString &action);
    /** From ScrollBar1, Tab visits the controls in tabOrder() and comes back to it. */
    void expectTabCycle();
    /** Press Tab, as a user would, until @p name has the keyboard (fails after a whole round). */
    void tabTo(const char *name);

private:
    std::unique_ptr<TForm1> m_form;
};

/**
 * A test case with a fresh window for each test function: the application
 * set up once (setUpTestApplication), then before each test German numbers
 * and a new window, after it the window closed. A test case that needs more
 * declares its own slot and calls these first.
 */
class WindowTestCase : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    std::unique_ptr<WindowFixture> f;
};
