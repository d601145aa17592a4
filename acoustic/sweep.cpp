/*
 * Builds the exponential sine sweep and deconvolves recordings of it. sweepSettingsProblem is
 * checked first. makeSweep then widens the band to f1 = from/2 and f2 = 2 × to, the latter capped
 * at 0.95 of half the rate, and renders faded samples. Deconvolver turns the sweep's spectrum into
 * a regularised, tapered, high-passed inverse once, then multiplies each segment's spectrum by it.
 * inverseFilter runs a Deconvolver on a unit impulse and unwraps the wrapped lags.
 */
#include "acoustic/sweep.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kx::acoustic {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTopFraction = 0.95;     // f2 at most this fraction of half the rate
constexpr double kLowTaperOctaves = 0.5;  // fade-in and deconvolution taper above f1
constexpr double kHighTaperOctaves = 0.125;

// At 48000 Hz: 0.95 × 24000 = 22800 Hz, the figure the settings message quotes.
double highestSweepHz(double rate) { return kTopFraction * rate / 2.0; }

// 0 below lo, 1 above hi, raised cosine in log frequency between.
double logRamp(double f, double lo, double hi)
{
    if (f <= lo)
        return 0.0;
    if (f >= hi)
        return 1.0;
    // x runs 0 .. 1 in log frequency; lo = 10, hi = 40, f = 20 gives x = 0.5 and a ramp of 0.5.
    const double x = std::log(f / lo) / std::log(hi / lo);
    return 0.5 - 0.5 * std::cos(kPi * x);
}
} // namespace

QString sweepSettingsProblem(const SweepSettings &s)
{
    // Exact comparison with the three listed rates, so 44100.5 is refused.
    const bool rateOk = std::any_of(std::begin(kSweepRates), std::end(kSweepRates),
                                    [&](double r) { return s.rate == r; });
    if (!rateOk)
        return QStringLiteral("--rate %1: not 44100, 48000 or 96000 Hz").arg(s.rate);
    // isfinite comes first because NaN fails every comparison and would otherwise pass the range
    // test.
    if (!std::isfinite(s.seconds) || s.seconds < kMinSweepSeconds || s.seconds > kMaxSweepSeconds)
        return QStringLiteral("--seconds %1: not within 1 .. 10").arg(s.seconds);
    if (!std::isfinite(s.levelDbfs) || s.levelDbfs < kMinSweepLevelDbfs || s.levelDbfs > kMaxSweepLevelDbfs)
        return QStringLiteral("--level %1 dBFS: not within -60 .. 0").arg(s.levelDbfs);
    const double top = highestSweepHz(s.rate);
    if (!std::isfinite(s.fromHz) || s.fromHz < kMinFromHz)
        return QStringLiteral("--from %1 Hz: below %2 Hz").arg(s.fromHz).arg(kMinFromHz);
    if (!std::isfinite(s.toHz) || s.toHz > top)
        return QStringLiteral("--to %1 Hz: above %2 Hz, the highest at %3 Hz").arg(s.toHz).arg(top).arg(s.rate);
    // From 20 Hz, a top below 40 Hz is refused.
    if (s.toHz < 2.0 * s.fromHz)
        return QStringLiteral("--from %1 Hz --to %2 Hz: less than an octave").arg(s.fromHz).arg(s.toHz);
    return {};
}

double Sweep::harmonicLead(int n) const
{
    // Defaults at 48 kHz give f1 = 10, f2 = 22800 and L = 3 / ln 2280 ≈ 0.388 s, so harmonic 2
    // lands about 0.269 s ahead.
    return L * std::log(double(n));
}

std::complex<double> Sweep::highPass(double f) const
{
    // Butterworth poles p_k = e^(j pi (2k + 7) / 16), k = 1 .. 8, in conjugate
    // pairs: (s - p)(s - conj p) = s^2 - 2 Re(p) s + 1 with s = f1 / (j f).
    constexpr int pairs = 4;
    // Built once, on the first call; each entry is -2 Re(p) negated, the middle coefficient of one
    // pole pair.
    static const std::array<double, pairs> twoRe = [] {
        std::array<double, pairs> r;
        for (int k = 1; k <= pairs; ++k)
            r[size_t(k - 1)] = 2.0 * std::cos(kPi * (2.0 * k + 7.0) / 16.0);
        return r;
    }();
    // Zero, negative and NaN frequencies all give 0, so the DC bin is never divided by.
    if (!(f > 0))
        return 0.0;
    // s = f1 / (j f) = -j f1 / f, so s² + 1 = 1 - w² and the middle term contributes -a w to the
    // imaginary part.
    const double w = -f1 / f; // s = j w
    const double re = 1.0 - w * w;
    std::complex<double> den = 1.0;
    for (double a : twoRe)
        den *= std::complex<double>(re, -a * w);
    // 1 / den, written as conj(den) / |den|².
    return std::conj(den) / std::norm(den);
}

double Sweep::validLowHz() const
{
    // f1 = 10 Hz gives 14.14 Hz.
    return f1 * std::pow(2.0, kLowTaperOctaves);
}

double Sweep::validHighHz() const
{
    // f2 = 22800 Hz gives about 20900 Hz.
    return f2 * std::pow(2.0, -kHighTaperOctaves);
}

Sweep makeSweep(const SweepSettings &s)
{
    Sweep w;
    w.settings = s;
    w.f1 = s.fromHz / 2.0;
    w.f2 = std::min(2.0 * s.toHz, highestSweepHz(s.rate));
    const double T = s.seconds;
    // Seconds per neper, so the instantaneous frequency reaches f2 exactly at t = T.
    w.L = T / std::log(w.f2 / w.f1);
    w.amplitude = std::pow(10.0, s.levelDbfs / 20.0);
    // Three seconds at 48 kHz is 144000 samples.
    const size_t n = size_t(std::lround(T * s.rate));
    w.samples.resize(n);
    // Fades: in over the first half octave, out over the last eighth.
    const double fadeIn = w.L * std::log(std::pow(2.0, kLowTaperOctaves));
    const double fadeOut = w.L * std::log(std::pow(2.0, kHighTaperOctaves));
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / s.rate;
        // This is the integral of 2π f1 e^(t/L), so the phase starts at 0 when t = 0.
        const double phase = 2.0 * kPi * w.f1 * w.L * (std::exp(t / w.L) - 1.0);
        double g = 1.0;
        if (t < fadeIn)
            g = 0.5 - 0.5 * std::cos(kPi * t / fadeIn);
        const double toEnd = T - t;
        if (toEnd < fadeOut)
            g *= 0.5 - 0.5 * std::cos(kPi * std::max(0.0, toEnd) / fadeOut);
        w.samples[i] = w.amplitude * g * std::sin(phase);
    }
    return w;
}

// n_ is at least the segment plus the sweep long, so their linear convolution fits in one
// transform.
Deconvolver::Deconvolver(const Sweep &sweep, size_t segmentLength)
    : n_(fastSize(segmentLength + sweep.samples.size()))
{
    inverse_ = realForward(sweep.samples.data(), sweep.samples.size(), n_);
    double peak = 0.0;
    for (const auto &x : inverse_)
        peak = std::max(peak, std::norm(x));
    // A floor 100 dB under the strongest bin's power, so bins where the sweep has no energy divide
    // by a finite amount.
    const double eps = 1e-10 * peak;
    const double lo = sweep.f1;
    const double hiFull = sweep.validHighHz(), hi = sweep.f2;
    for (size_t k = 0; k < inverse_.size(); ++k) {
        // Frequency of bin k: k × rate / n_.
        const double f = double(k) * sweep.rate() / double(n_);
        // Below f1/2 the high-pass is already -48 dB; nothing is kept under f1/4.
        const double taper = logRamp(f, lo / 4.0, lo / 2.0) * (1.0 - logRamp(f, hiFull, hi));
        const std::complex<double> x = inverse_[k];
        // Zero-taper bins are set to exactly 0. Elsewhere conj(x) / (|x|² + eps) is close to 1/x
        // wherever |x|² ≫ eps.
        inverse_[k] = taper == 0.0 ? 0.0 : std::conj(x) * taper * sweep.highPass(f) / (std::norm(x) + eps);
    }
}

Spectrum Deconvolver::responseSpectrum(const float *segment, size_t count) const
{
    // The segment is zero-padded or cut to n_, matching the bin count of inverse_.
    Spectrum y = realForward(segment, count, n_);
    for (size_t k = 0; k < y.size(); ++k)
        y[k] *= inverse_[k];
    return y;
}

std::vector<double> Deconvolver::impulse(const float *segment, size_t count) const
{
    return realInverse(responseSpectrum(segment, count), n_);
}

std::vector<double> inverseFilter(const Sweep &sweep)
{
    const size_t n = sweep.samples.size();
    const std::vector<float> unit(1, 1.0f);
    // The impulse response of a unit impulse is the inverse filter itself
    // (negative lags wrapped): unwrap it around sample n.
    Deconvolver d(sweep, n);
    const std::vector<double> h = d.impulse(unit.data(), 1);
    // Index n of out is lag 0, and indices below n are the negative lags.
    std::vector<double> out(2 * n, 0.0);
    const size_t m = h.size();
    for (size_t i = 0; i < 2 * n; ++i) {
        const long lag = long(i) - long(n);
        // The double modulo maps negative lags into 0 .. m-1; i = 0, lag -n reads h[m - n].
        out[i] = h[size_t((lag % long(m) + long(m)) % long(m))];
    }
    return out;
}

} // namespace kx::acoustic
