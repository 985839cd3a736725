#include "Unit1.h"

#include "ChartMapping.h"
#include "ChartView.h"
#include "ControlStyle.h"
#include "CurveTracer.h"
#include "FingerInput.h"
#include "FrameExtents.h"
#include "NumberFormat.h"
#include "Platform.h"
#include "Units.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    Q_INIT_RESOURCE(resources);

    // The scroll bars get their start positions here, before any handler is connected.
    ui->setupUi(this);
    // Where the window stands when it is not maximised. Its frame is not
    // known before a window manager has framed it: until then the size
    // stands for the client area (see changeEvent).
    move(RestoredFrame.topLeft());

    // Labels take the size of their text, whatever the face turns out to be.
    for (QLabel *label :
        { ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7, ui->Label8 })
        label->adjustSize();

    ui->Image1->setPixmap(QPixmap::fromImage(ui->PaintBox1->background()));

    setUpPanelColours();
    setUpControls();

    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(HintTime);
    connect(&m_hintTimer, &QTimer::timeout, ui->Hinweis, &QWidget::hide);

    connect(new FrameExtentsWatcher(this), &FrameExtentsWatcher::changed, this, &TForm1::fitRestoredFrame);

    FormCreate();
    // The info panel is in front: its button has the keyboard, and the
    // controls it covers are out of reach.
    ui->Button3->setFocus(Qt::OtherFocusReason);
    coverControls(true);

    connect(ui->ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ui->ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(ui->CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
    connect(ui->PaintBox1, &ChartView::curvesWanted, this, &TForm1::PaintBox1Paint);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Ende, &QPushButton::clicked, this, &TForm1::EndeClick);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);

    // A finger works the window through the mouse's events (and the
    // chart's mark): the handlers below do not tell the two apart.
    new FingerInput(this, ui->PaintBox1);

    // Mouse moves reach the window through these four surfaces.
    for (QWidget *w : { static_cast<QWidget *>(ui->PaintBox1), ui->ClientArea, static_cast<QWidget *>(ui->Panel1),
             static_cast<QWidget *>(ui->Panel2) })
        w->installEventFilter(this);
}

TForm1::~TForm1() = default;

QSize TForm1::wholeSize() const
{
    return ui->ClientArea->minimumSize();
}

void TForm1::setUpPanelColours()
{
    // White on dark purple, one palette for all six. A style sheet's
    // background colour would also recolour the panels' raised edges, which
    // it derives from the background.
    QPalette panel;
    panel.setColor(QPalette::Window, QColor(60, 0, 60));
    panel.setColor(QPalette::WindowText, Qt::white);
    for (QFrame *frame : { ui->Panel1, ui->Panel2, ui->Panel3, ui->Panel4, ui->Panel5, ui->Panel6 })
        frame->setPalette(panel);
    // The check boxes' texts in white, their ticks in black.
    QPalette checkBox;
    checkBox.setColor(QPalette::WindowText, Qt::white);
    checkBox.setColor(QPalette::Text, Qt::black);
    for (QCheckBox *box : { ui->CheckBox1, ui->CheckBox2 })
        box->setPalette(checkBox);
}

void TForm1::setUpControls()
{
    // The scroll bars repaint at every step of a drag: they keep the
    // application's look, composed from layers the style draws only once.
    // Scroll bars and push buttons show the keyboard focus with the frame
    // the style sheet gives edit fields and check boxes.
    auto *style = new ControlStyle(QApplication::style()->name());
    style->setParent(this);
    for (QWidget *control : std::initializer_list<QWidget *> {
             ui->ScrollBar1, ui->ScrollBar2, ui->Button1, ui->Ende, ui->Button2, ui->Button3 })
        control->setStyle(style);
    // A screen reader hears each bar's value as its field shows it.
    connect(ui->Durchmesser, &QLineEdit::textChanged, this, [this] { Platform::valueTextChanged(ui->ScrollBar1); });
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { Platform::valueTextChanged(ui->ScrollBar2); });
    // These controls change at every step of a drag or cursor move, and each
    // paints every pixel of its own: the panels beneath need no repaint.
    for (QWidget *control : std::initializer_list<QWidget *> {
             ui->ScrollBar1, ui->ScrollBar2, ui->Durchmesser, ui->Edit1, ui->Winkel, ui->Intensitaet })
        control->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TForm1::FormCreate()
{
    // The picture a copy is made in (Button1Click): the chart's size, 32 bits
    // a pixel as the screen has them. The window itself needs no buffer of its
    // own: Qt paints every window through an off-screen backing store.
    SnapshotBitmap = QImage(ui->Image1->size(), QImage::Format_RGB32);

    Diameter = Units::fromMicrometres(ui->ScrollBar1->value());
    ui->Durchmesser->setText(NumberFormat::general(Units::toMillimetres(Diameter)));
    Wavelength = Units::fromNanometres(ui->ScrollBar2->value());
    ui->Edit1->setText(NumberFormat::integer(ui->ScrollBar2->value()));
}

// A scroll step draws the chart afresh, and drawing afresh traces the ticked
// curves (PaintBox1Paint); then the handler traces them once more. The second
// trace lies exactly over the first and changes no pixel, but it is how the
// program has always drawn a step, and the benchmarks count both.
void TForm1::ScrollBar1Change()
{
    Diameter = Units::fromMicrometres(ui->ScrollBar1->value());
    ui->Durchmesser->setText(NumberFormat::general(Units::toMillimetres(Diameter)));
    const ChartView::Change change(ui->PaintBox1);
    ui->PaintBox1->drawAfresh();
    traceTickedCurves();
}

void TForm1::ScrollBar2Change()
{
    Wavelength = Units::fromNanometres(ui->ScrollBar2->value());
    ui->Edit1->setText(NumberFormat::integer(ui->ScrollBar2->value()));
    const ChartView::Change change(ui->PaintBox1);
    ui->PaintBox1->drawAfresh();
    traceTickedCurves();
}

// Ticking a curve traces it over the chart as it stands, then the other
// ticked curve on top; unticking draws the chart afresh without it.
void TForm1::CheckBox1Click()
{
    const ChartView::Change change(ui->PaintBox1);
    if (ui->CheckBox1->isChecked())
        DrawSlitCurve();
    else
        ui->PaintBox1->drawAfresh();
    if (ui->CheckBox2->isChecked())
        DrawCircleCurve();
}

void TForm1::CheckBox2Click()
{
    const ChartView::Change change(ui->PaintBox1);
    if (ui->CheckBox2->isChecked())
        DrawCircleCurve();
    else
        ui->PaintBox1->drawAfresh();
    if (ui->CheckBox1->isChecked())
        DrawSlitCurve();
}

void TForm1::PaintBox1Paint()
{
    traceTickedCurves();
}

void TForm1::traceTickedCurves()
{
    // Slit first, so that the red curve lies on top where they cross.
    if (ui->CheckBox1->isChecked())
        DrawSlitCurve();
    if (ui->CheckBox2->isChecked())
        DrawCircleCurve();
}

void TForm1::DrawSlitCurve()
{
    Wavelength = Units::fromNanometres(ui->ScrollBar2->value());
    ui->PaintBox1->trace(Curve::Slit, Diameter, Wavelength);
}

void TForm1::DrawCircleCurve()
{
    Wavelength = Units::fromNanometres(ui->ScrollBar2->value());
    ui->PaintBox1->trace(Curve::Circle, Diameter, Wavelength);
}

void TForm1::PaintBox1MouseMove(int x, int y)
{
    ui->Winkel->setText(NumberFormat::fixed(ChartMapping::columnToDegrees(x)));
    ui->Intensitaet->setText(NumberFormat::fixed(ChartMapping::rowToPercent(y)));
}

void TForm1::blankReadout()
{
    const QString blank(BlankReadoutLength, QLatin1Char(' '));
    ui->Winkel->setText(blank);
    ui->Intensitaet->setText(blank);
}

void TForm1::FormMouseMove()
{
    blankReadout();
}

void TForm1::Panel1MouseMove()
{
    blankReadout();
}

void TForm1::Panel2MouseMove()
{
    blankReadout();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        auto *widget = static_cast<QWidget *>(watched);
        // The pixel under the pointer, which may stand between pixels (a
        // scaled window, a precise pointer).
        const QPoint pos = ChartView::pixelAt(static_cast<QMouseEvent *>(event)->position());
        if (widget == ui->PaintBox1) {
            PaintBox1MouseMove(pos.x(), pos.y());
        } else if (widget->childAt(pos) == nullptr) {
            // Qt hands a move that a child leaves unhandled on to its parent;
            // a move over a child control belongs to the child, so only the
            // bare area of a surface counts.
            if (widget == ui->Panel1)
                Panel1MouseMove();
            else if (widget == ui->Panel2)
                Panel2MouseMove();
            else if (widget == ui->ClientArea)
                FormMouseMove();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    const auto now = windowState();
    // Restored from maximised: the restored window is 1010 x 1000 with its
    // frame. Qt sets the restored size itself, with its own estimate of the
    // frame, which on X11 leaves out the frame window's border; and the
    // window manager reports the restored window's frame (a maximised one
    // may be narrower) only after the restore, in no fixed order with Qt's
    // change. So the size is corrected at each resize and each new frame in
    // the moment that follows, as long as it is one a restore makes.
    if (!(before & Qt::WindowMaximized) || (now & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    m_restoring = true;
    QTimer::singleShot(RestoreSettleTime, this, [this] { m_restoring = false; });
    fitRestoredFrame();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitRestoredFrame();
}

void TForm1::fitRestoredFrame()
{
    if (!m_restoring || (windowState() & Qt::WindowMaximized))
        return;
    // Only a size a restore makes is corrected; on the way there a window
    // manager may pass through others, and a size of the user's is left.
    const QSize slack = RestoredFrame.size() - geometry().size();
    if (slack.width() < 0 || slack.height() < 0 || slack.width() > MaxFrame || slack.height() > MaxFrame)
        return;
    const QMargins frame = frameExtents(this);
    const QRect client = RestoredFrame.marginsRemoved(frame);
    if (!frame.isNull() && geometry() != client)
        setGeometry(client);
}

void TForm1::Button1Click()
{
    // The clipboard gets the chart exactly as it shows, background and curves.
    {
        QPainter painter(&SnapshotBitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, ui->PaintBox1->shownImage());
    }
    ui->Hinweis->hide();
    // A browser may refuse the picture: then the window says so, for a while.
    Platform::copyImage(SnapshotBitmap, [this] {
        ui->Hinweis->show();
        m_hintTimer.start();
    });
}

void TForm1::EndeClick()
{
    SnapshotBitmap = QImage();
    close();
    Platform::programEnded();
}

void TForm1::Button2Click()
{
    ui->Panel5->setVisible(true);
    ui->Panel6->setVisible(true);
    // The keyboard follows: Enter closes the info panel again.
    ui->Button3->setFocus(Qt::OtherFocusReason);
    coverControls(true);
}

void TForm1::Button3Click()
{
    coverControls(false);
    ui->Panel5->setVisible(false);
    ui->Panel6->setVisible(false);
    ui->ScrollBar1->setFocus(Qt::OtherFocusReason);
}

void TForm1::coverControls(bool covered)
{
    // Panel6 covers the right-hand column whole. A covered control stays in
    // Qt's tab chain and answers to its keys; hidden behind the panel it is
    // out of reach of the keyboard (and of a screen reader) and shows no
    // pixel less. Panel5 covers only the chart, which takes no keyboard.
    for (QWidget *panel : { ui->Panel1, ui->Panel2, ui->Panel3, ui->Panel4 })
        panel->setVisible(!covered);
}
