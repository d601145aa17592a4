// The sources/matrix dialog: opening it (construct, fill the 80 cells, the
// five gains and the ten role menus from the store, show and paint once) as
// a ratio to one 60 Hz frame, and one matrix slider move (store, text, frame
// written) as a ratio to that command's wire time.
#include "app/console.h"
#include "bench/support/null_device.h"
#include "bench/support/widget_bench_main.h"
#include "matrix/matrix.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// CMD_MATRIX_POINT: 6-byte payload, 12 bytes on the wire, 10 bits a byte at 115200 baud.
constexpr double kPointWireUs = 12 * 10 * 1e6 / 115200.0;

using kx::bench::NullDevice;

// A synchronised console with a filled store: each input on its own output
// pair, gains and mix settings away from the sliders' start, so opening moves
// every slider it would move in use and sends those frames.
struct Rig {
    kx::Console con;
    NullDevice dev;
    Rig()
    {
        con.store.loadDefaults();
        kx::ParamImage &img = con.store.Param_Image;
        for (int s = 0; s < kx::kSources; ++s) {
            img.Input_Gain(s) = uint16_t(300 + 50 * s);
            for (int i = 0; i < kx::kMatrixInputs; ++i)
                for (int o = 0; o < kx::kChannels; ++o)
                    img.Mix_Matrix(s, i, o) = uint8_t(o / 2 == i % 5 ? 100 : 0x80);
        }
        img.Mix_Volume() = 450;
        img.Mix_Step() = 2;
        con.writer.setDevice(&dev);
        con.session.Link_State = 2;
    }
};

// The messages of the level fields' debug lines go nowhere while measuring.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_OpenDialog(benchmark::State &state)
{
    Rig r;
    const auto previous = qInstallMessageHandler(quietMessages);
    double shownMs = 0, totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto dialog = std::make_unique<kx::Matrix>(r.con);
        dialog->show();
        shownMs += t.nsecsElapsed() / 1e6;
        dialog->grab(); // the first full paint of the dialog and its 250 children
        totalMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        dialog.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    qInstallMessageHandler(previous);
    const double meanMs = totalMs / double(state.iterations());
    const double meanShownMs = shownMs / double(state.iterations());
    // Built and shown (what the goal counts), and with the first paint.
    state.counters["shown_ms"] = meanShownMs;
    state.counters["shown_ratio_to_frame"] = meanShownMs / kFrameMs;
    state.counters["painted_ms"] = meanMs;
    state.counters["painted_ratio_to_frame"] = meanMs / kFrameMs;
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MatrixSliderMove(benchmark::State &state)
{
    Rig r;
    const auto previous = qInstallMessageHandler(quietMessages);
    kx::Matrix dialog(r.con);
    dialog.show();
    QCoreApplication::processEvents();
    QSlider *slider = dialog.form().Slider_Mix[0];
    const uint8_t before = r.con.writer.Tx_Sequence;
    int v = 0;
    double totalUs = 0;
    for (auto _ : state) {
        v = v == 40 ? 41 : 40;
        QElapsedTimer t;
        t.start();
        slider->setValue(v);
        totalUs += t.nsecsElapsed() / 1e3;
    }
    qInstallMessageHandler(previous);
    // Every move must have written its frame.
    const uint8_t written = uint8_t(r.con.writer.Tx_Sequence - before);
    if (written != uint8_t(state.iterations()))
        state.SkipWithError("a slider move wrote no frame");
    const double meanUs = totalUs / double(state.iterations());
    state.counters["us"] = meanUs;
    state.counters["ratio_to_wire"] = meanUs / kPointWireUs;
}
BENCHMARK(BM_MatrixSliderMove)->Unit(benchmark::kMicrosecond);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
