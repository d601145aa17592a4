// The live analyser against physics with known answers: periodic pink noise
// has equal power per octave, so each band's share of the total is the
// band's share of the octaves played; through the simulated machine and car
// each band's power is the pink density times the known power gain
// (channelResponseDb and carTransfer) integrated over the band, plus the
// microphone's white noise; a calibrator's level is read back after the
// offset is stored; an exponential average closes a step's gap by e^(-t/tau).
#include "acoustic/analyser.h"
#include "acoustic/pink_noise.h"
#include "graph/response_math.h"
#include "sim/car.h"
#include "sim/machine_audio.h"

#include <QtTest>
#include <cmath>
#include <algorithm>
#include <functional>

using namespace kx;
using namespace kx::acoustic;

Q_DECLARE_METATYPE(kx::acoustic::Averaging)
Q_DECLARE_METATYPE(kx::acoustic::Window)

namespace {

constexpr double kPinkLowHz = 10.0;

sim::Car carOf(const QByteArray &text)
{
    sim::Car car;
    QString why;
    if (!sim::parseCar(text, car, &why))
        qFatal("car text refused: %s", qPrintable(why));
    return car;
}

PinkNoiseSettings pink(double rate, int periodLog2, double levelDbfs, uint32_t seed = 3)
{
    PinkNoiseSettings p;
    p.rate = rate;
    p.periodLog2 = periodLog2;
    p.levelDbfs = levelDbfs;
    p.lowHz = kPinkLowHz; // and up to half the rate
    p.seed = seed;
    return p;
}

// What the device plays on one output: `seconds` of the generator through a
// stream's output side, in periods of 512 frames.
std::vector<float> play(SignalGenerator &gen, double rate, double seconds)
{
    LiveStream stream(gen, {0}, 0, rate, 2.0, 0.0);
    std::vector<float> out(size_t(std::lround(seconds * rate)));
    for (size_t at = 0; at < out.size(); at += 512)
        stream.process(out.data() + at, 1, nullptr, 0, unsigned(std::min<size_t>(512, out.size() - at)));
    return out;
}

// The microphone's samples [from, to) through a stream's input side and its
// ring into the analyser, drained after every period as the consumer would.
void feed(Analyser &a, const std::vector<float> &mic, size_t from, size_t to)
{
    SignalGenerator silent;
    LiveStream stream(silent, {}, 0, a.settings().rate);
    for (size_t at = from; at < to; at += 512) {
        stream.process(nullptr, 0, mic.data() + at, 1, unsigned(std::min<size_t>(512, to - at)));
        a.drain(stream.ring());
    }
    QCOMPARE(stream.dropped(), size_t(0));
}

double meanSquare(const std::vector<float> &x, size_t from = 0)
{
    double s = 0;
    for (size_t i = from; i < x.size(); ++i)
        s += double(x[i]) * x[i];
    return s / double(x.size() - from);
}

// The power in lo..hi Hz of pink noise of mean square `ms` over
// kPinkLowHz..rate/2 shaped by the power gain g(f), plus white noise of mean
// square `white` spread over 0..rate/2. Pink noise's density is ms / (f ln(top/bottom)).
double bandPower(double lo, double hi, double rate, double ms, const std::function<double(double)> &g, double white)
{
    const int steps = 400;
    const double span = std::log(hi / lo);
    double mean = 0;
    for (int i = 0; i < steps; ++i)
        mean += g(lo * std::exp(span * (i + 0.5) / steps));
    mean /= steps;
    return ms * mean * span / std::log(rate / 2 / kPinkLowHz) + white * (hi - lo) / (rate / 2);
}

// The machine (measuring image with `boostDb` on the band nearest `boostHz`
// of output `ch`) and the car at position p, driven with the pink noise on
// input row ch: the microphone's samples and the power gain that the
// machine's curve and the car's data say.
struct Heard {
    std::vector<float> mic;
    std::function<double(double)> gain;
};

Heard throughMachineAndCar(const sim::Car &car, int ch, int position, const std::vector<float> &noise, double rate,
                           int eqBand, double boostDb)
{
    ParamImage image = sim::measuringImage();
    if (eqBand >= 0)
        image.EQ_Gain(ch, eqBand) = uint16_t(std::lround(150 + boostDb * 10));
    const sim::MachineAudio machine(image, rate);
    std::vector<std::vector<float>> rows(size_t(ch + 1), std::vector<float>(noise.size(), 0.0f));
    rows[size_t(ch)] = noise;
    const std::vector<std::vector<float>> outputs = machine.process(rows, 0);
    Heard h;
    h.mic = sim::recordAt(car, position, outputs, rate, 11);
    h.gain = [image, car, ch, position](double f) {
        double db = 0;
        channelResponseDb(image, ch, &f, &db, 1);
        return std::pow(10.0, db / 10.0) * std::norm(sim::carTransfer(car, ch, position, f));
    };
    return h;
}

const QByteArray kFullRange = "speaker 1 hp=25/2 lp=none sens=0\n"
                              "position seat 1.1 1 1 1 1 1 1 1 1 1\n"
                              "reflection * 0.9 0.3\nreflection * 1.7 0.2\nmode 52 5 6\nmode 118 8 -4\nnoise 60\n";
const QByteArray kSedanWoofer = "speaker 2 hp=55/2 lp=4000/2 sens=0\n"
                                "position driver 0.62 0.78 1.28 1.36 1.55 1.92 2.45 1.0 1.0 1.0\n"
                                "reflection * 0.9 0.3\nreflection * 1.7 0.2\nmode 52 5 6\nmode 118 8 -4\nnoise 60\n";

// A microphone calibration file as calibration programs write one: a header,
// then "frequency level" at 1/6-octave points from 16 Hz to 22 kHz.
QByteArray micFile(const std::function<double(double)> &db)
{
    QByteArray text = "* microphone 1234\nSens Factor =-1.2dB\n";
    for (double f = 16; f < 22500; f *= std::pow(2.0, 1.0 / 6))
        text += QByteArray::number(f, 'f', 2) + '\t' + QByteArray::number(db(f), 'f', 3) + '\n';
    return text;
}

} // namespace

class tst_Analyser : public QObject
{
    Q_OBJECT
private slots:
    void pinkNoiseIsFlat_data();
    void pinkNoiseIsFlat();
    void carResponse_data();
    void carResponse();
    void boostedBand_data();
    void boostedBand();
    void movingMicrophone_data();
    void movingMicrophone();
    void calibrator_data();
    void calibrator();
    void timeConstant_data();
    void timeConstant();
    void sineBetweenBins_data();
    void sineBetweenBins();
    void refused_data();
    void refused();
    void streamSides();
};

void tst_Analyser::pinkNoiseIsFlat_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("periodLog2");
    QTest::addColumn<int>("perOctave");
    QTest::addColumn<QByteArray>("micCalibration"); // a file as measure/ reads it; empty: none

    for (int n : kAnalyserResolutions)
        QTest::addRow("1/%d octave, 48 kHz", n) << 48000.0 << 16 << n << QByteArray();
    QTest::newRow("1/48 octave, 44.1 kHz") << 44100.0 << 16 << 48 << QByteArray();
    QTest::newRow("1/24 octave, 96 kHz, 2^17") << 96000.0 << 17 << 24 << QByteArray();
    QTest::newRow("1/3 octave, 48 kHz, 2^14") << 48000.0 << 14 << 3 << QByteArray();
    QTest::newRow("1/12 octave, microphone rising 6 dB from 100 Hz to 10 kHz")
        << 48000.0 << 16 << 12
        << micFile([](double f) { return 3 * std::log10(std::clamp(f, 100.0, 10000.0) / 100); });
    QTest::newRow("1/3 octave, microphone with a 4 dB dip at 2 kHz")
        << 48000.0 << 16 << 3 << micFile([](double f) { return -4 * std::exp(-4 * std::pow(std::log2(f / 2000), 2)); });
}

void tst_Analyser::pinkNoiseIsFlat()
{
    QFETCH(double, rate);
    QFETCH(int, periodLog2);
    QFETCH(int, perOctave);
    QFETCH(QByteArray, micCalibration);

    const double level = -18;
    SignalGenerator gen;
    QVERIFY(gen.setPinkNoise(pink(rate, periodLog2, level)));
    const std::vector<float> x = play(gen, rate, 2.0 * double(size_t(1) << periodLog2) / rate);
    // The noise's level as asked: RMS over whole periods.
    QVERIFY(std::abs(10 * std::log10(meanSquare(x)) - level) < 0.01);
    QVERIFY(gen.peak() < 1.0 && gen.peak() > std::pow(10.0, level / 20.0) * 2); // crest factor above 6 dB

    AnalyserSettings s;
    s.rate = rate;
    s.frameLog2 = periodLog2;
    s.perOctave = perOctave;
    s.averaging = Averaging::Off; // one frame holds whole periods: exact, with nothing to average
    if (!micCalibration.isEmpty()) {
        measure::Refusal why;
        QVERIFY(measure::parseCurve(micCalibration, s.micCalibration, &why));
    }
    QVERIFY2(analyserSettingsProblem(s).isEmpty(), qPrintable(analyserSettingsProblem(s)));
    Analyser a(s);
    feed(a, x, 0, x.size());
    QVERIFY(a.updates() > 0);
    const AnalyserUpdate &u = a.latest();
    QVERIFY(!u.clipped);
    QCOMPARE(u.centres.size(), u.levelDb.size());
    // The bands from the one holding 20 Hz to the one holding 20 kHz.
    QVERIFY(a.edges().front() <= 20 && a.edges()[1] > 20);
    QVERIFY(a.edges().back() >= 20000 && a.edges()[a.edges().size() - 2] < 20000);
    QCOMPARE(a.edges().size(), u.centres.size() + 1);
    QVERIFY(std::abs(double(u.centres.size()) - 10 * perOctave) <= 1);
    // Each band's share: its width in octaves over the octaves the noise spans.
    const double want = level + 10 * std::log10(std::log(std::pow(2.0, 1.0 / perOctave)) / std::log(rate / 2 / kPinkLowHz));
    double worst = 0;
    for (size_t b = 0; b < u.centres.size(); ++b) {
        const double mic = s.micCalibration.empty() ? 0.0 : measure::levelAt(s.micCalibration, u.centres[b]);
        const double err = u.levelDb[b] + mic - want;
        if (std::abs(err) > std::abs(worst))
            worst = err;
        QVERIFY2(std::abs(err) <= 0.2, qPrintable(QStringLiteral("%1 Hz: %2 dB, expected %3 dB")
                                                      .arg(u.centres[b]).arg(u.levelDb[b]).arg(want - mic)));
    }
    qInfo("worst band %+.3f dB from flat over %zu bands", worst, u.centres.size());
}

void tst_Analyser::carResponse_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QByteArray>("car");
    QTest::addColumn<int>("channel");   // 0-based output
    QTest::addColumn<int>("eqBand");    // boosted by 6 dB; -1: flat
    QTest::addColumn<int>("perOctave");

    QTest::newRow("full range, reflections, modes, flat") << 48000.0 << kFullRange << 0 << -1 << 3;
    QTest::newRow("full range, a band boosted 6 dB") << 48000.0 << kFullRange << 0 << 17 << 3;
    QTest::newRow("the sedan's woofer, 1/6 octave") << 48000.0 << kSedanWoofer << 1 << -1 << 6;
    QTest::newRow("full range at 44.1 kHz, two bands boosted") << 44100.0 << kFullRange << 0 << 8 << 3;
}

void tst_Analyser::carResponse()
{
    QFETCH(double, rate);
    QFETCH(QByteArray, car);
    QFETCH(int, channel);
    QFETCH(int, eqBand);
    QFETCH(int, perOctave);

    const double warm = 2.0, seconds = 10.0;
    SignalGenerator gen;
    QVERIFY(gen.setPinkNoise(pink(rate, 16, -20)));
    const std::vector<float> noise = play(gen, rate, warm + seconds);
    const sim::Car c = carOf(car);
    const Heard h = throughMachineAndCar(c, channel, 0, noise, rate, eqBand, 6.0);

    AnalyserSettings s;
    s.rate = rate;
    s.perOctave = perOctave;
    s.averaging = Averaging::Forever;
    Analyser a(s);
    const size_t start = size_t(warm * rate);
    feed(a, h.mic, 0, start);
    a.reset(); // the installer starts the average once the noise has settled
    feed(a, h.mic, start, h.mic.size());
    const AnalyserUpdate &u = a.latest();
    QVERIFY(u.frames >= size_t(seconds * 25 - 40));
    QVERIFY(!u.clipped);

    const double ms = meanSquare(noise);
    const double white = meanSquare(h.mic, start) * std::pow(10.0, -c.snrDb / 10.0);
    double worst = 0;
    int bands = 0;
    for (size_t b = 0; b < u.centres.size(); ++b) {
        const double f = u.centres[b];
        if (f < 40 || f > 16000)
            continue;
        const double want = 10 * std::log10(bandPower(a.edges()[b], a.edges()[b + 1], rate, ms, h.gain, white));
        const double err = u.levelDb[b] - want;
        if (std::abs(err) > std::abs(worst))
            worst = err;
        ++bands;
        QVERIFY2(std::abs(err) <= 1.0,
                 qPrintable(QStringLiteral("%1 Hz: %2 dB, the car says %3 dB").arg(f).arg(u.levelDb[b]).arg(want)));
    }
    QVERIFY(bands >= 8 * perOctave);
    qInfo("worst band %+.3f dB from the known response over %d bands", worst, bands);

    // The averaged spectrum as a measurement: written and read back as measure/ reads a file.
    const measure::Curve curve = a.curve();
    QCOMPARE(curve.size(), u.centres.size());
    measure::Curve back;
    measure::Refusal why;
    QVERIFY2(measure::parseCurve(measure::writeCurve(curve, QStringLiteral("analyser")), back, &why), qPrintable(why.text()));
    QCOMPARE(back.size(), curve.size());
    for (size_t i = 0; i < back.size(); ++i)
        QVERIFY(std::abs(back.db[i] - u.levelDb[i]) < 0.001);
}

void tst_Analyser::boostedBand_data()
{
    QTest::addColumn<int>("perOctave");
    QTest::addColumn<int>("eqBand");
    QTest::newRow("1/12 octave") << 12 << 17;
    QTest::newRow("1/24 octave") << 24 << 10;
    QTest::newRow("1/48 octave") << 48 << 24;
}

void tst_Analyser::boostedBand()
{
    QFETCH(int, perOctave);
    QFETCH(int, eqBand);

    const double rate = 48000, warm = 2.0, seconds = 10.0;
    SignalGenerator gen;
    QVERIFY(gen.setPinkNoise(pink(rate, 16, -20)));
    const std::vector<float> noise = play(gen, rate, warm + seconds);
    const sim::Car c = carOf(kFullRange);
    const double hz = sim::measuringImage().EQ_Freq(0, eqBand);
    std::vector<double> level[2];
    size_t at = 0;
    for (int boosted = 0; boosted < 2; ++boosted) {
        const Heard h = throughMachineAndCar(c, 0, 0, noise, rate, boosted ? eqBand : -1, 6.0);
        AnalyserSettings s;
        s.perOctave = perOctave;
        Analyser a(s);
        feed(a, h.mic, 0, size_t(warm * rate));
        a.reset();
        feed(a, h.mic, size_t(warm * rate), h.mic.size());
        level[boosted] = a.latest().levelDb;
        at = size_t(std::min_element(a.centres().begin(), a.centres().end(),
                                     [hz](double x, double y) { return std::abs(std::log(x / hz)) < std::abs(std::log(y / hz)); }) -
                    a.centres().begin());
    }
    const double rise = level[1][at] - level[0][at];
    qInfo("band at %.0f Hz: %+.3f dB", hz, rise);
    QVERIFY2(std::abs(rise - 6.0) <= 0.5, qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(rise).arg(hz)));
    // An octave away the boost has all but gone.
    const size_t away = at + size_t(perOctave * 2);
    QVERIFY(std::abs(level[1][away] - level[0][away]) < 1.0);
}

void tst_Analyser::movingMicrophone_data()
{
    QTest::addColumn<int>("perOctave");
    QTest::newRow("1/3 octave") << 3;
    QTest::newRow("1/12 octave") << 12;
}

void tst_Analyser::movingMicrophone()
{
    QFETCH(int, perOctave);

    // Three seats, each held as long; a short frame so that the frames
    // straddling two seats weigh little.
    const double rate = 48000, warm = 1.0, hold = 4.0;
    const int periodLog2 = 14;
    const sim::Car c = carOf("speaker 1 hp=30/2 lp=none sens=0\n"
                             "position a 0.6 1 1 1 1 1 1 1 1 1\nposition b 1.25 1 1 1 1 1 1 1 1 1\n"
                             "position c 1.9 1 1 1 1 1 1 1 1 1\n"
                             "reflection * 0.45 0.5\nreflection * 1.3 0.35\nmode 52 5 6\nmode 118 8 -4\nnoise 60\n");
    SignalGenerator gen;
    QVERIFY(gen.setPinkNoise(pink(rate, periodLog2, -20)));
    const std::vector<float> noise = play(gen, rate, warm + hold);
    const double ms = meanSquare(noise);
    std::vector<float> moved;
    std::vector<Heard> seats;
    for (int p = 0; p < 3; ++p) {
        seats.push_back(throughMachineAndCar(c, 0, p, noise, rate, -1, 0));
        moved.insert(moved.end(), seats.back().mic.begin() + ptrdiff_t(warm * rate), seats.back().mic.end());
    }
    AnalyserSettings s;
    s.perOctave = perOctave;
    s.frameLog2 = periodLog2;
    s.averaging = Averaging::Forever;
    Analyser a(s);
    feed(a, moved, 0, moved.size());
    const AnalyserUpdate &u = a.latest();

    double worst = 0, spread = 0;
    for (size_t b = 0; b < u.centres.size(); ++b) {
        if (u.centres[b] < 40 || u.centres[b] > 16000)
            continue;
        double sum = 0, lo = 1e300, hi = 0;
        for (const Heard &h : seats) {
            const double white = meanSquare(h.mic, size_t(warm * rate)) * std::pow(10.0, -c.snrDb / 10.0);
            const double p = bandPower(a.edges()[b], a.edges()[b + 1], rate, ms, h.gain, white);
            sum += p;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        spread = std::max(spread, 10 * std::log10(hi / lo));
        const double want = 10 * std::log10(sum / 3);
        const double err = u.levelDb[b] - want;
        if (std::abs(err) > std::abs(worst))
            worst = err;
        QVERIFY2(std::abs(err) <= 0.5, qPrintable(QStringLiteral("%1 Hz: %2 dB, the seats' power average %3 dB")
                                                      .arg(u.centres[b]).arg(u.levelDb[b]).arg(want)));
    }
    // The seats differ enough for the average to matter.
    QVERIFY(spread > 6);
    qInfo("worst band %+.3f dB from the power average; seats up to %.1f dB apart", worst, spread);
}

void tst_Analyser::calibrator_data()
{
    QTest::addColumn<int>("perOctave");
    QTest::addColumn<double>("sineDbfs");     // the calibrator as the input hears it (RMS)
    QTest::addColumn<QByteArray>("micCalibration");
    for (int n : {3, 12, 48})
        QTest::addRow("1/%d octave", n) << n << -30.0 << QByteArray();
    QTest::newRow("1/6 octave, a quiet calibrator") << 6 << -62.0 << QByteArray();
    QTest::newRow("1/24 octave, microphone +2.5 dB at 1 kHz")
        << 24 << -20.0 << micFile([](double f) { return 2.5 * std::log10(std::clamp(f, 100.0, 10000.0) / 100) / 2; });
}

void tst_Analyser::calibrator()
{
    QFETCH(int, perOctave);
    QFETCH(double, sineDbfs);
    QFETCH(QByteArray, micCalibration);

    const double rate = 48000;
    AnalyserSettings s;
    s.perOctave = perOctave;
    s.averaging = Averaging::Forever;
    if (!micCalibration.isEmpty()) {
        measure::Refusal why;
        QVERIFY(measure::parseCurve(micCalibration, s.micCalibration, &why));
    }
    Analyser a(s);
    QString why;
    QVERIFY(!a.calibrate(94.0, 1000, &why)); // nothing measured yet
    QVERIFY(!why.isEmpty());

    // The calibrator in a room with a little noise.
    auto heard = [&](double dbfs, uint32_t seed) {
        SignalGenerator sine;
        if (!sine.setSine(rate, 1000, dbfs, LevelKind::Rms))
            qFatal("sine refused");
        std::vector<float> x = play(sine, rate, 2.0);
        SignalGenerator room;
        if (!room.setPinkNoise(pink(rate, 16, std::max(dbfs - 40, kMinSignalLevelDbfs), seed)))
            qFatal("noise refused");
        const std::vector<float> n = play(room, rate, 2.0);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += n[i];
        return x;
    };
    const std::vector<float> cal = heard(sineDbfs, 5);
    feed(a, cal, 0, cal.size());
    const double before = a.latest().overallDb;
    for (double bad : {std::nan(""), HUGE_VAL, 20.0, 200.0})
        QVERIFY(!a.calibrate(bad, 1000));
    QVERIFY(!a.calibrate(94, 5.0));
    QVERIFY(!a.calibrated());
    QVERIFY2(a.calibrate(94.0, 1000, &why), qPrintable(why));
    QVERIFY(a.latest().calibrated);

    // The same calibrator read again with a fresh average, then one 6 dB louder.
    for (double rise : {0.0, 6.0}) {
        const std::vector<float> x = heard(sineDbfs + rise, 9);
        feed(a, x, 0, a.settings().frameLength()); // the frame now holds only this calibrator
        a.reset();
        feed(a, x, a.settings().frameLength(), x.size());
        const AnalyserUpdate &u = a.latest();
        double p = 0; // the bands within +-1/6 octave of 1 kHz
        for (size_t b = 0; b < u.centres.size(); ++b)
            if (std::abs(std::log2(u.centres[b] / 1000)) < 1.0 / 6 - 1e-9)
                p += std::pow(10.0, u.levelDb[b] / 10);
        const double read = 10 * std::log10(p);
        qInfo("calibrator %+g dB: %.3f dB SPL at 1 kHz, overall %.3f dB SPL", rise, read, u.overallDb);
        QVERIFY2(std::abs(read - (94.0 + rise)) <= 0.2, qPrintable(QString::number(read)));
        QVERIFY2(std::abs(u.overallDb - (94.0 + rise)) <= 0.2, qPrintable(QString::number(u.overallDb)));
    }
    // dB SPL is the reading re full scale moved by the stored offset.
    QVERIFY(std::abs(before + a.calibrationOffsetDb() - 94.0) <= 0.2);

    // A clipping input cannot calibrate.
    SignalGenerator loud;
    QVERIFY(!loud.setSine(rate, 1000, 0.0, LevelKind::Rms)); // would peak at +3 dBFS: refused, silent
    QVERIFY(loud.silent());
    QVERIFY(loud.setSine(rate, 1000, 0.0, LevelKind::Peak));
    const std::vector<float> clip = play(loud, rate, 0.5);
    feed(a, clip, 0, clip.size());
    QVERIFY(a.latest().clipped);
    const double offset = a.calibrationOffsetDb();
    QVERIFY(!a.calibrate(94.0, 1000, &why));
    QCOMPARE(a.calibrationOffsetDb(), offset);
}

void tst_Analyser::timeConstant_data()
{
    QTest::addColumn<Averaging>("averaging");
    QTest::newRow("slow") << Averaging::Slow;
    QTest::newRow("fast") << Averaging::Fast;
    QTest::newRow("off") << Averaging::Off;
}

void tst_Analyser::timeConstant()
{
    QFETCH(Averaging, averaging);

    // Pink noise at -40 dBFS, then 20 dB louder, then back: the frame (one
    // period) reads the new level exactly once it lies wholly after the
    // step; from then on the average closes its gap by e^(-t/tau).
    const double rate = 48000, tau = averagingSeconds(averaging);
    const int periodLog2 = 14;
    AnalyserSettings s;
    s.perOctave = 3;
    s.frameLog2 = periodLog2;
    s.averaging = averaging;
    Analyser a(s);
    SignalGenerator gen;
    QVERIFY(gen.setPinkNoise(pink(rate, periodLog2, -20)));
    std::vector<float> x = play(gen, rate, 15.0);
    const size_t up = size_t(6 * rate), down = size_t(11 * rate);
    for (size_t i = 0; i < x.size(); ++i)
        if (i < up || i >= down)
            x[i] *= 0.1f;
    feed(a, x, 0, up);
    const double low = a.latest().overallDb;
    // The bands' share of the octaves the noise spans, at -40 dBFS.
    const double share = std::log(a.edges().back() / a.edges().front()) / std::log(rate / 2 / kPinkLowHz);
    QVERIFY(std::abs(low - (-40 + 10 * std::log10(share))) < 0.05);
    const double high = low - 20 * std::log10(double(0.1f));

    // Every update after the frame has filled with the louder noise: its time and gap.
    const double filled = double(up + s.frameLength()) / rate;
    std::vector<double> t, gap;
    for (size_t at = up; at < down; at += s.hop) {
        feed(a, x, at, at + s.hop);
        const AnalyserUpdate &u = a.latest();
        if (u.seconds > filled + 1e-9) {
            t.push_back(u.seconds);
            gap.push_back(1.0 - std::pow(10.0, (u.overallDb - high) / 10)); // power still missing, re the new level
        }
    }
    if (averaging == Averaging::Off) {
        QVERIFY(std::abs(gap.front()) < 1e-3);
    } else {
        // tau from the gap's decay over about two time constants.
        size_t j = 0;
        while (j + 1 < gap.size() && gap[j] > gap.front() * std::exp(-2.0))
            ++j;
        QVERIFY(j > 4);
        const double measured = (t[j] - t.front()) / std::log(gap.front() / gap[j]);
        qInfo("time constant %.4f s (stated %.4f s)", measured, tau);
        QVERIFY2(std::abs(measured / tau - 1) < 0.02, qPrintable(QString::number(measured)));
    }
    // Peak hold keeps the loud level while the average falls after the step down.
    feed(a, x, down, x.size());
    const AnalyserUpdate &u = a.latest();
    QVERIFY(u.levelDb[10] < u.peakDb[10] - 15);
    a.resetPeaks();
    feed(a, x, x.size() - s.hop, x.size());
    QVERIFY(std::abs(a.latest().peakDb[10] - a.latest().levelDb[10]) < 1e-9);
}

void tst_Analyser::sineBetweenBins_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<double>("dropDb"); // at least this far down an octave above the sine
    // Rectangular: the leakage of a sine half-way between bins, 1365 bins
    // away, over the 40 bins of a 1/48-octave band near 2 kHz: (1/pi^2) x 40
    // / 1365^2, 57 dB down, and the negative frequency's leakage takes off
    // another 3.5 dB (2/3 of the amplitude left). Hann's falls far below that.
    QTest::newRow("no window") << Window::None << 45.0;
    QTest::newRow("Hann") << Window::Hann << 100.0;
}

void tst_Analyser::sineBetweenBins()
{
    QFETCH(Window, window);
    QFETCH(double, dropDb);

    const double rate = 48000, binHz = rate / 65536;
    const double hz = (1365 + 0.5) * binHz; // 999.9 Hz, half-way between two bins
    SignalGenerator gen;
    QVERIFY(gen.setSine(rate, hz, -20, LevelKind::Rms));
    const std::vector<float> x = play(gen, rate, 2.0);
    AnalyserSettings s;
    s.perOctave = 48;
    s.window = window;
    s.averaging = Averaging::Off;
    Analyser a(s);
    feed(a, x, 0, x.size());
    const AnalyserUpdate &u = a.latest();
    // The window's power divided out: the sine's level whatever the window.
    QVERIFY2(std::abs(u.overallDb - -20) < 0.02, qPrintable(QString::number(u.overallDb)));
    const size_t at = size_t(std::max_element(u.levelDb.begin(), u.levelDb.end()) - u.levelDb.begin());
    QVERIFY(std::abs(std::log2(u.centres[at] / hz)) <= 1.0 / 96 + 1e-9);
    const double drop = u.levelDb[at] - u.levelDb[at + 48];
    qInfo("an octave above: %.1f dB down", drop);
    QVERIFY2(drop >= dropDb, qPrintable(QString::number(drop)));
}

void tst_Analyser::refused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<double>("value");
    const double nan = std::nan("");
    QTest::newRow("rate NaN") << "rate" << nan;
    QTest::newRow("rate 1 MHz") << "rate" << 1e6;
    QTest::newRow("1/5 octave") << "perOctave" << 5.0;
    QTest::newRow("frame 2^30") << "frameLog2" << 30.0;
    QTest::newRow("no hop") << "hop" << 0.0;
    QTest::newRow("hop over the frame") << "hop" << 1e6;
    QTest::newRow("bands from infinity") << "lowHz" << double(HUGE_VAL);
    QTest::newRow("bands past half the rate") << "highHz" << 30000.0;
    QTest::newRow("calibration level NaN") << "calDb" << nan;
    QTest::newRow("calibration level 90 dB") << "calDb" << 90.0;
    QTest::newRow("calibration frequency falling") << "calHz" << 50.0;
    QTest::newRow("calibration frequency infinite") << "calHz" << double(HUGE_VAL);
    QTest::newRow("noise level NaN") << "noiseDb" << nan;
    QTest::newRow("noise level +3 dBFS") << "noiseDb" << 3.0;
    QTest::newRow("noise period 2^40") << "noisePeriod" << 40.0;
    QTest::newRow("noise band past half the rate") << "noiseHigh" << 40000.0;
    QTest::newRow("noise band below zero") << "noiseHigh" << -1.0;
    QTest::newRow("noise band NaN") << "noiseHigh" << nan;
}

void tst_Analyser::refused()
{
    QFETCH(QString, what);
    QFETCH(double, value);
    AnalyserSettings s;
    s.micCalibration = {{100, 1000, 10000}, {0, 1, 2}};
    PinkNoiseSettings p = pink(48000, 16, -20);
    QVERIFY(analyserSettingsProblem(s).isEmpty());
    QVERIFY(pinkNoiseProblem(p).isEmpty());
    if (what == "rate") s.rate = value;
    else if (what == "perOctave") s.perOctave = int(value);
    else if (what == "frameLog2") s.frameLog2 = int(value);
    else if (what == "hop") s.hop = size_t(value);
    else if (what == "lowHz") s.lowHz = value;
    else if (what == "highHz") s.highHz = value;
    else if (what == "calDb") s.micCalibration.db[1] = value;
    else if (what == "calHz") s.micCalibration.freq[1] = value;
    else if (what == "noiseDb") p.levelDbfs = value;
    else if (what == "noisePeriod") p.periodLog2 = int(value);
    else if (what == "noiseHigh") p.highHz = value;
    const QString problem = what.startsWith("noise") ? pinkNoiseProblem(p) : analyserSettingsProblem(s);
    QVERIFY2(!problem.isEmpty(), "accepted");
    if (!what.startsWith("noise")) { // an analyser made anyway runs with the defaults
        const Analyser a(s);
        QCOMPARE(a.settings().rate, AnalyserSettings().rate);
        QCOMPARE(a.settings().perOctave, AnalyserSettings().perOctave);
        QCOMPARE(int(a.centres().size()), 31);
        QVERIFY(a.settings().micCalibration.empty());
    }
    if (what.startsWith("noise")) {
        SignalGenerator gen;
        QVERIFY(!gen.setPinkNoise(p));
        QVERIFY(gen.silent());
    }
}

void tst_Analyser::streamSides()
{
    // The generator on outputs 1 and 3 of four, the others silent; the
    // microphone's channel 2 of two into the ring; what the consumer did not
    // take in time is counted, never blocks.
    const double rate = 48000;
    SignalGenerator gen;
    QVERIFY(gen.setSine(rate, 1000, -10, LevelKind::Peak));
    LiveStream stream(gen, {1, 3}, 1, rate, 0.1);
    const unsigned frames = 256;
    std::vector<float> out(frames * 4), in(frames * 2);
    for (unsigned f = 0; f < frames; ++f) {
        in[f * 2] = 0.5f;
        in[f * 2 + 1] = float(f);
    }
    size_t pushed = 0;
    for (int period = 0; period < 40; ++period) {
        stream.process(out.data(), 4, in.data(), 2, frames);
        pushed += frames;
    }
    const double amplitude = std::pow(10.0, -10.0 / 20);
    double top = 0;
    for (unsigned f = 0; f < frames; ++f) {
        QCOMPARE(out[f * 4 + 0], 0.0f);
        QCOMPARE(out[f * 4 + 2], 0.0f);
        QCOMPARE(out[f * 4 + 1], out[f * 4 + 3]);
        top = std::max(top, double(std::abs(out[f * 4 + 1])));
    }
    QVERIFY(std::abs(top - amplitude) < 1e-3);
    QVERIFY(!stream.refused());

    // A generator above the accepted peak is not played at all.
    for (double cap : {-12.0, std::nan(""), 6.0}) {
        LiveStream capped(gen, {0}, 0, rate, 0.1, cap);
        QVERIFY(capped.refused());
        std::fill(out.begin(), out.end(), 1.0f);
        capped.process(out.data(), 4, nullptr, 0, frames);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    }
    const size_t room = stream.ring().capacity();
    QCOMPARE(stream.ring().readable(), room);
    QCOMPARE(stream.dropped(), pushed - room);
    std::vector<float> got(room);
    stream.ring().read(got.data(), room);
    for (size_t i = 0; i < 16; ++i)
        QCOMPARE(got[i], float(i % frames));
}

QTEST_GUILESS_MAIN(tst_Analyser)
#include "tst_analyser.moc"
