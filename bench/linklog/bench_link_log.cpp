// The link log's costs as ratios to their limits: logging one frame against
// 1 µs (a read-back's ~70 frames then cost under 0.01 % of its 640 ms), and
// the open window taking a poll tick's worth of a read-back (ten frames,
// parsed and shown, with the repaint) against 10 % of the 20 ms tick.
#include "app/console.h"
#include "link/link_log.h"
#include "linklog/link_log_window.h"
#include "bench/support/widget_bench_main.h"

#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>

namespace {

void report(benchmark::State &state, const QElapsedTimer &timer, double limitUs)
{
    const double us = timer.nsecsElapsed() / 1e3 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["us_each"] = us;
    state.counters["ratio_to_limit"] = us / limitUs;
}

// One EQ band frame logged as the frame writer logs it.
void BM_LogOneFrame(benchmark::State &state)
{
    kx::LinkLog log;
    const uint8_t frame[] = {0x05, 0x08, 0x02, 0x0B, 0xE8, 0x03, 0x78, 0x00, 0x1E};
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        log.add(kx::LinkLog::Kind::Sent, frame, int(sizeof frame));
        benchmark::ClobberMemory();
    }
    report(state, timer, 1.0);
}

// The window open during a read-back: each look takes five block requests
// and their five 131-byte reports, then the table repaints.
void BM_WindowFollowsReadBack(benchmark::State &state)
{
    kx::Console con;
    kx::LinkLogWindow window(con);
    window.show();
    uint8_t request[] = {0x06, 0xAA, 0x00};
    uint8_t answer[131] = {0x01, 0xAA, 0x00};
    int block = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k) {
            request[2] = answer[2] = uint8_t(block++ % 32);
            con.log.add(kx::LinkLog::Kind::Sent, request, int(sizeof request));
            con.log.add(kx::LinkLog::Kind::Received, answer, int(sizeof answer));
        }
        window.follow();
        window.table()->viewport()->repaint();
    }
    report(state, timer, 0.1 * 20000.0);
    state.counters["rows"] = window.model().rowCount();
}

BENCHMARK(BM_LogOneFrame);
BENCHMARK(BM_WindowFollowsReadBack)->Iterations(2000);

} // namespace

KX_WIDGET_BENCHMARK_MAIN();
