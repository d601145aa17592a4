// The live analyser on a real sound server (started by analyser_live.sh):
// periodic pink noise played on a null sink through RtAudio and recorded
// from the sink's monitor reads flat, each band its share of the octaves the
// noise spans, as in the simulation.
#include "acoustic/rtaudio_live.h"

#include <QtTest>
#include <chrono>
#include <cmath>
#include <thread>

using namespace kx::acoustic;

class tst_AnalyserLive : public QObject
{
    Q_OBJECT
private slots:
    void pinkNoiseThroughTheServer();
    void unknownDevice();
};

void tst_AnalyserLive::pinkNoiseThroughTheServer()
{
    // The total pink-noise level in dBFS over the span the noise covers, at 48 kHz; the expected
    // level of each band below is derived from both.
    const double rate = 48000, level = -20;
    PinkNoiseSettings p;
    p.rate = rate;
    p.levelDbfs = level;
    SignalGenerator gen;
    QVERIFY(gen.setPinkNoise(p));
    LiveStream stream(gen, {0}, 0, rate);
    QVERIFY(!stream.refused());
    AnalyserSettings s;
    s.perOctave = 6;
    Analyser a(s);
    RtAudioLive live;
    QString why;
    QVERIFY2(live.start(QStringLiteral("kx_out"), 2, QStringLiteral("kx_out.monitor"), 2, rate, stream, 512, &why),
             qPrintable(why));
    QVERIFY(live.running());
    // Polls every 20 ms for the given wall-clock time and hands whatever the stream's ring holds
    // to the analyser each time, so the ring is emptied while the device keeps playing and
    // recording.
    auto runFor = [&](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            a.drain(stream.ring());
        }
    };
    runFor(2.5); // the server's start and a frame of noise
    // Forgets what was analysed during the warm-up, so the frames and levels read afterwards come
    // only from the second 2.5 s.
    a.reset();
    runFor(2.5);
    live.stop();
    QVERIFY(!live.running());
    // The stream must report no dropped samples over the whole run; otherwise the levels could
    // read low for reasons unrelated to the noise.
    QCOMPARE(stream.dropped(), size_t(0));
    const AnalyserUpdate &u = a.latest();
    QVERIFY(u.frames > 20);
    // Each sixth-octave band spans ln(2)/6 of the ln(nyquist/lowHz) the noise covers, and pink
    // noise spreads its power evenly per octave, so a band holds that fraction of the total. For
    // example, noise spanning 10 octaves puts 1/60 of its power in each band, about 17.8 dB below
    // the total, which gives -37.8 dBFS here.
    const double want = level + 10 * std::log10(std::log(std::pow(2.0, 1.0 / 6)) / std::log(rate / 2 / p.lowHz));
    double worst = 0;
    for (size_t b = 0; b < u.centres.size(); ++b) {
        const double err = u.levelDb[b] - want;
        // Keeps the signed error with the largest magnitude, for the summary line only; the pass
        // mark is each band within 0.5 dB of flat.
        if (std::abs(err) > std::abs(worst))
            worst = err;
        QVERIFY2(std::abs(err) <= 0.5, qPrintable(QStringLiteral("%1 Hz: %2 dB, expected %3 dB")
                                                      .arg(u.centres[b]).arg(u.levelDb[b]).arg(want)));
    }
    qInfo("worst band %+.3f dB from flat over %zu bands, %zu frames; device trouble: %s", worst, u.centres.size(),
          u.frames, live.troubled() ? "yes" : "no");
}

void tst_AnalyserLive::unknownDevice()
{
    SignalGenerator gen;
    LiveStream stream(gen, {0}, 0, 48000);
    RtAudioLive live;
    QString why;
    QVERIFY(!live.start(QStringLiteral("no such sink"), 2, QStringLiteral("kx_out.monitor"), 2, 48000, stream, 512, &why));
    QVERIFY(why.contains(QStringLiteral("no such sink")));
    // A rate that is not a number is refused too, and after both refusals nothing is left running.
    QVERIFY(!live.start(QStringLiteral("kx_out"), 2, QStringLiteral("kx_out.monitor"), 2, std::nan(""), stream, 512, &why));
    QVERIFY(!live.running());
}

QTEST_GUILESS_MAIN(tst_AnalyserLive)
#include "tst_analyser_live.moc"
