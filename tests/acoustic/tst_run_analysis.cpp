// A run measured in simulated cars: arrival times, polarity, levels, sound
// or none and the responses recovered from what the car's own data says the
// microphone hears (distances at 343 m/s, the speakers' bands, the machine's
// delays and polarity).
#include "acoustic/analysis.h"
#include "graph/response_math.h"
#include "sim/car.h"
#include "sim/machine_audio.h"

#include <QtTest>
#include <cmath>

using namespace kx;
using namespace kx::acoustic;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Seconds from one channel's sweep to the next. The same value goes to both `recordRun` and
// `layout.spacing`, so the recording and its analysis must agree on it. With 1 s sweeps this
// leaves 0.5 s between them.
constexpr double kSpacing = 1.5; // 1 s sweeps

// Parses a car description. A refused text stops the whole test program through `qFatal`, with the
// parser's reason, rather than failing one row.
sim::Car carOf(const QByteArray &text)
{
    sim::Car car;
    QString why;
    if (!sim::parseCar(text, car, &why))
        qFatal("car text refused: %s", qPrintable(why));
    return car;
}

// The sub is any speaker low-passed below 200 Hz.
bool isSub(const sim::CarSpeaker &s) { return s.lpOrder > 0 && s.lpHz < 200; }

} // namespace

// One data-driven test: each row builds a car, records a three-channel run through the simulated
// machine and checks every channel's analysis against what follows from the car's own numbers.
class tst_RunAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void tst_RunAnalysis::run_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QByteArray>("car");
    QTest::addColumn<std::vector<int>>("delayCm");   // the machine's delay per channel
    QTest::addColumn<std::vector<int>>("phase");     // the machine's polarity switch per channel
    // A value of 0.0 switches from relative checks to an absolute check: each non-sub channel must
    // be within 0.1 ms of its own expected arrival.
    QTest::addColumn<double>("relativeMs");          // tolerance between channels of one speaker model
    // Off in rows with reflections, modes or different speakers, where the relative level no
    // longer follows from sensitivity and distance alone.
    QTest::addColumn<bool>("checkLevels");

    const QByteArray woofers = "speaker 1 hp=60/2 lp=4000/2 sens=0\n"
                               "speaker 2 hp=60/2 lp=4000/2 sens=0\n"
                               "speaker 3 hp=60/2 lp=4000/2 sens=0\n";
    // No machine delay and no polarity switch on any of the three channels.
    const std::vector<int> none{0, 0, 0};
    QTest::newRow("0.3 to 3 m, 48 kHz, SNR 70")
        << 48000.0 << woofers + "position seat 0.3 1.2 3.0 1 1 1 1 1 1 1\nnoise 70\n" << none << none << 0.01 << true;
    QTest::newRow("fractional samples, 44.1 kHz, SNR 50")
        << 44100.0 << woofers + "position seat 0.517 0.9213 1.7777 1 1 1 1 1 1 1\nnoise 50\n" << none << none << 0.01
        << true;
    QTest::newRow("levels +-12 dB, 96 kHz, SNR 50")
        << 96000.0
        << QByteArray("speaker 1 hp=60/2 lp=4000/2 sens=0\nspeaker 2 hp=60/2 lp=4000/2 sens=12\n"
                      "speaker 3 hp=60/2 lp=4000/2 sens=-12\nposition seat 0.8 1.1 1.45 1 1 1 1 1 1 1\nnoise 50\n")
        << none << none << 0.01 << true;
    QTest::newRow("SNR 30")
        << 48000.0 << woofers + "position seat 0.7 1.33 2.1 1 1 1 1 1 1 1\nnoise 30\n" << none << none << 0.03 << true;
    // Speaker 2 is inverted and channel 3's switch is set, so the expected polarities are +1, -1,
    // -1.
    QTest::newRow("one speaker wired backwards, one channel inverted")
        << 48000.0
        << QByteArray("speaker 1 hp=60/2 lp=4000/2 sens=0\nspeaker 2 hp=60/2 lp=4000/2 sens=0 invert\n"
                      "speaker 3 hp=60/2 lp=4000/2 sens=0\nposition seat 0.9 1.0 1.2 1 1 1 1 1 1 1\nnoise 60\n")
        << none << std::vector<int>{0, 0, 1} << 0.01 << true;
    // Speaker 2 is absent: channel 2 must be reported silent, channel 1 stays the reference and
    // channel 3 is compared with it.
    QTest::newRow("one speaker missing")
        << 48000.0
        << QByteArray("speaker 1 hp=60/2 lp=4000/2 sens=0\nspeaker 3 hp=60/2 lp=4000/2 sens=0\n"
                      "position seat 0.9 1.0 1.2 1 1 1 1 1 1 1\nnoise 50\n")
        << none << none << 0.01 << true;
    QTest::newRow("reflections and cabin modes")
        << 48000.0
        << woofers + "position seat 0.62 1.36 1.9 1 1 1 1 1 1 1\nreflection * 0.45 0.5\nreflection * 1.3 0.3\n"
                     "reflection 2 0.2 -0.4\nmode 52 5 6\nmode 118 8 -4\nnoise 60\n"
        << none << none << 0.01 << false;
    // The machine's delays go in as `CH_Delay` values. The expected arrival adds
    // `machine.delaySeconds(k)`, so the conversion is the machine's own.
    QTest::newRow("the machine's delays")
        << 48000.0 << woofers + "position seat 0.5 0.5 1.4 1 1 1 1 1 1 1\nnoise 60\n" << std::vector<int>{0, 37, 215}
        << none << 0.01 << true;
    // Speaker 3 is low-passed at 90 Hz, so `isSub` holds for it: a broad peak and confidence under
    // 0.5 are expected. `relativeMs` is 0, so the tweeter and woofer are each checked against
    // their own direct sound.
    QTest::newRow("tweeter, woofer, sub")
        << 48000.0
        << QByteArray("speaker 1 hp=2500/2 lp=none sens=-3\nspeaker 2 hp=55/2 lp=4000/2 sens=0\n"
                      "speaker 3 hp=22/2 lp=90/4 sens=6\nposition seat 0.62 0.78 2.45 1 1 1 1 1 1 1\n"
                      "reflection * 0.9 0.3\nmode 52 5 6\nnoise 60\n")
        << none << none << 0.0 << false;
}

void tst_RunAnalysis::run()
{
    QFETCH(double, rate);
    QFETCH(QByteArray, car);
    QFETCH(std::vector<int>, delayCm);
    QFETCH(std::vector<int>, phase);
    QFETCH(double, relativeMs);
    QFETCH(bool, checkLevels);

    const sim::Car c = carOf(car);
    const int channels = 3;
    ParamImage image = sim::measuringImage();
    for (int k = 0; k < channels; ++k) {
        image.CH_Delay(k) = uint16_t(delayCm[size_t(k)]);
        image.CH_Phase(k) = uint8_t(phase[size_t(k)]);
    }
    const sim::MachineAudio machine(image, rate);
    SweepSettings settings;
    settings.seconds = 1.0;
    settings.rate = rate;
    settings.levelDbfs = -24; // the loudest row peaks near -6 dBFS at the microphone
    const Sweep sweep = makeSweep(settings);
    RunLayout layout;
    layout.channels = channels;
    layout.spacing = kSpacing;
    const std::vector<float> mic = sim::recordRun(&machine, c, 0, sweep.samples, rate, channels, kSpacing, 7);
    // The recording must pass the pre-analysis check. The check is called a second time only to
    // print its message.
    QVERIFY2(recordingProblem(mic.data(), mic.size(), rate, sweep, layout).isEmpty(),
             qPrintable(recordingProblem(mic.data(), mic.size(), rate, sweep, layout)));
    const RunResult run = analyseRun(mic.data(), mic.size(), sweep, layout);
    QCOMPARE(int(run.channels.size()), channels);

    std::vector<double> expectedMs(channels);
    int reference = -1;
    for (int k = 0; k < channels; ++k) {
        const ChannelResult &r = run.channels[size_t(k)];
        const sim::CarSpeaker &s = c.speakers[size_t(k)];
        // Expected arrival: flight time plus the machine's delay. For example, 1.2 m at 343 m/s
        // with no delay gives 3.4985 ms.
        expectedMs[size_t(k)] = (c.positions[0].metres[size_t(k)] / sim::kSpeedOfSound + machine.delaySeconds(k)) * 1000;
        // A missing speaker must give no sound, with arrival and polarity left at zero.
        if (!s.present) {
            QVERIFY2(!r.sound, qPrintable(QStringLiteral("channel %1 has no speaker but was heard").arg(k + 1)));
            QCOMPARE(r.arrivalMs, 0.0);
            QCOMPARE(r.polarity, 0);
            continue;
        }
        QVERIFY2(r.sound, qPrintable(QStringLiteral("channel %1 not heard").arg(k + 1)));
        // The speaker's wiring and the channel's switch multiply. Row five: channel 2 gives -1 × 1
        // = -1 and channel 3 gives 1 × -1 = -1.
        const int polarity = (s.inverted ? -1 : 1) * (phase[size_t(k)] ? -1 : 1);
        QCOMPARE(r.polarity, polarity);
        // The broad-peak flag must be set exactly for subs; any other speaker must give a sharp,
        // confident arrival.
        QCOMPARE(r.broadPeak, isSub(s));
        if (isSub(s)) {
            QVERIFY(r.confidence < 0.5);
        } else {
            QVERIFY2(r.confidence > 0.5, qPrintable(QString::number(r.confidence)));
            if (relativeMs == 0.0) // different speakers: each within 0.1 ms of its direct sound
                QVERIFY2(std::abs(r.arrivalMs - expectedMs[size_t(k)]) <= 0.1,
                         qPrintable(QStringLiteral("channel %1: %2 ms, the direct sound at %3 ms")
                                        .arg(k + 1).arg(r.arrivalMs).arg(expectedMs[size_t(k)])));
        }
        // The first present channel becomes the reference. Absent channels have already skipped
        // past this point, so they never become it.
        if (reference < 0) {
            reference = k;
            continue;
        }
        const ChannelResult &ref = run.channels[size_t(reference)];
        // For example, in the first row the distances are 0.3 and 1.2 m, so want = 0.9 / 343 ×
        // 1000 = 2.6239 ms, and the result must be within 0.01 ms of it.
        if (relativeMs > 0.0) {
            const double got = r.arrivalMs - ref.arrivalMs;
            const double want = expectedMs[size_t(k)] - expectedMs[size_t(reference)];
            QVERIFY2(std::abs(got - want) <= relativeMs,
                     qPrintable(QStringLiteral("channel %1 after %2: %3 ms, expected %4 ms")
                                    .arg(k + 1).arg(reference + 1).arg(got, 0, 'f', 5).arg(want, 0, 'f', 5)));
        }
        if (checkLevels) {
            const sim::CarSpeaker &rs = c.speakers[size_t(reference)];
            // Sensitivity difference less the inverse-distance loss. In the ±12 dB row, channel 2
            // against channel 1 gives 12 - 20 log10(1.1 / 0.8) = 12 - 2.766 = 9.234 dB, within 0.5
            // dB.
            const double want = s.sensitivityDb - rs.sensitivityDb -
                                20 * std::log10(c.positions[0].metres[size_t(k)] / c.positions[0].metres[size_t(reference)]);
            QVERIFY2(std::abs(r.levelDb - ref.levelDb - want) <= 0.5,
                     qPrintable(QStringLiteral("level of %1 re %2: %3 dB, expected %4 dB")
                                    .arg(k + 1).arg(reference + 1).arg(r.levelDb - ref.levelDb).arg(want)));
        }
    }

    // Responses: within 0.5 dB RMS (1/6 octave) of what the car's data says,
    // in each speaker's passband.
    for (int k = 0; k < channels; ++k) {
        const ChannelResult &r = run.channels[size_t(k)];
        const sim::CarSpeaker &s = c.speakers[size_t(k)];
        if (!s.present)
            continue;
        // The known curve is built on the measured room curve's own frequencies: the car's
        // transfer magnitude in dB plus the machine's response for this channel. This lets `a` and
        // `b` be compared index by index after the same smoothing.
        measure::Curve known{r.room.freq, {}};
        std::vector<double> machineDb(known.freq.size());
        channelResponseDb(image, k, known.freq.data(), machineDb.data(), known.size());
        for (size_t i = 0; i < known.size(); ++i)
            known.db.push_back(20 * std::log10(std::abs(sim::carTransfer(c, k, 0, known.freq[i]))) + machineDb[i]);
        const measure::Curve a = measure::smoothed(r.room.curve(), 6), b = measure::smoothed(known, 6);
        // Only the passband is compared, kept half an octave in from each filter. A 60/4000 Hz
        // woofer gives 90 to 2666.7 Hz and the 22/90 Hz sub gives 33 to 60 Hz. Without a low-pass
        // order the top is 18 kHz; without a high-pass order the bottom is 30 Hz.
        const double lo = std::max(30.0, s.hpOrder ? s.hpHz * 1.5 : 0.0);
        const double hi = std::min(18000.0, s.lpOrder ? s.lpHz / 1.5 : 1e9);
        double sum = 0;
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a.freq[i] >= lo && a.freq[i] <= hi) {
                sum += (a.db[i] - b.db[i]) * (a.db[i] - b.db[i]);
                ++count;
            }
        // Guards against a band so narrow that the RMS rests on only a few points.
        QVERIFY(count > 20);
        const double rms = std::sqrt(sum / count);
        QVERIFY2(rms <= 0.5, qPrintable(QStringLiteral("channel %1: %2 dB RMS from the car's response").arg(k + 1).arg(rms)));
    }
}

// Runs without a GUI application. The moc include is needed because the `Q_OBJECT` class lives in
// this .cpp file.
QTEST_GUILESS_MAIN(tst_RunAnalysis)
#include "tst_run_analysis.moc"
