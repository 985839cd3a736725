#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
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

    /** The size at which the window shows all of its controls. */
    QSize wholeSize() const;

    /** Where the restored window stands and how large it is, frame included. */
    static constexpr QRect RestoredFrame { 170, 195, 1010, 1000 };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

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
    // Away from the chart the readouts hold spaces rather than nothing, as
    // many as they have always held; a screen reader is given them trimmed.
    static constexpr int BlankReadoutLength = 8;
    void coverControls(bool covered);
    void setUpPanelColours();
    // The controls' style (scroll bars drawn from cached layers, a focus
    // frame) and the surfaces that paint every pixel of their own.
    void setUpControls();
    void fitRestoredFrame();

    std::unique_ptr<Ui::TForm1> ui;
    long double Diameter = 0.0L; // metres
    long double Wavelength = 0.0L; // metres
    QImage SnapshotBitmap;
    // For this long after a restore the window keeps its restored frame
    // against the toolkit's and the window manager's late changes.
    static constexpr int RestoreSettleTime = 500; // milliseconds
    // The widest frame, both sides together, taken for a window manager's.
    static constexpr int MaxFrame = 64;
    bool m_restoring = false;
    // How long the window says that the clipboard refused a copy.
    static constexpr int HintTime = 8000; // milliseconds
    QTimer m_hintTimer;
};
