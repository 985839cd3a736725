#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}

/**
 * The program's window: the chart with its two curves, the aperture and
 * wavelength controls, the cursor readout, the command buttons and the info
 * panel that covers the chart at start.
 */
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    /** The aperture size D in metres, as the aperture scroll bar sets it. */
    long double diameter() const { return Diameter; }
    /** The wavelength in metres, as last read from the wavelength scroll bar. */
    long double wavelength() const { return Wavelength; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();

    void ScrollBar1Change();
    void ScrollBar2Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void PaintBox1Paint();

    void PaintBox1MouseMove(int x, int y);
    void FormMouseMove();
    void Panel1MouseMove();
    void Panel2MouseMove();

    void Button1Click();
    void EndeClick();
    void Button2Click();
    void Button3Click();

    void DrawSlitCurve();
    void DrawCircleCurve();
    void traceTickedCurves();
    void blankReadout();
    void coverControls(bool covered);

    std::unique_ptr<Ui::TForm1> ui;
    long double Diameter = 0.0L; // metres
    long double Wavelength = 0.0L; // metres
    QImage SnapshotBitmap;
};
