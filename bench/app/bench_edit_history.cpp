// Undo of the largest gesture, a left/right link sync (31 bands, both
// filters, both shelves and the EQ switch of the receiving channel), against
// 5 % of the wire time of the frames the undo sends (115200 baud, 10 bits a
// byte), without the paint. Frames go into an in-memory device; the undo and
// the redo alternate, and only the undo is timed.
#include "app/edit_history.h"
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"
#include "dialogs/link_form.h"
#include "app/dialogs.h"
#include "strip/lr_link.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QUndoStack>
#include <benchmark/benchmark.h>

namespace {

void BM_UndoLinkSync(benchmark::State &state)
{
    kx::Console con;
    QBuffer wire;
    auto window = std::make_unique<Tarnell>(con);
    window->pausePolling();
    wire.open(QIODevice::WriteOnly);
    con.writer.setDevice(&wire);
    con.session.Link_State = 2;
    kx::ParamImage &img = con.store.Param_Image;
    for (int b = 0; b < kx::kBands; ++b) {
        img.EQ_Gain(0, b) = uint16_t(100 + b);
        img.EQ_Q(0, b) = uint8_t(20 + b);
    }
    img.HPF_Freq(0) = 123;
    img.LPF_Freq(0) = 4567;
    window->selectChannel(0);
    window->history().clear();
    window->form()->BT_LINK->click();
    window->dialogs().linkForm()->form()->pushButton->click();
    window->history().cut();
    kx::EditHistory &history = window->history();
    if (history.stack().count() != 1) {
        state.SkipWithError("the link sync made no single step");
        return;
    }
    qint64 bytes = 0;
    QElapsedTimer timer;
    qint64 undoNs = 0;
    for (auto _ : state) {
        const qint64 before = wire.pos();
        timer.start();
        history.undo();
        undoNs += timer.nsecsElapsed();
        bytes += wire.pos() - before;
        history.redo();
        if (wire.size() > (1 << 20))
            wire.buffer().clear(), wire.seek(0);
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    const double us = undoNs / 1e3 / n;
    const double wireUs = (bytes / n) * 10 * 1e6 / 115200.0;
    state.counters["us_each"] = us;
    state.counters["bytes_sent"] = bytes / n;
    state.counters["ratio_to_limit"] = us / (0.05 * wireUs);
    con.writer.setDevice(nullptr);
}
BENCHMARK(BM_UndoLinkSync)->Unit(benchmark::kMicrosecond);

} // namespace

KX_WIDGET_BENCHMARK_MAIN();
