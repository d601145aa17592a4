// Cost of the synchronous response recomputes that editing paths run in the
// GUI thread. Targets: a full channel well under 5 % of a 60 Hz frame (0.83 ms),
// the one-Q-for-all-bands edit (31 band commits) under one frame (16.7 ms).
#include "graph/response_math.h"

#include <benchmark/benchmark.h>

namespace {

// A channel with every part active: bands spread over the range with mixed
// gains and Q, both crossovers on, both shelves off 0 dB.
kx::ParamImage busyImage()
{
    kx::ParamImage img;
    img.loadDefaults();
    for (int c = 0; c < kx::kChannels; ++c) {
        for (int b = 0; b < kx::kBands; ++b) {
            img.EQ_Gain(c, b) = uint16_t(30 + (b * 37) % 241);
            img.EQ_Q(c, b) = uint8_t(4 + (b * 13) % 97);
        }
        img.HPF_Off(c) = 0;
        img.HPF_Freq(c) = 80;
        img.HPF_Type(c) = 1;
        img.HPF_Slope(c) = 3;
        img.HighShift_Freq(c) = 6000;
        img.HighShift_Gain(c) = 150;
        img.LPF_Off(c) = 0;
        img.LPF_Freq(c) = 12000;
        img.LPF_Type(c) = 0;
        img.LPF_Slope(c) = 5;
        img.LowShift_Freq(c) = 120;
        img.LowShift_Gain(c) = 90;
    }
    return img;
}

void BM_FullChannelRecompute(benchmark::State &state)
{
    const kx::ParamImage img = busyImage();
    kx::ResponseMath m(img);
    for (auto _ : state) {
        m.HPF_Response_Update(0);
        m.LPF_Response_Update(0);
        m.EQ_Response_Update(0);
        m.Curve_Points_Update(0);
        benchmark::DoNotOptimize(m.Curve_Points(0).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullChannelRecompute)->Unit(benchmark::kMicrosecond);

// One Q for all bands: per band, store the Q, recompute the EQ, redo the points.
void BM_OneQForAllBands(benchmark::State &state)
{
    kx::ParamImage img = busyImage();
    kx::ResponseMath m(img);
    uint8_t q = 30;
    for (auto _ : state) {
        q = q == 30 ? 31 : 30;
        for (int b = 0; b < kx::kBands; ++b) {
            img.EQ_Q(0, b) = q;
            m.EQ_Response_Update(0);
            m.Curve_Points_Update(0);
        }
        benchmark::DoNotOptimize(m.Curve_Points(0).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OneQForAllBands)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
