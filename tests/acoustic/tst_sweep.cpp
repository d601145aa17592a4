// The sweep, its inverse and the deconvolution on signals with known
// answers: a known impulse response, a fractional delay, a known distortion;
// and the checks of the input before a run.
#include "acoustic/analysis.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace kx::acoustic;

namespace {

// π to double precision, used by the phase shifts and the test tone.
constexpr double kPi = 3.14159265358979323846;

// x delayed by d samples (any fraction), by FFT, same length plus `extra`.
std::vector<double> delayed(const std::vector<double> &x, double d, size_t extra)
{
    // The FFT length leaves room for the signal, the extra tail, the whole-sample part of the
    // delay and 64 guard samples. The phase ramp e^(-2πikd/n) is a circular shift, so whatever
    // wraps around lands past the kept length.
    const size_t n = fastSize(x.size() + extra + size_t(d) + 64);
    Spectrum s = realForward(x.data(), x.size(), n);
    for (size_t k = 0; k < s.size(); ++k)
        s[k] *= std::polar(1.0, -2 * kPi * double(k) * d / double(n));
    std::vector<double> y = realInverse(s, n);
    // Trims off the padding; anything that wrapped around is cut away here.
    y.resize(x.size() + extra);
    return y;
}

// A sweep at -6 dBFS with the settings' other defaults, for tests that need only a length and a
// rate.
Sweep sweepOf(double seconds, double rate)
{
    SweepSettings s;
    s.seconds = seconds;
    s.rate = rate;
    s.levelDbfs = -6;
    return makeSweep(s);
}

} // namespace

class tst_Sweep : public QObject
{
    Q_OBJECT
private slots:
    void settingsRefused_data();
    void settingsRefused();
    void sweepFollowsItsLaw_data();
    void sweepFollowsItsLaw();
    void inverseFilterGivesAnImpulse();
    void knownResponseRecovered_data();
    void knownResponseRecovered();
    void distortionMeasured_data();
    void distortionMeasured();
    void inputChecked_data();
    void inputChecked();
};

// Each refused row names the option expected in the message. Rates of 22050, 0.5 s and 11 s are
// refused while 1 s and 10 s pass. A level of +0.5 dBFS and -∞ are refused. 1000 to 1500 Hz is
// refused because its ratio of 1.5 is under an octave's 2.
void tst_Sweep::settingsRefused_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("level");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("defaults") << 20.0 << 20000.0 << 3.0 << 48000.0 << -6.0 << "";
    QTest::newRow("44.1 kHz to 20 kHz") << 20.0 << 20000.0 << 10.0 << 44100.0 << 0.0 << "";
    QTest::newRow("96 kHz, 1 s") << 10.0 << 40000.0 << 1.0 << 96000.0 << -60.0 << "";
    QTest::newRow("rate 22050") << 20.0 << 10000.0 << 3.0 << 22050.0 << -6.0 << "--rate";
    QTest::newRow("0.5 s") << 20.0 << 20000.0 << 0.5 << 48000.0 << -6.0 << "--seconds";
    QTest::newRow("11 s") << 20.0 << 20000.0 << 11.0 << 48000.0 << -6.0 << "--seconds";
    QTest::newRow("seconds not a number") << 20.0 << 20000.0 << nan << 48000.0 << -6.0 << "--seconds";
    QTest::newRow("level above full scale") << 20.0 << 20000.0 << 3.0 << 48000.0 << 0.5 << "--level";
    QTest::newRow("level infinite") << 20.0 << 20000.0 << 3.0 << 48000.0 << -inf << "--level";
    QTest::newRow("from 5 Hz") << 5.0 << 20000.0 << 3.0 << 48000.0 << -6.0 << "--from";
    QTest::newRow("to above the rate's top") << 20.0 << 23000.0 << 3.0 << 48000.0 << -6.0 << "--to";
    QTest::newRow("less than an octave") << 1000.0 << 1500.0 << 3.0 << 48000.0 << -6.0 << "less than an octave";
}

void tst_Sweep::settingsRefused()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, seconds);
    QFETCH(double, rate);
    QFETCH(double, level);
    QFETCH(QString, refusal);
    const QString why = sweepSettingsProblem({from, to, seconds, rate, level});
    if (refusal.isEmpty())
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else
        QVERIFY2(why.contains(refusal), qPrintable(why));
}

void tst_Sweep::sweepFollowsItsLaw_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("f2"); // the swept top
    // The expected tops equal the smaller of twice `to` and 0.475 × rate. At 48 kHz, 0.475 × 48000
    // = 22800 beats 40000; at 44.1 kHz, 2 × 10000 = 20000 beats 20947.5.
    QTest::newRow("20 .. 20000 at 48 kHz") << 20.0 << 20000.0 << 48000.0 << 22800.0;
    QTest::newRow("20 .. 10000 at 44.1 kHz") << 20.0 << 10000.0 << 44100.0 << 20000.0;
    QTest::newRow("40 .. 30000 at 96 kHz") << 40.0 << 30000.0 << 96000.0 << 45600.0;
}

void tst_Sweep::sweepFollowsItsLaw()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, rate);
    QFETCH(double, f2);
    const Sweep s = makeSweep({from, to, 2.0, rate, -12.0});
    // The length is exactly seconds × rate: 2 × 48000 = 96000 samples.
    QCOMPARE(s.samples.size(), size_t(2.0 * rate));
    QCOMPARE(s.f1, from / 2);
    QVERIFY(std::abs(s.f2 - f2) < 1e-9);
    double peak = 0;
    for (double v : s.samples)
        peak = std::max(peak, std::abs(v));
    // The peak must match the level: 10^(-12/20) = 0.2512, within 1e-3.
    QVERIFY(std::abs(peak - std::pow(10.0, -12 / 20.0)) < 1e-3);
    QCOMPARE(s.samples.front(), 0.0); // faded in
    // Zero crossings in 20 ms around t: twice the instantaneous frequency f1 e^(t/L).
    for (double t : {0.5, 1.0, 1.5}) {
        // A 20 ms window centred on t. Crossings / 0.02 s / 2 gives the frequency, checked to
        // within 50 Hz or 1 %, whichever is larger.
        const size_t a = size_t((t - 0.01) * rate), b = size_t((t + 0.01) * rate);
        int crossings = 0;
        for (size_t i = a; i < b; ++i)
            crossings += (s.samples[i] < 0) != (s.samples[i + 1] < 0);
        const double f = s.f1 * std::exp(t / s.L);
        QVERIFY2(std::abs(crossings / 0.02 / 2 - f) <= std::max(50.0, 0.01 * f),
                 qPrintable(QStringLiteral("t %1: %2 crossings for %3 Hz").arg(t).arg(crossings).arg(f)));
    }
}

void tst_Sweep::inverseFilterGivesAnImpulse()
{
    const Sweep s = sweepOf(1.0, 48000);
    const std::vector<double> inv = inverseFilter(s);
    const size_t n = s.samples.size();
    // The inverse filter is twice the sweep's length.
    QCOMPARE(inv.size(), 2 * n);
    // The sweep through its inverse: the band-limited unit impulse at sample n.
    const size_t m = fastSize(3 * n);
    Spectrum a = realForward(s.samples.data(), n, m);
    const Spectrum b = realForward(inv.data(), inv.size(), m);
    for (size_t k = 0; k < a.size(); ++k)
        a[k] *= b[k];
    const std::vector<double> y = realInverse(a, m);
    size_t top = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (std::abs(y[i]) > std::abs(y[top]))
            top = i;
    QCOMPARE(top, n);
    QVERIFY(std::abs(y[n] - 0.92) < 0.03); // the band 10 Hz .. 22.8 kHz of a unit impulse
    double away = 0;
    // Everything more than 480 samples (10 ms at 48 kHz) from the peak must stay under 1e-3.
    for (size_t i = 0; i < y.size(); ++i)
        if (i + 480 < n || i > n + 480)
            away = std::max(away, std::abs(y[i]));
    QVERIFY2(away < 1e-3, qPrintable(QString::number(away)));
}

void tst_Sweep::knownResponseRecovered_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("delay");   // samples, the direct sound
    QTest::addColumn<double>("gain");    // of the direct sound
    QTest::newRow("48 kHz, 123.4 samples") << 48000.0 << 123.4 << 0.5;
    QTest::newRow("44.1 kHz, 107.77 samples, inverted") << 44100.0 << 107.77 << -0.25;
    QTest::newRow("96 kHz, 960.5 samples") << 96000.0 << 960.5 << 1.0;
}

void tst_Sweep::knownResponseRecovered()
{
    QFETCH(double, rate);
    QFETCH(double, delay);
    QFETCH(double, gain);
    const Sweep s = sweepOf(1.0, rate);
    // A direct sound and an echo 6 dB down, 20 ms later.
    const std::vector<double> direct = delayed(s.samples, delay, size_t(0.5 * rate));
    // The echo is 0.02 × rate samples later (960 at 48 kHz) and is added at half gain, 6 dB down.
    const std::vector<double> echo = delayed(s.samples, delay + 0.02 * rate, size_t(0.5 * rate));
    std::vector<float> y(direct.size());
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = float(gain * direct[i] + 0.5 * gain * echo[i]);
    // The deconvolver is sized for this recording's length, sweep plus the 0.5 s tail.
    const Deconvolver d(s, y.size());
    const std::vector<double> h = d.impulse(y.data(), y.size());
    const Arrival a = findArrival(h, 1, long(0.1 * rate));
    // The deconvolution's own 8th-order high-pass at 10 Hz delays the
    // envelope's peak by about 0.02 sample.
    QVERIFY2(std::abs(a.sample - delay) < 0.05, qPrintable(QStringLiteral("%1 for %2").arg(a.sample).arg(delay)));
    QCOMPARE(a.sign, gain > 0 ? 1 : -1);
    // The direct window's response is the gain, flat; the room's has the echo's comb.
    const std::vector<double> grid = kx::measure::logGrid(500, 15000, 12);
    // The 15 ms window ends before the echo 20 ms after the direct sound, so only the flat gain
    // should remain.
    const Response r = responseOf(h, long(delay) - 48, long(0.015 * rate), 24, long(0.005 * rate), rate, grid, delay);
    for (size_t i = 0; i < grid.size(); ++i) {
        QVERIFY2(std::abs(r.db[i] - 20 * std::log10(std::abs(gain))) < 0.1,
                 qPrintable(QStringLiteral("%1 Hz: %2 dB").arg(grid[i]).arg(r.db[i])));
        // Less the deconvolution's own high-pass, as a run's responses are.
        const double hp = std::arg(s.highPass(grid[i])) * 180 / kPi;
        // `remainder` folds the difference into ±180 degrees. An inverted gain adds 180 degrees so
        // that it too must come out near 0.
        const double phase = std::remainder(r.phaseDeg[i] - hp + (gain > 0 ? 0 : 180), 360);
        QVERIFY2(std::abs(phase) < 1.0, qPrintable(QStringLiteral("%1 Hz: %2 degrees").arg(grid[i]).arg(r.phaseDeg[i])));
    }
    // The room's window has the echo's comb: 1 + 0.5 at 1000 Hz, 1 - 0.5 at 1025 Hz.
    for (double f : {1000.0, 1025.0}) {
        // Evaluated on a three-point grid and checked only at the middle point.
        const std::vector<double> at{f - 0.01, f, f + 0.01};
        const Response room = responseOf(h, long(delay) - 48, long(0.1 * rate), 24, long(0.02 * rate), rate, at, delay);
        // The echo turns 2π f × 0.02 s: 20 cycles at 1000 Hz adds in phase, 20.5 cycles at 1025 Hz
        // cancels. For a gain of 0.5 that gives 20 log10(0.75) = -2.50 dB at 1000 Hz.
        const double want = 20 * std::log10((f == 1000.0 ? 1.5 : 0.5) * std::abs(gain));
        QVERIFY2(std::abs(room.db[1] - want) < 0.1, qPrintable(QStringLiteral("%1 Hz: %2 dB, expected %3").arg(f).arg(room.db[1]).arg(want)));
    }
}

// With A = 0.5, h2 = 0.04 gives 0.005 / 0.5 = 1 % and h3 = 0.96 gives 0.03 / 0.59 = 5.08 %. Both
// together give 0.0524 / 0.547 = 9.58 %.
void tst_Sweep::distortionMeasured_data()
{
    QTest::addColumn<double>("h2");
    QTest::addColumn<double>("h3");
    QTest::newRow("none") << 0.0 << 0.0;
    QTest::newRow("second harmonic 1 %") << 0.04 << 0.0;
    QTest::newRow("third harmonic 5 %") << 0.0 << 0.96;
    QTest::newRow("both, 10 %") << 0.4 << 0.5;
}

void tst_Sweep::distortionMeasured()
{
    QFETCH(double, h2);
    QFETCH(double, h3);
    const double rate = 48000;
    const Sweep s = sweepOf(1.0, rate);
    const double A = s.amplitude; // 0.5
    RunLayout layout;
    layout.spacing = 1.5;
    // 240.25 samples is 5.00521 ms at 48 kHz, which the arrival check at the end must match to 1
    // µs.
    const std::vector<double> lin = delayed(s.samples, 240.25, size_t(0.5 * rate));
    std::vector<float> y(lin.size());
    for (size_t i = 0; i < y.size(); ++i) {
        const double x = lin[i];
        y[i] = float(x + h2 * x * x + h3 * x * x * x);
    }
    QVERIFY(recordingProblem(y.data(), y.size(), rate, s, layout).isEmpty());
    const RunResult run = analyseRun(y.data(), y.size(), s, layout);
    const ChannelResult &c = run.channels.at(0);
    QVERIFY(c.sound);
    // x + a x^2 + b x^3 of A sin: second harmonic a A^2 / 2, third b A^3 / 4, fundamental A (1 + 3 b A^2 / 4).
    const double want = 100 * std::hypot(h2 * A * A / 2, h3 * A * A * A / 4) / (A * (1 + 3 * h3 * A * A / 4));
    // Within 5 % of the true figure, plus 0.005 points so that the distortion-free row, whose true
    // THD is 0, can pass.
    QVERIFY2(std::abs(c.thdPercent - want) <= 0.05 * want + 0.005,
             qPrintable(QStringLiteral("THD %1 %, expected %2 %").arg(c.thdPercent).arg(want)));
    QVERIFY2(std::abs(c.arrivalMs - 240.25 / 48) < 0.001, qPrintable(QString::number(c.arrivalMs)));
}

void tst_Sweep::inputChecked_data()
{
    QTest::addColumn<double>("amplitude"); // of a 1 kHz tone
    QTest::addColumn<double>("noise");     // RMS of the noise added
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("problem");  // empty: fit to measure
    QTest::newRow("a quiet room") << 0.0 << 1e-4 << true << "";
    QTest::newRow("a sweep at -12 dBFS") << 0.25 << 1e-4 << false << "";
    QTest::newRow("nothing at all") << 0.0 << 0.0 << true << "silent";
    QTest::newRow("a dead microphone's hiss") << 0.0 << 1e-6 << true << "silent";
    QTest::newRow("clipping") << 1.2 << 1e-4 << false << "clips";
    QTest::newRow("a noisy room") << 0.0 << 0.03 << true << "noise floor";
}

void tst_Sweep::inputChecked()
{
    QFETCH(double, amplitude);
    QFETCH(double, noise);
    QFETCH(bool, quiet);
    QFETCH(QString, problem);
    std::vector<float> x(48000);
    // A fixed-seed linear congruential generator, so every run sees the same noise.
    uint32_t r = 12345;
    for (size_t i = 0; i < x.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        // Uniform values in [-0.5, 0.5) have an RMS of 1/√12, so multiplying by √12 gives unit
        // RMS.
        const double u = (double(r) / 4294967296.0 - 0.5) * std::sqrt(12.0); // unit RMS
        // Clamped to ±1 as an input would be, so the 1.2 tone of the clipping row sits flat at
        // full scale.
        x[i] = float(std::clamp(amplitude * std::sin(2 * kPi * 1000 * double(i) / 48000) + noise * u, -1.0, 1.0));
    }
    const InputCheck c = checkInput(x.data(), x.size(), quiet);
    if (problem.isEmpty()) {
        QVERIFY2(c.ok(), qPrintable(c.problems.join("; ")));
    } else {
        // Each faulty row must give exactly one problem, whose text contains the expected word and
        // a colon before the advice.
        QCOMPARE(c.problems.size(), 1);
        QVERIFY2(c.problems[0].contains(problem), qPrintable(c.problems[0]));
        QVERIFY(c.problems[0].contains(':')); // and what to do about it
    }
}

// Runs without a GUI application. The moc include is needed because the `Q_OBJECT` class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Sweep)
#include "tst_sweep.moc"
