// Harmonic distortion measured through noise: a known polynomial
// nonlinearity (x + a x^2 + b x^3, whose THD follows from the sweep's
// amplitude) recorded with white noise at a known signal-to-noise ratio. The
// noise in each harmonic's band, left in, adds to the harmonics; taken out
// (the noise floor's power in the same band, measured in the quiet between
// sweeps) the estimate stays at the true figure.
#include "acoustic/analysis.h"

#include <QtTest>
#include <cmath>
#include <random>

using namespace kx::acoustic;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000;
constexpr double kTolerance = 0.1; // of the true THD

// x delayed by d samples (any fraction), by FFT, same length plus `extra`.
std::vector<double> delayed(const std::vector<double> &x, double d, size_t extra)
{
    const size_t n = fastSize(x.size() + extra + size_t(d) + 64);
    Spectrum s = realForward(x.data(), x.size(), n);
    for (size_t k = 0; k < s.size(); ++k)
        s[k] *= std::polar(1.0, -2 * kPi * double(k) * d / double(n));
    std::vector<double> y = realInverse(s, n);
    y.resize(x.size() + extra);
    return y;
}

} // namespace

class tst_ThdNoise : public QObject
{
    Q_OBJECT
private slots:
    void noiseTakenOut_data();
    void noiseTakenOut();
};

void tst_ThdNoise::noiseTakenOut_data()
{
    QTest::addColumn<double>("h2");
    QTest::addColumn<double>("h3");
    QTest::addColumn<double>("snrDb");      // the sweep's RMS over the noise's
    QTest::addColumn<bool>("biasedLeftIn"); // the noise left in would miss by more than the tolerance
    QTest::newRow("1 % second, 30 dB") << 0.04 << 0.0 << 30.0 << true;
    QTest::newRow("1 % second, 40 dB") << 0.04 << 0.0 << 40.0 << false;
    QTest::newRow("5 % third, 30 dB") << 0.0 << 0.96 << 30.0 << false;
    QTest::newRow("5 % third, 40 dB") << 0.0 << 0.96 << 40.0 << false;
    QTest::newRow("0.3 % second, 40 dB") << 0.012 << 0.0 << 40.0 << true;
    QTest::newRow("0.3 % second, 50 dB") << 0.012 << 0.0 << 50.0 << false;
}

void tst_ThdNoise::noiseTakenOut()
{
    QFETCH(double, h2);
    QFETCH(double, h3);
    QFETCH(double, snrDb);
    QFETCH(bool, biasedLeftIn);
    SweepSettings settings;
    settings.seconds = 2;
    settings.rate = kRate;
    settings.levelDbfs = -6;
    const Sweep s = makeSweep(settings);
    const double A = s.amplitude;
    RunLayout layout;
    layout.channels = 2;
    layout.spacing = 3;
    // Two channels of the same distorting speaker, so that a gap lies before
    // the second sweep; white noise over the whole recording.
    const std::vector<double> one = delayed(s.samples, 240.25, size_t(1.0 * kRate));
    std::vector<float> y(size_t(layout.channels * layout.spacing * kRate), 0.0f);
    double sweepPower = 0;
    for (double v : s.samples)
        sweepPower += v * v;
    const double noiseRms = std::sqrt(sweepPower / double(s.samples.size())) * std::pow(10.0, -snrDb / 20);
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, noiseRms);
    for (int k = 0; k < layout.channels; ++k)
        for (size_t i = 0; i < one.size(); ++i) {
            const double x = one[i];
            y[size_t(k * layout.spacing * kRate) + i] = float(x + h2 * x * x + h3 * x * x * x);
        }
    for (float &v : y)
        v = float(v + noise(gen));
    QVERIFY(recordingProblem(y.data(), y.size(), kRate, s, layout).isEmpty());
    const RunResult run = analyseRun(y.data(), y.size(), s, layout);
    // x + a x^2 + b x^3 of A sin: second harmonic a A^2 / 2, third b A^3 / 4, fundamental A (1 + 3 b A^2 / 4).
    const double want = 100 * std::hypot(h2 * A * A / 2, h3 * A * A * A / 4) / (A * (1 + 3 * h3 * A * A / 4));
    // Both channels: the first has no recording before its sweep, the second
    // the gap after the first.
    QCOMPARE(run.channels.size(), size_t(2));
    for (const ChannelResult &c : run.channels) {
        QVERIFY(c.sound);
        const QString figures = QStringLiteral("channel %1: THD %2 %, left in %3 %, expected %4 %")
                                    .arg(c.channel).arg(c.thdPercent).arg(c.thdUncorrectedPercent).arg(want);
        QVERIFY2(std::abs(c.thdPercent - want) <= kTolerance * want, qPrintable(figures));
        if (biasedLeftIn)
            QVERIFY2(c.thdUncorrectedPercent - want > kTolerance * want, qPrintable(figures));
    }
}

QTEST_GUILESS_MAIN(tst_ThdNoise)
#include "tst_thd_noise.moc"
