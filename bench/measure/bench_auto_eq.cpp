// One channel's automatic EQ fit from flat bands, on a 1/48-octave cabin-like
// measurement across 20 Hz .. 20 kHz, against one full channel recompute of
// the graph in the same run. Goal: the fit within 2000 recomputes (CPU time),
// so it follows a dragged target number within a few frames. The quality
// figures (RMS error against the target on a 1/48-octave grid the fit did not
// use) are reported as counters: goal 0.5 dB at 1/6-octave smoothing, 0.75 dB
// at 1/24.
#include "graph/response_math.h"
#include "measure/auto_eq.h"
#include "tests/measure/cabin_response.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

using namespace kx;
using namespace kx::measure;

constexpr int kCh = 0;

ParamImage flatImage()
{
    ParamImage img;
    img.loadDefaults();
    img.EQ_Enable(kCh) = 1;
    return img;
}

// The graph's own benchmark image: every part of a channel active.
ParamImage busyImage()
{
    ParamImage img = flatImage();
    for (int b = 0; b < kBands; ++b) {
        img.EQ_Gain(kCh, b) = uint16_t(30 + (b * 37) % 241);
        img.EQ_Q(kCh, b) = uint8_t(4 + (b * 13) % 97);
    }
    img.HPF_Off(kCh) = 0;
    img.HPF_Freq(kCh) = 80;
    img.HPF_Type(kCh) = 1;
    img.HPF_Slope(kCh) = 3;
    img.HighShift_Freq(kCh) = 6000;
    img.HighShift_Gain(kCh) = 150;
    img.LPF_Off(kCh) = 0;
    img.LPF_Freq(kCh) = 12000;
    img.LPF_Type(kCh) = 0;
    img.LPF_Slope(kCh) = 5;
    img.LowShift_Freq(kCh) = 120;
    img.LowShift_Gain(kCh) = 90;
    return img;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds of one full channel recompute, measured here so the ratio holds
// under whatever load the machine has.
double recomputeSeconds()
{
    const ParamImage img = busyImage();
    ResponseMath m(img);
    const int n = 2000;
    const double t0 = cpuSeconds();
    for (int i = 0; i < n; ++i) {
        m.HPF_Response_Update(kCh);
        m.LPF_Response_Update(kCh);
        m.EQ_Response_Update(kCh);
        m.Curve_Points_Update(kCh);
        benchmark::DoNotOptimize(m.Curve_Points(kCh).data());
        benchmark::ClobberMemory();
    }
    return (cpuSeconds() - t0) / n;
}

double rmsOffGrid(const ChannelMeasurement &m, const ParamImage &img, int smoothing)
{
    const Curve p = predicted(m, img, kCh, smoothing);
    const std::vector<double> g = logGrid(20, 20000, 48, 0.5);
    double mean = 0, sq = 0;
    for (double f : g)
        mean += levelAt(p, f);
    mean /= double(g.size());
    for (double f : g)
        sq += (levelAt(p, f) - mean) * (levelAt(p, f) - mean);
    return std::sqrt(sq / double(g.size()));
}

void BM_FullChannelRecompute(benchmark::State &state)
{
    const ParamImage img = busyImage();
    ResponseMath m(img);
    for (auto _ : state) {
        m.HPF_Response_Update(kCh);
        m.LPF_Response_Update(kCh);
        m.EQ_Response_Update(kCh);
        m.Curve_Points_Update(kCh);
        benchmark::DoNotOptimize(m.Curve_Points(kCh).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullChannelRecompute)->Unit(benchmark::kMicrosecond);

// Arg: smoothing (1/N octave). Counters: the fit's CPU time as a multiple of
// one recompute (goal <= 2000) and the RMS error after the fit (dB), the
// mean over four seeded responses.
void BM_AutoEqFromFlat(benchmark::State &state)
{
    const int smoothing = int(state.range(0));
    const double recompute = recomputeSeconds();
    std::vector<ChannelMeasurement> ms;
    const ParamImage flat = flatImage();
    for (unsigned seed = 1; seed <= 4; ++seed)
        ms.push_back(takeMeasurement(test::cabinResponse(seed), MeasuredWith::Raw, flat, kCh));
    double cpu = 0, rms = 0;
    int fits = 0;
    for (auto _ : state) {
        const ChannelMeasurement &m = ms[size_t(fits % 4)];
        const double t0 = cpuSeconds();
        const FitResult r = fitBands(problemFor(m, flat, kCh, Target{}, FitSettings{}, smoothing));
        cpu += cpuSeconds() - t0;
        state.PauseTiming();
        ParamImage img = flat;
        storeBands(img, kCh, r.bands);
        rms += rmsOffGrid(m, img, smoothing);
        ++fits;
        state.ResumeTiming();
    }
    state.counters["x_recompute"] = cpu / fits / recompute;
    state.counters["rms_dB"] = rms / fits;
}
BENCHMARK(BM_AutoEqFromFlat)->Arg(6)->Arg(24)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
