// main() of a benchmark that builds widgets: an offscreen application with
// the picture bundle and the console's font substitutions.
#pragma once

#include "resources/resources.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Expands to a main() that sets Qt's platform to offscreen before the QApplication is built,
// because the platform is picked when the application is constructed, so widgets can be created
// without a display. It then calls kxInitResources and hands argc and argv to Google Benchmark,
// which takes its own flags and runs every registered benchmark. The process returns 0 whatever
// the benchmarks report.
#define KX_WIDGET_BENCHMARK_MAIN()                                                                           \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QApplication app(argc, argv);                                                                        \
        kxInitResources();                                                                                   \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
