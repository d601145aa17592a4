// The live analyser against its limits: at least 25 spectrum updates a second
// at 1/48 octave (one update's analysis in at most 40 ms of CPU), and at most
// 10 % of one core while it runs at 48 kHz with the simulated device in the
// process. Counters are ratios to those limits (x_limit).
#include "acoustic/analyser.h"
#include "acoustic/pink_noise.h"
#include "sim/car.h"
#include "sim/machine_audio.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

using namespace kx;
using namespace kx::acoustic;

namespace {

constexpr double kRate = 48000;
constexpr double kUpdateLimitSeconds = 0.040; // 25 updates a second
constexpr double kCpuShareLimit = 0.10;

double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What the microphone hears in the sedan's driver seat while the measuring
// image plays pink noise on output 2 (the left woofer): `seconds` of it.
std::vector<float> heard(double seconds)
{
    PinkNoiseSettings p;
    p.rate = kRate;
    p.lowHz = 10;
    SignalGenerator gen;
    gen.setPinkNoise(p);
    std::vector<float> noise(size_t(seconds * kRate));
    gen.fill(noise.data(), noise.size());
    sim::Car car;
    QString why;
    sim::parseCar("speaker 2 hp=55/2 lp=4000/2 sens=0\nspeaker 1 hp=1800/2 lp=none sens=-3\n"
                  "position driver 0.62 0.78 1 1 1 1 1 1 1 1\nreflection * 0.9 0.3\nmode 52 5 6\nnoise 60\n",
                  car, &why);
    const sim::MachineAudio machine(sim::measuringImage(), kRate);
    std::vector<std::vector<float>> rows(2, noise);
    return sim::recordAt(car, 0, machine.process(rows, 0), kRate, 1);
}

// One update at 1/48 octave: a hop of samples in, one frame analysed.
void BM_UpdateAt48th(benchmark::State &state)
{
    AnalyserSettings s;
    s.perOctave = 48;
    s.averaging = Averaging::Forever;
    Analyser a(s);
    const std::vector<float> x = heard(4.0);
    a.push(x.data(), s.frameLength()); // the frame full
    size_t at = s.frameLength();
    double cpu = 0;
    for (auto _ : state) {
        if (at + s.hop > x.size())
            at = s.frameLength();
        const double t0 = threadCpu();
        const size_t made = a.push(x.data() + at, s.hop);
        cpu += threadCpu() - t0;
        benchmark::DoNotOptimize(made);
        at += s.hop;
    }
    const double perUpdate = cpu / double(state.iterations());
    state.counters["cpu_ms"] = perUpdate * 1000;
    state.counters["updates_per_s"] = 1.0 / perUpdate;
    state.counters["x_limit"] = perUpdate / kUpdateLimitSeconds;
}
BENCHMARK(BM_UpdateAt48th)->Unit(benchmark::kMillisecond);

// Running live for 4 s: a device thread paced by the wall clock at 48 kHz
// (periods of 512 frames) plays the generator and records the car through a
// LiveStream; this thread drains the ring and analyses at 1/48 octave, 25
// updates a second, as a window would. CPU time of the whole process (the
// device thread included) over wall time.
void BM_LiveCpuShare(benchmark::State &state)
{
    const double seconds = 4.0;
    const std::vector<float> mic = heard(seconds + 1);
    PinkNoiseSettings p;
    p.rate = kRate;
    p.lowHz = 10;
    SignalGenerator gen;
    gen.setPinkNoise(p);
    double share = 0, consumer = 0;
    size_t updates = 0;
    for (auto _ : state) {
        AnalyserSettings s;
        s.perOctave = 48;
        s.averaging = Averaging::Forever;
        Analyser a(s);
        LiveStream stream(gen, {0, 1}, 0, kRate);
        std::atomic<bool> done{false};
        const double cpu0 = processCpu(), own0 = threadCpu();
        const auto start = std::chrono::steady_clock::now();
        std::thread device([&] {
            const unsigned period = 512;
            std::vector<float> out(period * 2);
            size_t at = 0;
            auto next = start;
            while (at + period <= size_t(seconds * kRate)) {
                next += std::chrono::nanoseconds(int64_t(period * 1e9 / kRate));
                std::this_thread::sleep_until(next);
                stream.process(out.data(), 2, mic.data() + at, 1, period);
                at += period;
            }
            done.store(true, std::memory_order_release);
        });
        while (!done.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            a.drain(stream.ring());
        }
        device.join();
        a.drain(stream.ring());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (processCpu() - cpu0) / wall;
        consumer = (threadCpu() - own0) / wall;
        updates = a.updates();
        if (stream.dropped() > 0)
            state.SkipWithError("the analyser did not keep up: samples dropped");
    }
    state.counters["cpu_share"] = share;
    state.counters["analyser_thread_share"] = consumer;
    state.counters["updates"] = double(updates);
    state.counters["x_limit"] = share / kCpuShareLimit;
}
BENCHMARK(BM_LiveCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
