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

/** A fresh, shown window and handy access to its controls by name. */
class WindowFixture
{
public:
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

private:
    std::unique_ptr<TForm1> m_form;
};
