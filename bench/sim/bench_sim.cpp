// The simulated link, measured: the machine's frame parser, a full 32-block
// read-back through the pseudo-terminal as fast as it goes and at the real
// line rate, and a firmware transfer driven by acknowledgements.
#include "link/frame_codec.h"
#include "link/protocol.h"
#include "sim/sim_frames.h"
#include "sim/simulated_machine.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <benchmark/benchmark.h>

namespace {

QByteArray frame(uint8_t seq, const QByteArray &payload)
{
    QByteArray out(payload.size() + kx::proto::kFrameOverhead, 0);
    kx::FrameWriter::buildFrame(seq, reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(),
                                reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

// The console's end: a real QSerialPort on the machine's slave path.
struct Peer {
    kx::SimulatedMachine machine;
    QSerialPort port;
    kx::FrameWriter writer;
    QByteArray in;

    explicit Peer(bool paced)
    {
        machine.setPaced(paced);
        if (!machine.start())
            qFatal("%s", qPrintable(machine.errorString()));
        port.setPortName(machine.slavePath());
        port.setBaudRate(QSerialPort::Baud115200);
        if (!port.open(QIODevice::ReadWrite))
            qFatal("%s", qPrintable(port.errorString()));
        writer.setDevice(&port);
    }
    // Sends one request and waits for `bytes` of answer; returns them.
    QByteArray ask(const QByteArray &payload, int bytes)
    {
        writer.send_frame(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size());
        while (in.size() < bytes) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            in.append(port.readAll());
        }
        const QByteArray got = in.left(bytes);
        in.remove(0, bytes);
        return got;
    }
    void readBack()
    {
        for (int b = 0; b < kx::kBlockCount; ++b) {
            const QByteArray r = ask(QByteArray::fromHex("06aa").append(char(b)), 137);
            if (uint8_t(r[6]) != b)
                qFatal("read-back out of step at block %d", b);
        }
    }
};

void BM_MachineParser(benchmark::State &state)
{
    // One read-back's requests and one firmware frame, as the machine receives them.
    QByteArray wire;
    for (int b = 0; b < kx::kBlockCount; ++b)
        wire.append(frame(uint8_t(b), QByteArray::fromHex("06aa").append(char(b))));
    QByteArray fw = QByteArray::fromHex("05b00000");
    fw.append(QByteArray(512, char(0x5A)));
    wire.append(frame(0, fw));
    for (auto _ : state) {
        kx::sim::FrameParser parser;
        parser.append(wire);
        QByteArray p;
        int n = 0;
        while (parser.next(&p))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_MachineParser);

void BM_ReadBackPty(benchmark::State &state)
{
    Peer peer(state.range(0) != 0);
    for (auto _ : state)
        peer.readBack();
    state.SetBytesProcessed(state.iterations() * kx::kImageSize);
}
// 0: as fast as the pseudo-terminal goes; 1: 115200 baud both ways
// (32 x (9 + 137) bytes x 86.8 us = 405 ms at the least).
BENCHMARK(BM_ReadBackPty)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBackPty)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirmwarePty(benchmark::State &state)
{
    const int frames = int(state.range(0));
    const bool paced = state.range(1) != 0;
    Peer peer(paced);
    QByteArray data(kx::proto::kFirmwareChunk, char(0x33));
    data.replace(0, 3, "MVO");
    for (auto _ : state) {
        for (int n = 0; n + 1 < frames; ++n) {
            QByteArray p = QByteArray::fromHex("05b0");
            p.append(char(n >> 8)).append(char(n & 0xFF)).append(data);
            const QByteArray ack = peer.ask(p, 9);
            if (ack.mid(4, 3) != QByteArray::fromHex("01b001"))
                qFatal("firmware frame %d not accepted: %s", n, ack.toHex().constData());
        }
    }
    state.SetBytesProcessed(state.iterations() * (frames - 1) * kx::proto::kFirmwareChunk);
}
// 64 frames (32 KiB) as fast as it goes, and 16 frames at the line rate
// (about 46 ms per frame: 522 bytes out, 9 back).
BENCHMARK(BM_FirmwarePty)->Args({64, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirmwarePty)->Args({16, 1})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
