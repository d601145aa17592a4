// Through a real sound server (started by audio_e2e.sh, with kestrix-sim
// --audio between its devices): a run of sweeps played on kx_out and
// recorded from kx_mic on one RtAudio duplex stream, analysed by the engine
// and checked against the car's own data.
#include "acoustic/analysis.h"
#include "acoustic/loopback.h"
#include "acoustic/rtaudio_io.h"
#include "acoustic/sweep.h"
#include "sim/car.h"

#include <QFile>
#include <QtTest>
#include <cmath>

using namespace kx;
using namespace kx::acoustic;

class tst_AudioE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void devicesListedOnOneClock();
    void tooLoudRefused();
    void runMatchesTheCar();

private:
    sim::Car car_;
    RtAudioIo io_{RtAudioIo::Backend::Pulse};
};

void tst_AudioE2e::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || qEnvironmentVariableIsEmpty("KX_E2E_CAR"))
        QSKIP("runs inside audio_e2e.sh, which starts the sound server");
    QFile f(qEnvironmentVariable("KX_E2E_CAR"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString why;
    QVERIFY2(sim::parseCar(f.readAll(), car_, &why), qPrintable(why));
}

void tst_AudioE2e::devicesListedOnOneClock()
{
    QString why;
    const auto list = io_.devices(&why);
    QVERIFY2(!list.empty(), qPrintable(why));
    AudioDeviceInfo out, in;
    int at = -1;
    QVERIFY2(RtAudioIo::findDevice(list, QStringLiteral("kx_out"), &out, &at, &why), qPrintable(why));
    QVERIFY2(RtAudioIo::findDevice(list, QStringLiteral("kx_mic"), &in, &at, &why), qPrintable(why));
    QCOMPARE(out.outputChannels, 6);
    QCOMPARE(in.inputChannels, 2);
    QVERIFY(timeVerdict(out, in, false).timesMeasurable);
    QVERIFY(!RtAudioIo::findDevice(list, QStringLiteral("no such device"), &out, &at, &why));
    QVERIFY2(why.contains(QLatin1String("kx_out")), qPrintable(why)); // the refusal names what there is
}

void tst_AudioE2e::tooLoudRefused()
{
    DuplexRequest r;
    r.outputDevice = QStringLiteral("kx_out");
    r.inputDevice = QStringLiteral("kx_mic");
    r.outputChannels = {0};
    r.inputChannels = {0};
    r.acceptedPeakDbfs = -12;
    r.play = {std::vector<float>(4800, 0.5f)}; // -6 dBFS
    const DuplexResult res = io_.runDuplex(r);
    QVERIFY(!res.ok);
    QVERIFY2(res.error.contains(QLatin1String("above the -12.00 dBFS accepted")), qPrintable(res.error));
}

void tst_AudioE2e::runMatchesTheCar()
{
    const double rate = 48000;
    SweepSettings ss;
    ss.seconds = 1.0;
    ss.levelDbfs = -12;
    const Sweep sw = makeSweep(ss);
    RunLayout layout;
    layout.channels = 4;
    layout.spacing = 2.0;
    const size_t step = size_t(layout.spacing * rate);
    const size_t n = step * size_t(layout.channels);
    DuplexRequest r;
    r.outputDevice = QStringLiteral("kx_out");
    r.inputDevice = QStringLiteral("kx_mic");
    r.rate = rate;
    r.acceptedPeakDbfs = -12;
    r.inputChannels = {0, 1};    // the microphone, the loopback
    r.tailFrames = size_t(rate); // the server's and the bridge's latency
    std::vector<float> loop(n, 0.0f);
    for (int k = 0; k < layout.channels; ++k) {
        r.outputChannels.push_back(k);
        std::vector<float> x(n, 0.0f);
        for (size_t i = 0; i < sw.samples.size(); ++i)
            x[size_t(k) * step + i] = loop[size_t(k) * step + i] = float(sw.samples[i]);
        r.play.push_back(std::move(x));
    }
    r.outputChannels.push_back(5); // wired back to the microphone's channel 2
    r.play.push_back(loop);
    const DuplexResult res = io_.runDuplex(r);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(res.recorded.size(), size_t(2));

    // The loopback: the whole system's delay, one clock so no drift.
    const auto &lb = res.recorded[1];
    const LoopbackTiming t = loopbackTiming(loop.data(), loop.size(), lb.data(), lb.size(), rate);
    QVERIFY2(t.ok, qPrintable(t.error));
    qInfo("system delay %.3f frames (%.3f ms), drift %.3f ppm over %d pieces", t.delaySamples, t.delayMs, t.driftPpm,
          t.segments);
    QVERIFY2(std::fabs(t.driftPpm) < 2.0, qPrintable(QString::number(t.driftPpm)));
    QVERIFY(t.delaySamples > 0);

    // The microphone: the run cut at the system's delay, as if the stream had none.
    const long cut = std::lround(t.delaySamples);
    QVERIFY(size_t(cut) + n <= res.recorded[0].size());
    const std::vector<float> x(res.recorded[0].begin() + cut, res.recorded[0].begin() + cut + long(n));
    QCOMPARE(recordingProblem(x.data(), x.size(), rate, sw, layout), QString());
    const RunResult run = analyseRun(x.data(), x.size(), sw, layout);
    QCOMPARE(int(run.channels.size()), 4);
    const auto &metres = car_.positions[0].metres;
    for (int k = 0; k < 3; ++k) {
        const ChannelResult &c = run.channels[size_t(k)];
        qInfo("channel %d: sound %d, arrival %.4f ms, polarity %d, level %.2f dB, SNR %.1f dB", k + 1, c.sound,
              c.arrivalMs, c.polarity, c.levelDb, c.snrDb);
        QVERIFY2(c.sound, qPrintable(QStringLiteral("channel %1: no sound").arg(k + 1)));
        QCOMPARE(c.polarity, car_.speakers[size_t(k)].inverted ? -1 : 1);
        const double want = (metres[size_t(k)] - metres[0]) / sim::kSpeedOfSound * 1000.0;
        const double got = c.arrivalMs - run.channels[0].arrivalMs;
        QVERIFY2(std::fabs(got - want) < 1000.0 / rate,
                 qPrintable(QStringLiteral("channel %1: %2 ms after channel 1, the car says %3").arg(k + 1).arg(got).arg(want)));
    }
    // With the delay cut off, channel 1 arrives after its path alone (plus the speaker's own delay).
    const double first = metres[0] / sim::kSpeedOfSound * 1000.0;
    QVERIFY2(std::fabs(run.channels[0].arrivalMs - first) < 0.1, qPrintable(QString::number(run.channels[0].arrivalMs)));
    QVERIFY2(!run.channels[3].sound, "output 4 has no speaker, yet sound was found");
}

QTEST_GUILESS_MAIN(tst_AudioE2e)
#include "tst_audio_e2e.moc"
