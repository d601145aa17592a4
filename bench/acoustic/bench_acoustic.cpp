// The analysis of a measuring run against its limits: one channel of a 3 s
// sweep at 48 kHz in at most 5 % of the sweep's duration of CPU time, a
// ten-channel run in at most 64 MB. Counters are ratios to those limits.
#include "acoustic/analysis.h"
#include "sim/car.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <unistd.h>
#include <malloc.h>
#include <fstream>
#include <string>

using namespace kx;
using namespace kx::acoustic;

namespace {

constexpr double kSeconds = 3, kRate = 48000, kSpacing = 4;
constexpr double kCpuLimit = 0.05 * kSeconds;
constexpr double kMemoryLimitMb = 64;

std::vector<float> recording(int channels, const Sweep &sweep)
{
    sim::Car car;
    QByteArray text;
    for (int c = 1; c <= channels; ++c)
        text += "speaker " + QByteArray::number(c) + " hp=60/2 lp=4000/2 sens=0\n";
    text += "position seat 0.6 0.8 1.0 1.2 1.4 1.6 1.8 2.0 2.2 2.4\nreflection * 0.9 0.3\nmode 52 5 6\nnoise 60\n";
    QString why;
    sim::parseCar(text, car, &why);
    return sim::recordRun(nullptr, car, 0, sweep.samples, kRate, channels, kSpacing, 1);
}

// Resident memory now (VmRSS) or at its peak (VmHWM), MB; the peak reset to the present.
double statusMb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_AnalyseOneChannel(benchmark::State &state)
{
    const Sweep sweep = makeSweep({20, 20000, kSeconds, kRate, -12});
    const std::vector<float> x = recording(1, sweep);
    RunLayout layout;
    layout.spacing = kSpacing;
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t t0 = std::clock();
        RunResult r = analyseRun(x.data(), x.size(), sweep, layout);
        cpu += double(std::clock() - t0) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(r);
    }
    state.counters["x_limit"] = cpu / double(state.iterations()) / kCpuLimit;
}
BENCHMARK(BM_AnalyseOneChannel)->Unit(benchmark::kMillisecond);

// The same with a sweep the analysis has not seen before every time (its level
// alternates), so each analysis also makes the sweep's inverse: what the
// first run of a session pays, against the same limit.
void BM_AnalyseOneChannelNewSweep(benchmark::State &state)
{
    const Sweep sweeps[] = {makeSweep({20, 20000, kSeconds, kRate, -12}), makeSweep({20, 20000, kSeconds, kRate, -11})};
    const std::vector<float> x = recording(1, sweeps[0]);
    RunLayout layout;
    layout.spacing = kSpacing;
    double cpu = 0;
    int i = 0;
    for (auto _ : state) {
        const std::clock_t t0 = std::clock();
        RunResult r = analyseRun(x.data(), x.size(), sweeps[i++ % 2], layout);
        cpu += double(std::clock() - t0) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(r);
    }
    state.counters["x_limit"] = cpu / double(state.iterations()) / kCpuLimit;
}
BENCHMARK(BM_AnalyseOneChannelNewSweep)->Unit(benchmark::kMillisecond);

// The ten-channel run in a process of its own (this program run again with
// kChildFlag and the recording's file), as the console analyses a run it has
// recorded: nothing an earlier benchmark or the simulation that made the
// recording left in the heap or kept per thread (plans, the sweep's inverse)
// hides or inflates what the run costs. It prints the run's memory, MB: the
// recording and what the analysis adds to the resident memory at its peak.
constexpr const char *kChildFlag = "--ten-channel-run-memory";

int tenChannelRunChild(const char *path)
{
    const Sweep sweep = makeSweep({20, 20000, kSeconds, kRate, -12});
    RunLayout layout;
    layout.channels = 10;
    layout.spacing = kSpacing;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<float> x(size_t(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(x.data()), std::streamsize(x.size() * sizeof(float)));
    if (!in || x.empty()) {
        std::printf("nan\n");
        return 1;
    }
    const double recorded = double(x.size() * sizeof(float)) / (1024.0 * 1024.0);
    malloc_trim(0);
    resetPeak();
    const double start = statusMb("VmRSS:");
    if (statusMb("VmHWM:") > start + 1.0) { // the peak could not be reset: no figure
        std::printf("nan\n");
        return 1;
    }
    RunResult r = analyseRun(x.data(), x.size(), sweep, layout);
    benchmark::DoNotOptimize(r);
    std::printf("%.3f %.3f\n", recorded + statusMb("VmHWM:") - start, start);
    return r.channels.size() == 10 ? 0 : 1;
}

void BM_TenChannelRunMemory(benchmark::State &state)
{
    const Sweep sweep = makeSweep({20, 20000, kSeconds, kRate, -12});
    const std::vector<float> x = recording(10, sweep);
    char path[] = "/tmp/kx-ten-channel-run-XXXXXX";
    const int fd = mkstemp(path);
    bool ok = fd >= 0 && write(fd, x.data(), x.size() * sizeof(float)) == ssize_t(x.size() * sizeof(float));
    if (fd >= 0)
        close(fd);
    double peak = 0, before = 0;
    for (auto _ : state) {
        const std::string command =
            std::string("/proc/") + std::to_string(getpid()) + "/exe " + kChildFlag + " " + path;
        FILE *child = ok ? popen(command.c_str(), "r") : nullptr;
        double mb = 0, start = 0;
        ok = ok && child && std::fscanf(child, "%lf %lf", &mb, &start) == 2;
        if (child)
            ok = pclose(child) == 0 && ok;
        peak = std::max(peak, mb);
        before = start;
    }
    if (fd >= 0)
        unlink(path);
    if (!ok)
        state.SkipWithError("the run's process gave no figure");
    state.counters["peak_MB"] = peak;
    state.counters["child_before_MB"] = before;
    state.counters["x_limit"] = peak / kMemoryLimitMb;
}
BENCHMARK(BM_TenChannelRunMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == kChildFlag)
        return tenChannelRunChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
