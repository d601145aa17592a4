// Wall time of a full 32-block read-back against the simulated machine,
// through a pseudo-terminal and QSerialPort, as a ratio to its lower bound:
// one report is handled per 20 ms tick, so at least 32 x 20 ms; with the
// machine paced at 115200 baud, at least the reports' wire time too.
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"
#include "sim/simulated_machine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr double kTickBoundMs = 32 * 20.0;
// Each block report is 6 + 131 bytes; 10 bits a byte at 115200 baud.
constexpr double kWireMs = 32 * 137 * 10 * 1000.0 / 115200.0;

class NoMessages : public kx::UiSeam
{
public:
    void information(const QString &, const QString &) override {}
};

void BM_ReadBack(benchmark::State &state)
{
    const bool paced = state.range(0) != 0;
    kx::SimulatedMachine machine;
    machine.setPaced(paced);
    if (!machine.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    kx::Console con;
    NoMessages quiet;
    con.ui = &quiet;
    Tarnell window(con);
    const QString path = machine.slavePath();
    window.setPortLister([path] {
        return QList<kx::PortCandidate>{{path, QString::fromLatin1(kx::kAdapterDescription), 0, 0, false}};
    });
    window.on_BT_CONNECT_clicked();
    QElapsedTimer guard;
    guard.start();
    while (con.session.Link_State != 2 && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (con.session.Link_State != 2) {
        state.SkipWithError("first read-back did not finish");
        return;
    }

    // After each read-back the console asks for the nine scene names; their
    // reports take nine ticks. Let them drain outside the measurement.
    const auto settle = [] {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle();

    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        con.session.Link_State = 1;
        window.startReadBack();
        while (con.session.Link_State != 2 && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;
        settle();
    }
    const double meanMs = totalMs / double(state.iterations());
    const double bound = paced ? std::max(kTickBoundMs, kWireMs) : kTickBoundMs;
    state.counters["ms"] = meanMs;
    state.counters["ratio_to_bound"] = meanMs / bound;
}
BENCHMARK(BM_ReadBack)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
