// The sound-device layer without a sound card: the lock-free ring under two
// threads, the level cap and the other refusals, the duplex stream through
// the simulated device (latency, channels, a device that vanishes), the
// verdict on two clocks, and the loopback channel's delay and drift on
// signals with known ones.
#include "acoustic/analysis.h"
#include "acoustic/audio_io.h"
#include "acoustic/loopback.h"
#include "acoustic/spsc_ring.h"
#include "acoustic/sweep.h"
#include "sim/car.h"
#include "sim/machine_audio.h"

#include <QtTest>
#include <cmath>
#include <random>
#include <thread>

using namespace kx;
using namespace kx::acoustic;

// Lets the QTest data columns below hold channel lists as std::vector<int>.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

constexpr double kPi = 3.14159265358979323846;

// Describes a simulated device with the given output and input channel counts, a single 48 kHz
// rate and the clock "sim", so a request naming "sim" for both directions uses one clock.
AudioDeviceInfo simDevice(int outs, int ins)
{
    AudioDeviceInfo d;
    d.name = QStringLiteral("sim");
    d.outputChannels = outs;
    d.inputChannels = ins;
    d.rates = {48000};
    d.preferredRate = 48000;
    d.clock = QStringLiteral("sim");
    return d;
}

// `x` delayed by `delay` frames and stretched by (1 + ppm/1e6): played frame
// p comes back at D + p (1 + ppm/1e6). Windowed-sinc interpolation.
std::vector<float> resampled(const std::vector<float> &x, double delay, double ppm, size_t length)
{
    // Output frame r reads the input at position (r - delay) / stretch. For example, with delay
    // 1234.25 and no drift, frame 1300 reads position 65.75.
    const double stretch = 1.0 + ppm * 1e-6;
    // The kernel has 2 × half = 96 taps around each read position.
    constexpr int half = 48;
    std::vector<float> y(length, 0.0f);
    for (size_t r = 0; r < length; ++r) {
        const double p = (double(r) - delay) / stretch;
        const long c = long(std::floor(p));
        double s = 0;
        // Takes the taps from c - 47 to c + 48, so u = p - k stays strictly between -48 and 48,
        // where the window below is positive. For p = 65.75 these are taps 18 to 113.
        for (long k = c - half + 1; k <= c + half; ++k) {
            // Frames outside x count as silence, so the delayed copy starts and ends with zeros.
            if (k < 0 || k >= long(x.size()))
                continue;
            const double u = p - double(k);
            // At u = 0 the sinc is 1 by its limit; the guard avoids dividing 0 by 0 when p falls
            // exactly on a frame.
            const double sinc = std::fabs(u) < 1e-12 ? 1.0 : std::sin(kPi * u) / (kPi * u);
            // A Blackman window over ±half frames: it is 0.42 + 0.5 + 0.08 = 1 at u = 0 and tapers
            // to 0 at the ends, which keeps the truncated sinc from ringing.
            const double w = 0.42 + 0.5 * std::cos(kPi * u / half) + 0.08 * std::cos(2 * kPi * u / half);
            s += double(x[size_t(k)]) * sinc * w;
        }
        y[r] = float(s);
    }
    return y;
}

// Lays count copies of the sweep one after another, each starting step frames after the one
// before, with silence in between. Each sweep must fit within step frames.
std::vector<float> sweepRun(const Sweep &sw, int count, double spacing)
{
    // The spacing in frames, rounded; for example, 2.5 s at 48 kHz gives 120000.
    const size_t step = size_t(std::lround(spacing * sw.rate()));
    std::vector<float> run(step * size_t(count), 0.0f);
    for (int k = 0; k < count; ++k)
        for (size_t i = 0; i < sw.samples.size(); ++i)
            run[size_t(k) * step + i] = float(sw.samples[i]);
    return run;
}

} // namespace

class tst_AudioIo : public QObject
{
    Q_OBJECT
private slots:
    void ringCarriesEverySampleInOrder_data();
    void ringCarriesEverySampleInOrder();
    void requestRefused_data();
    void requestRefused();
    void duplexThroughSimulatedDevice_data();
    void duplexThroughSimulatedDevice();
    void vanishingDeviceIsAnError();
    void engineGapsAreErrors();
    void timeVerdict_data();
    void timeVerdict();
    void loopbackDelayAndDrift_data();
    void loopbackDelayAndDrift();
    void loopbackNotWiredRefused();
    void runThroughSimulatedCar();
};

void tst_AudioIo::ringCarriesEverySampleInOrder_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("maxChunk");
    QTest::newRow("tiny ring, chunks up to its size") << 16 << 16;
    QTest::newRow("period-sized ring, odd chunks") << 1024 << 97;
    QTest::newRow("big ring, big chunks") << 65536 << 4096;
}

void tst_AudioIo::ringCarriesEverySampleInOrder()
{
    QFETCH(int, capacity);
    QFETCH(int, maxChunk);
    SpscRing ring(static_cast<size_t>(capacity));
    // The ring reports exactly the capacity asked for at each of these sizes.
    QCOMPARE(ring.capacity(), size_t(capacity));
    constexpr size_t total = 3'000'000;
    // Sample i is i mod 2^24: every value exact in a float, none repeating nearby.
    auto value = [](size_t i) { return float(i & 0xFFFFFF); };
    // The producer pushes the sequence in chunks of random size from 1 to maxChunk, with its own
    // seed, while the main thread reads; the two threads never agree on chunk boundaries.
    std::thread producer([&] {
        std::mt19937 gen(1);
        std::uniform_int_distribution<int> chunk(1, maxChunk);
        std::vector<float> buf(static_cast<size_t>(maxChunk));
        size_t next = 0;
        while (next < total) {
            const size_t n = std::min(total - next, size_t(chunk(gen)));
            for (size_t k = 0; k < n; ++k)
                buf[k] = value(next + k);
            size_t done = 0;
            while (done < n) {
                // write returns how many samples it took, which can be fewer than asked when the
                // ring is full; the rest is retried after yielding to the reader.
                done += ring.write(buf.data() + done, n - done);
                if (done < n)
                    std::this_thread::yield();
            }
            next += n;
        }
    });
    // A different seed from the producer's, so read sizes and write sizes do not line up.
    std::mt19937 gen(2);
    std::uniform_int_distribution<int> chunk(1, maxChunk);
    std::vector<float> buf(static_cast<size_t>(maxChunk));
    size_t got = 0, wrong = 0, firstWrong = total;
    while (got < total) {
        // read returns how many samples it could give, which is 0 when the ring is empty; the loop
        // then yields and tries again.
        const size_t n = ring.read(buf.data(), size_t(chunk(gen)));
        QVERIFY(n <= ring.capacity());
        for (size_t k = 0; k < n; ++k)
            if (buf[k] != value(got + k) && wrong++ == 0)
                firstWrong = got + k;
        got += n;
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    QCOMPARE(got, total);
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 samples wrong, the first at %2").arg(wrong).arg(firstWrong)));
    // Once the producer has finished and everything has been read, the ring must be empty and
    // fully writable again.
    QCOMPARE(ring.readable(), size_t(0));
    QCOMPARE(ring.writable(), ring.capacity());
}

void tst_AudioIo::requestRefused_data()
{
    QTest::addColumn<double>("accepted");   // dBFS
    QTest::addColumn<double>("peak");       // the played buffer's peak, dBFS
    QTest::addColumn<std::vector<int>>("outs");
    QTest::addColumn<std::vector<int>>("ins");
    QTest::addColumn<bool>("nan");
    // The text expected in the refusal; an empty string means the request must be accepted and
    // played.
    QTest::addColumn<QString>("words");     // in the refusal; empty: accepted
    const std::vector<int> one{0}, two{0, 1};
    // A peak exactly at the accepted level plays, so the cap is inclusive.
    QTest::newRow("peak at the accepted level plays") << -6.0 << -6.0 << one << one << false << QString();
    QTest::newRow("peak 0.1 dB over the accepted level") << -6.0 << -5.9 << one << one << false
                                                         << QStringLiteral("output channel 1 peaks at -5.90 dBFS, above the -6.00 dBFS accepted");
    QTest::newRow("full scale when -20 accepted") << -20.0 << 0.0 << two << one << false
                                                  << QStringLiteral("above the -20.00 dBFS accepted");
    QTest::newRow("accepted level above full scale") << 3.0 << -6.0 << one << one << false
                                                     << QStringLiteral("accepted peak 3 dBFS: not a level");
    QTest::newRow("accepted level not a number") << std::nan("") << -6.0 << one << one << false
                                                 << QStringLiteral("not a level from -60 to 0 dBFS");
    QTest::newRow("a sample not a number") << -6.0 << -12.0 << one << one << true
                                           << QStringLiteral("output channel 1, frame 100: not a finite sample");
    QTest::newRow("output channel chosen twice") << -6.0 << -12.0 << std::vector<int>{1, 1} << one << false
                                                 << QStringLiteral("output channel 2 chosen twice");
    QTest::newRow("no input channel") << -6.0 << -12.0 << one << std::vector<int>{} << false
                                      << QStringLiteral("no input channel chosen");
    QTest::newRow("input channel the device lacks") << -6.0 << -12.0 << one << std::vector<int>{0, 4} << false
                                                    << QStringLiteral("sim: no input channel 5 (it has 2)");
}

void tst_AudioIo::requestRefused()
{
    QFETCH(double, accepted);
    QFETCH(double, peak);
    QFETCH(std::vector<int>, outs);
    QFETCH(std::vector<int>, ins);
    QFETCH(bool, nan);
    QFETCH(QString, words);
    int calls = 0;
    // The process callback counts how often the simulated device played and returns two silent
    // inputs of the same length; 10 is the latency passed to it.
    SimulatedAudioIo io(simDevice(4, 2),
                        [&calls](const std::vector<std::vector<float>> &o) {
                            ++calls;
                            return std::vector<std::vector<float>>(2, std::vector<float>(o.front().size(), 0.0f));
                        },
                        10);
    DuplexRequest r;
    r.outputDevice = r.inputDevice = QStringLiteral("sim");
    r.acceptedPeakDbfs = accepted;
    r.outputChannels = outs;
    r.inputChannels = ins;
    // The amplitude for the peak in dBFS; for example, -6 dBFS gives 0.501.
    const float a = float(std::pow(10.0, peak / 20.0));
    for (size_t i = 0; i < outs.size(); ++i) {
        std::vector<float> x(4800);
        for (size_t k = 0; k < x.size(); ++k)
            x[k] = a * float(std::sin(0.05 * double(k)));
        // A sine at amplitude a only comes close to a at whole frames, so frame 1000 is set to
        // make the last channel peak at exactly a. Earlier channels get a / 2 there.
        x[1000] = a * (i + 1 == outs.size() ? 1.0f : 0.5f); // the last channel holds the peak exactly
        if (nan)
            x[100] = std::nanf("");
        r.play.push_back(x);
    }
    const DuplexResult res = io.runDuplex(r);
    if (words.isEmpty()) {
        QVERIFY2(res.ok, qPrintable(res.error));
        QCOMPARE(calls, 1);
        return;
    }
    QVERIFY(!res.ok);
    QVERIFY(res.recorded.empty());
    QVERIFY2(res.error.contains(words), qPrintable(res.error));
    // A refused request must be turned down before anything reaches the device, so the callback
    // never ran.
    QCOMPARE(calls, 0); // nothing was played
}

void tst_AudioIo::duplexThroughSimulatedDevice_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("block");
    QTest::addColumn<std::vector<int>>("outs");
    QTest::addColumn<std::vector<int>>("ins");
    QTest::addColumn<int>("tail");
    QTest::newRow("one channel each, latency 0") << 0 << 512 << std::vector<int>{0} << std::vector<int>{0} << 0;
    QTest::newRow("three outputs, two inputs, 6232 frames late")
        << 6232 << 512 << std::vector<int>{0, 1, 2} << std::vector<int>{0, 1} << 8000;
    QTest::newRow("outputs 4 and 2, input 3, odd period") << 777 << 97 << std::vector<int>{3, 1}
                                                          << std::vector<int>{2} << 1000;
}

void tst_AudioIo::duplexThroughSimulatedDevice()
{
    QFETCH(int, latency);
    QFETCH(int, block);
    QFETCH(std::vector<int>, outs);
    QFETCH(std::vector<int>, ins);
    QFETCH(int, tail);
    // Input j hears output j times (j + 1) plus output 0 times 0.1: each
    // input is a known mix of the outputs.
    auto mix = [](const std::vector<std::vector<float>> &o) {
        std::vector<std::vector<float>> in(3, std::vector<float>(o.front().size()));
        for (size_t j = 0; j < 3; ++j)
            for (size_t t = 0; t < o.front().size(); ++t)
                in[j][t] = float(j + 1) * o[j][t] + 0.1f * o[0][t];
        return in;
    };
    // The device has four outputs and three inputs, and every input frame arrives `latency` frames
    // late.
    SimulatedAudioIo io(simDevice(4, 3), mix, size_t(latency));
    DuplexRequest r;
    r.outputDevice = r.inputDevice = QStringLiteral("sim");
    r.outputChannels = outs;
    r.inputChannels = ins;
    r.blockFrames = unsigned(block);
    r.tailFrames = size_t(tail);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(-0.4f, 0.4f);
    const size_t n = 48000;
    // What the device plays on each of its four channels: the random signal on chosen channels and
    // silence elsewhere, extended by tail frames because the recording runs that much past the end
    // of the play buffers.
    std::vector<std::vector<float>> device(4, std::vector<float>(n + size_t(tail), 0.0f));
    for (int c : outs) {
        std::vector<float> x(n);
        for (float &v : x)
            v = u(gen);
        std::copy(x.begin(), x.end(), device[size_t(c)].begin());
        // The play buffers follow the order of outs, not the device's channel order; with outs {3,
        // 1}, play[0] goes to channel 3.
        r.play.push_back(x);
    }
    const DuplexResult res = io.runDuplex(r);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(res.recorded.size(), ins.size());
    // The expected inputs come from the same mix applied to the device-level buffers, so the
    // frame-by-frame comparison below can be exact.
    const auto heard = mix(device);
    for (size_t j = 0; j < ins.size(); ++j) {
        // Each recording lasts the played length plus the tail.
        QCOMPARE(res.recorded[j].size(), n + size_t(tail));
        for (size_t t = 0; t < n + size_t(tail); ++t) {
            // Input frame t hears what was played at t - latency, and silence before that; with
            // latency 6232, frame 6232 hears frame 0.
            const float want = t >= size_t(latency) ? heard[size_t(ins[j])][t - size_t(latency)] : 0.0f;
            if (res.recorded[j][t] != want)
                QFAIL(qPrintable(QStringLiteral("input %1 frame %2: %3, not %4").arg(ins[j] + 1).arg(t).arg(res.recorded[j][t]).arg(want)));
        }
    }
    // What went out through the rings is what was asked for, on the channels asked for.
    for (size_t i = 0; i < outs.size(); ++i) {
        // lastPlayed is indexed by device channel, so outs[i] picks out the channel that carried
        // play[i].
        const auto &played = io.lastPlayed()[size_t(outs[i])];
        // The device may have played more than n frames, including the tail, so only the first n
        // frames are compared.
        QVERIFY(played.size() >= n);
        QVERIFY(std::equal(r.play[i].begin(), r.play[i].end(), played.begin()));
    }
}

void tst_AudioIo::vanishingDeviceIsAnError()
{
    SimulatedAudioIo io(simDevice(2, 1), [](const std::vector<std::vector<float>> &o) {
        return std::vector<std::vector<float>>(1, o.front());
    }, 100);
    // The simulated device is set to fail partway through a 96000-frame run; a device failing
    // mid-run must leave no recording and an error naming both "unplugged" and "void".
    io.failAfter(24000);
    DuplexRequest r;
    r.outputDevice = r.inputDevice = QStringLiteral("sim");
    r.outputChannels = {0};
    r.inputChannels = {0};
    r.play = {std::vector<float>(96000, 0.1f)};
    const DuplexResult res = io.runDuplex(r);
    QVERIFY(!res.ok);
    QVERIFY(res.recorded.empty());
    QVERIFY2(res.error.contains(QLatin1String("unplugged")) && res.error.contains(QLatin1String("void")),
             qPrintable(res.error));
}

void tst_AudioIo::engineGapsAreErrors()
{
    DuplexRequest r;
    r.outputChannels = {0};
    r.inputChannels = {0};
    r.play = {std::vector<float>(480000, 0.1f)};
    r.stallSeconds = 0.2;
    std::vector<float> out(512), in(512, 0.0f);
    {
        // The device asks for more than was fed: the output ran dry.
        DuplexEngine e(r, 1, 1);
        // Processing a block without prime having been called first must be reported as the output
        // running dry.
        e.process(out.data(), in.data(), 512, false);
        const DuplexResult res = e.run();
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains(QLatin1String("ran dry")), qPrintable(res.error));
    }
    {
        // The device says it lost samples.
        DuplexEngine e(r, 1, 1);
        // Once primed, the block has output to give; the true flag is the device's report of lost
        // samples, and that report alone must fail the run.
        e.prime();
        e.process(out.data(), in.data(), 512, true);
        const DuplexResult res = e.run();
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains(QLatin1String("lost samples")), qPrintable(res.error));
    }
    {
        // The device never calls: no claim of success, however long one waits.
        DuplexEngine e(r, 1, 1);
        e.prime();
        // Primed, but process is never called: run must still end, and it must report failure
        // rather than an empty success.
        const DuplexResult res = e.run();
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains(QLatin1String("stopped running")), qPrintable(res.error));
    }
}

void tst_AudioIo::timeVerdict_data()
{
    QTest::addColumn<QString>("outName");
    QTest::addColumn<QString>("outClock");
    QTest::addColumn<QString>("inName");
    QTest::addColumn<QString>("inClock");
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<bool>("measurable");
    // A single device is measurable even with no clock named.
    QTest::newRow("one device") << "card" << "" << "card" << "" << false << true;
    QTest::newRow("two devices, one clock") << "kx_out" << "pulse" << "kx_mic" << "pulse" << false << true;
    // Two devices on different clocks can drift apart, so arrival times are not measurable.
    QTest::newRow("two cards") << "hw:A,0" << "alsa:hw:A" << "hw:B,0" << "alsa:hw:B" << false << false;
    // Two devices with unknown clocks are treated as two clocks.
    QTest::newRow("two devices, clocks unknown") << "a" << "" << "b" << "" << false << false;
    // A loopback channel makes arrival times measurable again across two clocks.
    QTest::newRow("two cards and a loopback") << "hw:A,0" << "alsa:hw:A" << "hw:B,0" << "alsa:hw:B" << true << true;
}

void tst_AudioIo::timeVerdict()
{
    QFETCH(QString, outName);
    QFETCH(QString, outClock);
    QFETCH(QString, inName);
    QFETCH(QString, inClock);
    QFETCH(bool, loopback);
    QFETCH(bool, measurable);
    AudioDeviceInfo o, i;
    o.name = outName;
    o.clock = outClock;
    i.name = inName;
    i.clock = inClock;
    const TimeVerdict v = acoustic::timeVerdict(o, i, loopback);
    QCOMPARE(v.timesMeasurable, measurable);
    if (measurable) {
        // When times are measurable there is nothing to warn about in either language; otherwise
        // both texts must explain the limit and point to a loopback channel.
        QVERIFY(v.english.isEmpty() && v.chinese.isEmpty());
    } else {
        QVERIFY(v.english.contains(QLatin1String("responses can be measured, but not arrival times")));
        QVERIFY(v.english.contains(QLatin1String("loopback channel")));
        QVERIFY(v.chinese.contains(QStringLiteral("到达时间")));
        QVERIFY(v.chinese.contains(QStringLiteral("回环通道")));
    }
}

void tst_AudioIo::loopbackDelayAndDrift_data()
{
    QTest::addColumn<double>("delay");  // frames
    QTest::addColumn<double>("ppm");
    QTest::addColumn<double>("snrDb");
    QTest::newRow("whole frames, no drift") << 6232.0 << 0.0 << 60.0;
    QTest::newRow("a quarter frame, input fast by 50 ppm") << 1234.25 << 50.0 << 60.0;
    QTest::newRow("input slow by 120 ppm, SNR 30") << 480.6 << -120.0 << 30.0;
    QTest::newRow("no delay, 8 ppm") << 0.0 << 8.0 << 50.0;
}

void tst_AudioIo::loopbackDelayAndDrift()
{
    QFETCH(double, delay);
    QFETCH(double, ppm);
    QFETCH(double, snrDb);
    SweepSettings s;
    s.fromHz = 50;
    s.toHz = 8000;
    s.seconds = 2.0;
    s.levelDbfs = -12;
    const Sweep sw = makeSweep(s);
    // Four 2 s sweeps at 2.5 s spacing make 480000 frames at 48 kHz.
    const std::vector<float> played = sweepRun(sw, 4, 2.5); // 10 s
    // The 12000 extra frames leave room for the largest delay here (6232) plus the stretch from
    // drift.
    std::vector<float> recorded = resampled(played, delay, ppm, played.size() + 12000);
    std::mt19937 gen(4);
    // The sweep's RMS is its amplitude over √2, as for a sine, scaled down by the SNR; for
    // example, 30 dB gives a factor of about 0.0316.
    std::normal_distribution<double> noise(0.0, sw.amplitude / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20.0));
    for (float &v : recorded)
        v = float(v + noise(gen));
    const LoopbackTiming t = loopbackTiming(played.data(), played.size(), recorded.data(), recorded.size(), 48000);
    QVERIFY2(t.ok, qPrintable(t.error));
    // The delay must come out within 0.05 frame, including fractional delays such as 1234.25.
    QVERIFY2(std::fabs(t.delaySamples - delay) < 0.05,
             qPrintable(QStringLiteral("delay %1 frames, not %2").arg(t.delaySamples).arg(delay)));
    // At 48 kHz one millisecond is 48 frames; for example, 1234.25 frames is 25.714 ms.
    QCOMPARE(t.delayMs, t.delaySamples / 48.0);
    QVERIFY2(std::fabs(t.driftPpm - ppm) < 0.5, qPrintable(QStringLiteral("drift %1 ppm, not %2").arg(t.driftPpm).arg(ppm)));
    // The result must rest on at least 12 pieces of the recording.
    QVERIFY(t.segments >= 12);
}

void tst_AudioIo::loopbackNotWiredRefused()
{
    std::mt19937 gen(5);
    std::normal_distribution<float> n(0.0f, 0.1f);
    // Independent noise in the two buffers, so the played signal cannot be found in the recording.
    std::vector<float> played(240000), recorded(250000);
    for (float &v : played)
        v = n(gen);
    for (float &v : recorded)
        v = n(gen);
    const LoopbackTiming t = loopbackTiming(played.data(), played.size(), recorded.data(), recorded.size(), 48000);
    QVERIFY(!t.ok);
    QVERIFY2(t.error.contains(QLatin1String("not in the recording")), qPrintable(t.error));
    // 1000 frames is refused as too short, with the refusal stating the minimum.
    const LoopbackTiming shortRun = loopbackTiming(played.data(), 1000, recorded.data(), 1000, 48000);
    QVERIFY(!shortRun.ok);
    QVERIFY2(shortRun.error.contains(QLatin1String("at least")), qPrintable(shortRun.error));
}

// A run played through the simulated device into the simulated machine and
// car: the engine finds each channel's sound, polarity and arrival time.
void tst_AudioIo::runThroughSimulatedCar()
{
    sim::Car car;
    QString why;
    // Three speakers with the same filters and sensitivity, where the second one is inverted, and
    // one listening position, so between channels only polarity and path length differ.
    QVERIFY(sim::parseCar("speaker 1 hp=80/2 lp=12000/2 sens=0\n"
                          "speaker 2 hp=80/2 lp=12000/2 sens=0 invert\n"
                          "speaker 3 hp=80/2 lp=12000/2 sens=0\n"
                          "position seat 0.62 1.31 2.2 1 1 1 1 1 1 1\nnoise 60\n",
                          car, &why));
    const sim::MachineAudio machine(sim::measuringImage(), 48000);
    auto process = [&](const std::vector<std::vector<float>> &outs) {
        // Only the first eight device outputs go to the simulated machine; its output is recorded
        // in the car at position 0 as the single input.
        std::vector<std::vector<float>> rows(outs.begin(), outs.begin() + 8);
        const auto machineOut = machine.process(rows, 0);
        return std::vector<std::vector<float>>{sim::recordAt(car, 0, machineOut, 48000, 7)};
    };
    // 6232 frames of device latency, which show up in the first arrival below.
    SimulatedAudioIo io(simDevice(8, 1), process, 6232);
    SweepSettings ss;
    ss.seconds = 1.0;
    ss.levelDbfs = -12;
    const Sweep sw = makeSweep(ss);
    RunLayout layout;
    layout.channels = 4;
    layout.spacing = 1.5;
    DuplexRequest r;
    r.outputDevice = r.inputDevice = QStringLiteral("sim");
    r.acceptedPeakDbfs = -12;
    r.inputChannels = {0};
    // At 1.5 s spacing and 48 kHz the step is 72000 frames; channel k plays its sweep starting at
    // k × step and is silent in the other slots.
    const size_t step = size_t(layout.spacing * 48000);
    for (int k = 0; k < 4; ++k) {
        r.outputChannels.push_back(k);
        std::vector<float> x(step * 4, 0.0f);
        for (size_t i = 0; i < sw.samples.size(); ++i)
            x[size_t(k) * step + i] = float(sw.samples[i]);
        r.play.push_back(x);
    }
    const DuplexResult res = io.runDuplex(r);
    QVERIFY2(res.ok, qPrintable(res.error));
    const auto &x = res.recorded[0];
    QCOMPARE(recordingProblem(x.data(), x.size(), 48000, sw, layout), QString());
    const RunResult run = analyseRun(x.data(), x.size(), sw, layout);
    QCOMPARE(int(run.channels.size()), 4);
    // Follows the car description, where speaker 2 is the inverted one.
    const int polarity[] = {1, -1, 1};
    const auto &metres = car.positions[0].metres;
    for (int k = 0; k < 3; ++k) {
        const ChannelResult &c = run.channels[size_t(k)];
        QVERIFY2(c.sound, qPrintable(QStringLiteral("channel %1: no sound").arg(k + 1)));
        QCOMPARE(c.polarity, polarity[k]);
        // One speaker model: between channels only the paths differ.
        const double want = (metres[size_t(k)] - metres[0]) / sim::kSpeedOfSound * 1000.0;
        const double got = c.arrivalMs - run.channels[0].arrivalMs;
        // With one speaker model, relative arrivals must match the path differences within 0.01
        // ms.
        QVERIFY2(std::fabs(got - want) < 0.01,
                 qPrintable(QStringLiteral("channel %1: %2 ms after channel 1, not %3").arg(k + 1).arg(got).arg(want)));
    }
    // The device's latency is in every arrival (plus the speaker's own delay, well under 0.1 ms).
    const double first = 6232 / 48.0 + metres[0] / sim::kSpeedOfSound * 1000.0;
    QVERIFY2(std::fabs(run.channels[0].arrivalMs - first) < 0.1, qPrintable(QString::number(run.channels[0].arrivalMs)));
    // Output 4 has no speaker in the car, so its slot must be found silent.
    QVERIFY(!run.channels[3].sound); // no speaker on output 4
}

QTEST_GUILESS_MAIN(tst_AudioIo)
#include "tst_audio_io.moc"
