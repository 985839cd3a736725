// Speed of the model and of a scroll step, the work the program repeats
// under the mouse. Run with QT_QPA_PLATFORM=offscreen.
#include "Application.h"
#include "CurveTracer.h"
#include "Intensity.h"
#include "Unit1.h"
#include "Units.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

void intensity(benchmark::State &state, IntensityFunction function)
{
    long double theta = 0.0123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(theta);
        benchmark::DoNotOptimize(function(theta, 5e-5L, 5e-7L));
    }
}

void BM_SlitIntensity(benchmark::State &state)
{
    intensity(state, SlitIntensity);
}
BENCHMARK(BM_SlitIntensity);

void BM_CircleIntensity(benchmark::State &state)
{
    intensity(state, CircleIntensity);
}
BENCHMARK(BM_CircleIntensity);

// The aperture in um at step @p step of a drag to and fro across the
// whole range of the aperture bar. The traces and the scroll step go
// through the same curves, so that the traces' times are the floor of the
// step's.
int apertureAt(int step)
{
    const int phase = step % 560;
    return 20 + (phase < 280 ? phase : 560 - phase);
}

void traceInto(benchmark::State &state, Curve curve)
{
    QImage image(ChartMapping::Width, ChartMapping::Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    int step = 0;
    for (auto _ : state)
        traceCurve(image, curve, Units::fromMicrometres(apertureAt(step++)), Units::fromNanometres(500));
}

void BM_TraceSlit(benchmark::State &state)
{
    traceInto(state, Curve::Slit);
}
BENCHMARK(BM_TraceSlit);

void BM_TraceCircle(benchmark::State &state)
{
    traceInto(state, Curve::Circle);
}
BENCHMARK(BM_TraceCircle);

// One complete ScrollBar1Change with both curves ticked, on a shown window:
// the synchronous repaint, the direct traces and the pixels on the backing store.
void BM_ScrollStep(benchmark::State &state)
{
    const qreal dpr = static_cast<qreal>(state.range(0));
    qputenv("QT_SCALE_FACTOR", QByteArray::number(dpr));
    int argc = 1;
    char name[] = "ondulix_bench";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    Application::setUp();
    TForm1 form;
    form.show();
    form.findChild<QWidget *>(QStringLiteral("Panel5"))->hide();
    form.findChild<QWidget *>(QStringLiteral("Panel6"))->hide();
    form.findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setChecked(true);
    QApplication::processEvents();
    auto *bar = form.findChild<QScrollBar *>(QStringLiteral("ScrollBar1"));
    int step = 0;
    for (auto _ : state)
        bar->setValue(apertureAt(step++));
    qunsetenv("QT_SCALE_FACTOR");
}
BENCHMARK(BM_ScrollStep)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
