// In-process construction and show of the main window, with its first paint,
// against a bare frameless 1260 x 700 QWidget in the same run, in CPU time of
// the process. The goal is the window within 40 x the bare one.
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

constexpr double kLimit = 40.0;

class NoMessages : public kx::UiSeam
{
public:
    void information(const QString &, const QString &) override {}
};

double cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Construct and show, then run the first paint; returns the CPU time and adds
// the construction's to *constructNs.
template <class MakeWindow> double firstShownCpuNs(MakeWindow make, double *constructNs = nullptr)
{
    const double start = cpuNs();
    auto w = make();
    if (constructNs)
        *constructNs += cpuNs() - start;
    w->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    const double ns = cpuNs() - start;
    w.reset();
    QCoreApplication::processEvents();
    return ns;
}

// The bare window first in each round, so neither pays the process's
// one-time set-up alone.
void BM_StartUp(benchmark::State &state)
{
    NoMessages quiet;
    double bareNs = 0, consoleNs = 0, constructNs = 0;
    for (auto _ : state) {
        bareNs += firstShownCpuNs([] {
            auto w = std::make_unique<QWidget>();
            w->resize(1260, 700);
            w->setWindowFlags(Qt::FramelessWindowHint);
            return w;
        });
        kx::Console con;
        con.ui = &quiet;
        const double ns = firstShownCpuNs([&] { return std::make_unique<Tarnell>(con); }, &constructNs);
        consoleNs += ns;
        state.SetIterationTime(ns / 1e9);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bareNs / n / 1e6;
    state.counters["console_ms"] = consoleNs / n / 1e6;
    state.counters["construct_ms"] = constructNs / n / 1e6;
    state.counters["ratio"] = consoleNs / bareNs;
    state.counters["ratio_to_limit"] = consoleNs / bareNs / kLimit;
}
BENCHMARK(BM_StartUp)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
