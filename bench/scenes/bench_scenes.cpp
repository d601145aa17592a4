// Wall time of the long transfers against the simulated machine paced at the
// link rate (115200 baud both ways; the .ALL save also unpaced, Arg 0),
// through a pseudo-terminal and QSerialPort, as ratios to the floors the
// protocol sets:
//  - an .ALL save reads 288 blocks, one report handled per 20 ms tick:
//    288 ticks (5.76 s) from the menu item to the last block;
//  - a firmware upgrade sends one 512-byte frame per acknowledgement: its
//    floor is the wire time of the frames and their acknowledgements.
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"
#include "link/protocol.h"
#include "resources/resources.h"
#include "scenes/firmware_upgrade.h"
#include "scenes/scenes.h"
#include "sim/simulated_machine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr double kByteMs = 10 * 1000.0 / 115200.0; // 10 bits a byte

// Answers file dialogs with one path and keeps every message quiet.
class FixedFile : public kx::UiSeam
{
public:
    QString path;
    QString last; // the last message, for the error of a failed run
    void information(const QString &, const QString &text) override { last = text; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return path; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return path; }
};

bool spin(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

struct Bench {
    kx::SimulatedMachine machine;
    kx::Console con;
    FixedFile ui;
    QTemporaryDir dir;
    std::unique_ptr<Tarnell> window;

    bool start(bool paced = true)
    {
        machine.setPaced(paced);
        if (!machine.start())
            return false;
        con.ui = &ui;
        window = std::make_unique<Tarnell>(con);
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<kx::PortCandidate>{{path, QString::fromLatin1(kx::kAdapterDescription), 0, 0, false}};
        });
        // The identity is asked once and never repeated; should the link not
        // synchronise (a loaded machine), connect again.
        bool synchronised = false;
        for (int attempt = 0; attempt < 4 && !synchronised; ++attempt) {
            if (con.session.Link_State != 0)
                window->on_BT_CONNECT_clicked();
            window->on_BT_CONNECT_clicked();
            synchronised = spin([&] { return con.session.Link_State == 2 && !con.xfer.busy(); }, 15000);
        }
        if (!synchronised)
            return false;
        QElapsedTimer quiet; // the nine name reports
        quiet.start();
        while (quiet.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return true;
    }
};

// Mean wall time (ms) of the transfer `start` begins, until `done`; each run
// ends with the console idle again. 0 after an error.
double timeRuns(benchmark::State &state, Bench &b, const std::function<void()> &start, bool &done, int timeoutMs)
{
    double totalMs = 0;
    for (auto _ : state) {
        done = false;
        QElapsedTimer t;
        t.start();
        start();
        if (!spin([&] { return done; }, timeoutMs)) {
            state.SkipWithError(qPrintable(QStringLiteral("transfer did not finish: %1 (%2 frames received)")
                                               .arg(b.ui.last)
                                               .arg(b.machine.receivedFrames().size())));
            return 0;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;
        spin([&] { return !b.con.xfer.busy(); }, 20000); // the save or the end sequence, not measured
    }
    return totalMs / double(state.iterations());
}

void BM_AllScenesSave(benchmark::State &state)
{
    Bench b;
    if (!b.start(state.range(0) != 0)) {
        state.SkipWithError("no synchronised simulated machine");
        return;
    }
    b.ui.path = b.dir.filePath(QStringLiteral("bench.ALL"));
    bool complete = false;
    QObject::connect(&b.window->link(), &kx::LinkController::sceneReadComplete, [&] { complete = true; });
    const double meanMs = timeRuns(state, b, [&] { b.window->Sence_Sub4_Fun(); }, complete, 60000);
    if (meanMs == 0)
        return;
    state.counters["ms"] = meanMs;
    state.counters["ratio_to_288_ticks"] = meanMs / (288 * 20.0);
}
BENCHMARK(BM_AllScenesSave)->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirmwareUpgrade(benchmark::State &state)
{
    const int size = int(state.range(0));
    Bench b;
    if (!b.start()) {
        state.SkipWithError("no synchronised simulated machine");
        return;
    }
    b.con.waiter.speedup = 1000; // the end sequence's waits are no part of the transfer
    QByteArray file(size, 0);
    for (int k = 0; k < size; ++k)
        file[k] = char(k * 7 + (k >> 9));
    file.replace(0, 3, "MVO");
    b.ui.path = b.dir.filePath(QStringLiteral("bench.Kestrix"));
    QFile f(b.ui.path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != size) {
        state.SkipWithError("cannot write the firmware file");
        return;
    }
    f.close();

    const int frames = (size + 511) / 512;
    // Console frames: 6 + 516 bytes each; acknowledgements: 6 + 3 bytes for
    // every frame but the last.
    const double wireMs = (frames * 522.0 + (frames - 1) * 9.0) * kByteMs;
    bool installed = false;
    QObject::connect(&b.machine, &kx::SimulatedMachine::firmwareInstalled, [&] { installed = true; });
    const double meanMs = timeRuns(state, b, [&] { b.window->Option_Sub5_Fun(); }, installed, 600000);
    if (meanMs == 0)
        return;
    state.counters["ms"] = meanMs;
    state.counters["ratio_to_wire"] = meanMs / wireMs;
}
BENCHMARK(BM_FirmwareUpgrade)->Arg(64 * 1024)->Arg(1024 * 1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
