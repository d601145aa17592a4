/*
 * Checks and builds the test signals. pinkNoiseProblem and two helpers check the rate, level and
 * band. makePinkNoise shapes one period of pink noise in the frequency domain and scales it to the
 * level asked for. SignalGenerator holds either that period, a sine's amplitude and phase step, or
 * nothing. Each setter first makes the generator silent, so a refused setting leaves it silent.
 * fill() then reads only the state the last accepted setter left, looping the period or advancing
 * the sine's phase from block to block.
 */
#include "acoustic/pink_noise.h"

#include "acoustic/spectrum.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kx::acoustic {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Writes the reason into why and returns true for a level that is not finite or lies outside the
// allowed dBFS range; callers chain it with || so only the first problem found is reported.
bool levelProblem(double db, QString *why)
{
    if (!std::isfinite(db) || db < kMinSignalLevelDbfs || db > kMaxSignalLevelDbfs) {
        *why = QStringLiteral("level %1 dBFS: outside %2 .. %3 dBFS").arg(db).arg(kMinSignalLevelDbfs).arg(kMaxSignalLevelDbfs);
        return true;
    }
    return false;
}
bool rateProblem(double rate, QString *why)
{
    if (!std::isfinite(rate) || rate < kMinSignalRate || rate > kMaxSignalRate) {
        *why = QStringLiteral("rate %1 Hz: outside %2 .. %3 Hz").arg(rate).arg(kMinSignalRate).arg(kMaxSignalRate);
        return true;
    }
    return false;
}
} // namespace

QString pinkNoiseProblem(const PinkNoiseSettings &s)
{
    QString why;
    if (rateProblem(s.rate, &why) || levelProblem(s.levelDbfs, &why))
        return why;
    if (s.periodLog2 < kMinPinkPeriodLog2 || s.periodLog2 > kMaxPinkPeriodLog2)
        return QStringLiteral("period 2^%1 samples: outside 2^%2 .. 2^%3").arg(s.periodLog2).arg(kMinPinkPeriodLog2).arg(kMaxPinkPeriodLog2);
    // One FFT bin's width: at 48000 Hz with a 65536-sample period it is about 0.73 Hz, so the
    // default 10 Hz low edge passes.
    const double binHz = s.rate / double(s.period());
    // The band must start at least one bin above DC, end at or below half the rate and span an
    // octave; a negative highHz is refused, while 0 means half the rate. With defaults, 10 ..
    // 24000 Hz passes, while 10 .. 15 Hz fails.
    if (!std::isfinite(s.lowHz) || !std::isfinite(s.highHz) || s.lowHz < binHz || s.highHz < 0 ||
        s.topHz() > s.rate / 2 || s.topHz() < s.lowHz * 2)
        return QStringLiteral("band %1 .. %2 Hz: needs at least an octave between %3 Hz (one bin) and %4 Hz (half the rate)")
            .arg(s.lowHz).arg(s.topHz()).arg(binHz).arg(s.rate / 2);
    return {};
}

std::vector<float> makePinkNoise(const PinkNoiseSettings &s)
{
    const size_t n = s.period();
    const double binHz = s.rate / double(n);
    // Bins 0 .. n/2 of a real signal's spectrum, all starting at zero, so DC and every bin outside
    // the band stay silent.
    Spectrum spec(n / 2 + 1, 0.0);
    std::mt19937 gen(s.seed);
    std::uniform_real_distribution<double> phase(0.0, 2 * kPi);
    for (size_t k = 1; k < spec.size(); ++k) {
        const double f = double(k) * binHz;
        const double ph = phase(gen); // drawn for every bin: the band does not move the phases
        if (f < s.lowHz || f > s.topHz())
            continue;
        // Half the rate is a real bin: a cosine there, with the same power.
        spec[k] = k == n / 2 ? std::complex<double>(std::sqrt(2.0 / f), 0.0) : std::polar(1.0 / std::sqrt(f), ph);
    }
    const std::vector<double> x = realInverse(spec, n);
    double ms = 0, peak = 0;
    for (double v : x) {
        ms += v * v;
        peak = std::max(peak, std::abs(v));
    }
    ms /= double(n);
    const double want = std::pow(10.0, s.levelDbfs / 20.0);
    // RMS levels divide by the measured RMS, peak levels by the measured peak: -20 dBFS asks for
    // 0.1, so a measured RMS of 0.02 gives a scale of 5.
    const double scale = s.kind == LevelKind::Rms ? want / std::sqrt(ms) : want / peak;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = float(x[i] * scale);
    return out;
}

bool SignalGenerator::setPinkNoise(const PinkNoiseSettings &s)
{
    setSilent();
    if (!pinkNoiseProblem(s).isEmpty())
        return false;
    std::vector<float> p = makePinkNoise(s);
    double peak = 0;
    for (float v : p)
        peak = std::max(peak, double(std::abs(v)));
    // A period peaking past full scale is refused, and the generator stays silent as setSilent()
    // left it.
    if (peak > 1.0)
        return false;
    period_ = std::move(p);
    peak_ = peak;
    at_ = 0;
    mode_ = Mode::Periodic;
    return true;
}

bool SignalGenerator::setSine(double rate, double hz, double levelDbfs, LevelKind kind)
{
    setSilent();
    QString why;
    if (rateProblem(rate, &why) || levelProblem(levelDbfs, &why) || !std::isfinite(hz) || hz <= 0 || hz >= rate / 2)
        return false;
    const double level = std::pow(10.0, levelDbfs / 20.0);
    // An RMS level becomes a peak amplitude through sqrt(2): -20 dBFS RMS gives 0.1 * 1.414 =
    // 0.141.
    amplitude_ = kind == LevelKind::Rms ? level * std::sqrt(2.0) : level;
    // Amplitudes past full scale are refused and reset to 0, so the generator stays silent with a
    // zero peak.
    if (amplitude_ > 1.0) {
        amplitude_ = 0;
        return false;
    }
    // Radians per sample: 1000 Hz at 48000 Hz gives about 0.1309.
    step_ = 2 * kPi * hz / rate;
    phase_ = 0;
    peak_ = amplitude_;
    mode_ = Mode::Sine;
    return true;
}

void SignalGenerator::setSilent()
{
    mode_ = Mode::Silent;
    period_.clear();
    amplitude_ = peak_ = 0;
}

void SignalGenerator::fill(float *out, size_t frames, size_t stride) noexcept
{
    switch (mode_) {
    case Mode::Silent:
        for (size_t i = 0; i < frames; ++i)
            out[i * stride] = 0.0f;
        return;
    case Mode::Periodic: {
        const size_t n = period_.size();
        for (size_t i = 0; i < frames; ++i) {
            out[i * stride] = period_[at_];
            // at_ carries over between calls, so one block continues the period where the previous
            // block stopped.
            if (++at_ == n)
                at_ = 0;
        }
        return;
    }
    case Mode::Sine:
        for (size_t i = 0; i < frames; ++i) {
            out[i * stride] = float(amplitude_ * std::sin(phase_));
            phase_ += step_;
            if (phase_ >= 2 * kPi)
                phase_ -= 2 * kPi; // kept small so the phase stays exact for hours
        }
        return;
    }
}

} // namespace kx::acoustic
