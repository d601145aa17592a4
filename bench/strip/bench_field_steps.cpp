// Editing costs of the channel strip, as ratios to the limits they are about:
// - one wheel step on an EQ gain field (the slider's and the field's band
//   commits, both frames written, the graph area repainted at once) against
//   25 % of a 120 Hz frame (2.08 ms);
// - one held-key repeat on an EQ gain field (three steps) against 50 % of a
//   120 Hz frame (4.17 ms);
// - one volume slider move of a channel grouped with the nine others (ten
//   stores, ten field texts, ten frames) against 5 % of the wire time of its
//   ten frames (10 x 10 bytes at 115200 baud: 8.68 ms, so 434 us).
// Frames go into an in-memory device: the console's own work is measured.
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"
#include "graph/graph_view.h"
#include "resources/resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QKeyEvent>
#include <QSlider>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

namespace {

constexpr double kFrame120HzUs = 1e6 / 120.0;
// A volume frame: FA A2 seq len + 5 payload bytes + sum F5 = 10 bytes, 10 bits each.
constexpr double kTenVolumeFramesUs = 10 * 10 * 10 * 1e6 / 115200.0;

struct Bench {
    kx::Console con;
    QBuffer wire;
    std::unique_ptr<Tarnell> window;
    Bench()
    {
        window = std::make_unique<Tarnell>(con);
        window->pausePolling();
        window->show();
        wire.open(QIODevice::WriteOnly);
        con.writer.setDevice(&wire);
        con.session.Link_State = 2;
    }
    ~Bench() { con.writer.setDevice(nullptr); }
    void drainWire()
    {
        if (wire.size() > (1 << 20))
            wire.buffer().clear(), wire.seek(0);
    }
};

void send(QWidget *w, QEvent &e) { QApplication::sendEvent(w, &e); }

// Mean time of one iteration and its ratio to the limit, both in us.
void report(benchmark::State &state, const QElapsedTimer &timer, double limitUs)
{
    const double us = timer.nsecsElapsed() / 1e3 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["us_each"] = us;
    state.counters["ratio_to_limit"] = us / limitUs;
}

void BM_WheelStepEqGain(benchmark::State &state)
{
    Bench b;
    QWidget *field = b.window->tables().Edit_EQ_Gain_Table[9];
    int dir = 1;
    const QPoint at(5, 5);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // Alternate up and down in the middle of the range, so every step moves the slider.
        QWheelEvent e(at, field->mapToGlobal(at), QPoint(), QPoint(0, 120 * dir), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        send(field, e);
        b.window->repaint(kx::GraphView::kGraphArea);
        dir = -dir;
        b.drainWire();
    }
    report(state, timer, 0.25 * kFrame120HzUs);
}

void BM_HeldKeyEqGain(benchmark::State &state)
{
    Bench b;
    QWidget *field = b.window->tables().Edit_EQ_Gain_Table[9];
    int n = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // Ten repeats up, ten down: the gain stays inside its range.
        QKeyEvent e(QEvent::KeyPress, (n++ / 10) % 2 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier, QString(), true);
        send(field, e);
        b.window->repaint(kx::GraphView::kGraphArea);
        b.drainWire();
    }
    report(state, timer, 0.5 * kFrame120HzUs);
}

void BM_GroupVolumeTenChannels(benchmark::State &state)
{
    Bench b;
    for (int c = 0; c < kx::kChannels; ++c)
        b.window->tables().BT_Sync_Table[size_t(c)][0]->click();
    QSlider *slider = b.window->tables().Slider_CHVol_Bar_Table[0];
    slider->setValue(300);
    int v = 300;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        v = v == 300 ? 310 : 300;
        slider->setValue(v);
        b.drainWire();
    }
    report(state, timer, 0.05 * kTenVolumeFramesUs);
}

} // namespace

BENCHMARK(BM_WheelStepEqGain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeldKeyEqGain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupVolumeTenChannels)->Unit(benchmark::kMicrosecond);

KX_WIDGET_BENCHMARK_MAIN()
