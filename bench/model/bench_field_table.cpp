// The field-by-field compare of two parameter images (4096 bytes into rows),
// as a ratio to its limit: 10 % of a 60 Hz frame (1.67 ms), so a compare view
// can follow every edit and every read-back without dropping a frame.
#include "model/field_table.h"

#include "bench/support/scene_images.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kLimitUs = 0.1 * 1e6 / 60.0;

void report(benchmark::State &state, const QElapsedTimer &timer, const kx::fields::ImageDiff &d)
{
    const double us = timer.nsecsElapsed() / 1e3 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["us_each"] = us;
    state.counters["ratio_to_limit"] = us / kLimitUs;
    state.counters["rows"] = double(d.fields.size() + d.reserved.size());
}

void run(benchmark::State &state, const kx::ParamImage &a, const kx::ParamImage &b)
{
    kx::fields::ImageDiff d;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        kx::fields::diff(a, b, d);
        benchmark::DoNotOptimize(d.fields.data());
    }
    report(state, timer, d);
}

// Two equal images: the common case after a read-back.
void BM_DiffEqual(benchmark::State &state)
{
    const kx::ParamImage a = kx::bench::defaultImage();
    run(state, a, a);
}

// One band edited.
void BM_DiffOneField(benchmark::State &state)
{
    const kx::ParamImage a = kx::bench::defaultImage();
    kx::ParamImage b = a;
    b.EQ_Gain(4, 17) = 120;
    run(state, a, b);
}

// A different scene: every band, crossover and level of every channel moved.
void BM_DiffOtherScene(benchmark::State &state)
{
    const kx::ParamImage a = kx::bench::defaultImage();
    run(state, a, kx::bench::otherScene(a));
}

// Worst case: every byte differs, so every element and reserved byte is a row.
void BM_DiffEveryByte(benchmark::State &state)
{
    const kx::ParamImage a;
    kx::ParamImage b;
    std::memset(b.data(), 0xFF, kx::kImageSize);
    run(state, a, b);
}

BENCHMARK(BM_DiffEqual);
BENCHMARK(BM_DiffOneField);
BENCHMARK(BM_DiffOtherScene);
BENCHMARK(BM_DiffEveryByte);

} // namespace

BENCHMARK_MAIN();
