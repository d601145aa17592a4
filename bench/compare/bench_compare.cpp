// A compare of two images into the rows the dialog shows (names, values in
// display units for the rows in view), as a ratio to its limit: 10 % of a 60 Hz frame
// (1.67 ms).
#include "compare/image_compare.h"

#include "bench/support/scene_images.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kLimitUs = 0.1 * 1e6 / 60.0;
// Rows the compare dialog's table shows at once at its opening size.
constexpr size_t kRowsInView = 20;

void run(benchmark::State &state, const kx::ParamImage &a, const kx::ParamImage &b)
{
    size_t rows = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const kx::compare::Comparison c = kx::compare::compareImages(a, b);
        rows = c.rows.size();
        // The words of the rows a dialog shows at once (its table makes the
        // others when they are scrolled into view).
        for (size_t k = 0; k < std::min<size_t>(rows, kRowsInView); ++k)
            benchmark::DoNotOptimize(c.line(c.rows[k]));
        benchmark::DoNotOptimize(c.rows.data());
    }
    const double us = timer.nsecsElapsed() / 1e3 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["us_each"] = us;
    state.counters["ratio_to_limit"] = us / kLimitUs;
    state.counters["rows"] = double(rows);
}

// Three fields apart: a knob turned behind the console's back.
void BM_CompareFewFields(benchmark::State &state)
{
    const kx::ParamImage a = kx::bench::defaultImage();
    kx::ParamImage b = a;
    b.EQ_Gain(2, 11) = 120;
    b.CH_Delay(3) = 25;
    b.Mix_Matrix(0, 1, 4) = 40;
    run(state, a, b);
}

// Another scene: every band's gain and Q, the crossovers, levels and delays
// of every channel (about 650 rows).
void BM_CompareOtherScene(benchmark::State &state)
{
    const kx::ParamImage a = kx::bench::defaultImage();
    run(state, a, kx::bench::otherScene(a));
}

// Worst case: every byte apart, every element and reserved byte a row.
void BM_CompareEveryByte(benchmark::State &state)
{
    const kx::ParamImage a;
    kx::ParamImage b;
    std::memset(b.data(), 0xFF, kx::kImageSize);
    run(state, a, b);
}

BENCHMARK(BM_CompareFewFields);
BENCHMARK(BM_CompareOtherScene);
BENCHMARK(BM_CompareEveryByte);

} // namespace

BENCHMARK_MAIN();
