// Parser throughput on a mixed stream of good reports and garbage, and the
// cost of building and writing one command frame.
#include "bench/support/null_device.h"
#include "link/commands.h"
#include "link/frame_codec.h"
#include "link/transfers.h"
#include "model/store.h"

#include <QIODevice>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

using kx::bench::NullDevice;

QByteArray report(uint8_t code, const QByteArray &data, uint8_t seq)
{
    QByteArray f;
    f.append(char(0xFA)).append(char(0x2A)).append(char(seq)).append(char(data.size() + 2));
    f.append(char(0x01)).append(char(code)).append(data);
    uint8_t sum = 0;
    for (char c : f)
        sum = uint8_t(sum + uint8_t(c));
    f.append(char(sum)).append(char(0xF5));
    return f;
}

// One block report (131-byte payload), one master volume report and some
// garbage, repeated: about what a read-back looks like on a noisy line.
QByteArray mixedStream()
{
    std::mt19937 rng(7);
    QByteArray s;
    for (int k = 0; k < 64; ++k) {
        QByteArray block(129, 0);
        block[0] = char(k % 32);
        for (int i = 1; i < block.size(); ++i)
            block[i] = char(rng());
        s += report(0xAA, block, uint8_t(k));
        s += report(0x0D, QByteArray::fromHex("5802"), uint8_t(k));
        for (int g = 0; g < 20; ++g)
            s.append(char(rng() % 0xF0)); // below 0xF0: never a start byte
    }
    return s;
}

void BM_ParseMixedStream(benchmark::State &state)
{
    const QByteArray stream = mixedStream();
    auto rx = std::make_unique<kx::RxRing>();
    int64_t reports = 0;
    for (auto _ : state) {
        rx->append(stream);
        for (uint16_t left = 0; rx->available() >= 7 && rx->available() != left;) {
            left = rx->available();
            reports += rx->parseOne();
        }
    }
    benchmark::DoNotOptimize(reports);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["reports"] = benchmark::Counter(double(reports), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMixedStream);

void BM_BuildAndWriteEqBand(benchmark::State &state)
{
    kx::Store store;
    store.loadDefaults();
    kx::FrameWriter writer;
    kx::Transfers xfer;
    kx::CommandSet cmd(store, writer, xfer);
    NullDevice dev;
    writer.setDevice(&dev);
    int band = 0;
    for (auto _ : state) {
        cmd.CMD_EQ_BAND(2, band);
        band = (band + 1) % 31;
    }
}
BENCHMARK(BM_BuildAndWriteEqBand);

} // namespace

BENCHMARK_MAIN();
