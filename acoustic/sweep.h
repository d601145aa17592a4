// The exponential sine sweep, its inverse filter and the deconvolution of a
// recording into impulse responses. Plain functions, no widgets.
//
// The sweep runs from f1 to f2 with instantaneous frequency f1 e^(t/L),
// L = T / ln(f2/f1); by default f1 is half the lowest frequency to measure
// and f2 twice the highest (held below 0.95 of half the rate), so the band
// asked for lies inside the fades. A harmonic n of a nonlinearity is the
// sweep itself advanced by L ln n: after deconvolution it lands L ln n ahead
// of the linear response and is windowed off there.
#pragma once

#include "acoustic/spectrum.h"

#include <QString>
#include <complex>
#include <vector>

namespace kx::acoustic {

constexpr double kSweepRates[] = {44100.0, 48000.0, 96000.0};
constexpr double kMinSweepSeconds = 1.0, kMaxSweepSeconds = 10.0;
constexpr double kMinSweepLevelDbfs = -60.0, kMaxSweepLevelDbfs = 0.0;
constexpr double kMinFromHz = 10.0;

struct SweepSettings {
    double fromHz = 20.0;    // lowest frequency to measure
    double toHz = 20000.0;   // highest; below 0.95 of half the rate
    double seconds = 3.0;    // 1 .. 10
    double rate = 48000.0;   // 44100, 48000 or 96000
    double levelDbfs = -6.0; // peak level, -60 .. 0
};

// Empty when the settings can be swept, else what is wrong ("--to 30000 Hz:
// above 22800 Hz, the highest at 48000 Hz").
QString sweepSettingsProblem(const SweepSettings &s);

struct Sweep {
    SweepSettings settings;
    double f1 = 0, f2 = 0;   // the swept band
    double L = 0;            // seconds per neper of frequency
    double amplitude = 0;    // peak, full scale 1
    std::vector<double> samples;
    double rate() const { return settings.rate; }
    // Where harmonic n (2..) lands ahead of the linear response, seconds.
    double harmonicLead(int n) const;
    // The deconvolution's own high-pass at f1 (8th-order Butterworth, minimum
    // phase so the response has no ringing ahead of the direct sound): -0.02
    // dB at validLowHz, nothing measurable above the lowest frequency asked for.
    // Responses divide it out.
    std::complex<double> highPass(double f) const;
    // The band the deconvolution leaves untouched (outside it, tapered off).
    double validLowHz() const;
    double validHighHz() const;
};

// The sweep of valid settings (check sweepSettingsProblem first).
Sweep makeSweep(const SweepSettings &s);

// The sweep's inverse filter, 2 x its length: the sweep convolved with it is
// the band-limited unit impulse at sample samples.size().
std::vector<double> inverseFilter(const Sweep &sweep);

// Deconvolves segments of one length by the sweep: the regularised inverse
// of the sweep's spectrum times the high-pass at f1 and, at the top, a
// raised-cosine taper from validHigh to 0 at f2. Keeps the spectra of one size.
class Deconvolver
{
public:
    Deconvolver(const Sweep &sweep, size_t segmentLength);
    size_t size() const { return n_; }
    // The spectrum of the impulse response of `segment` (response to the
    // sweep starting at its first sample): n/2 + 1 bins.
    Spectrum responseSpectrum(const float *segment, size_t count) const;
    // Its impulse response: index i is lag i samples; negative lags wrap
    // to the end.
    std::vector<double> impulse(const float *segment, size_t count) const;
    // The regularised inverse itself (times the high-pass and the taper): what
    // the deconvolution multiplies a recording's spectrum by, n/2 + 1 bins.
    const Spectrum &inverseSpectrum() const { return inverse_; }

private:
    size_t n_;
    Spectrum inverse_;
};

} // namespace kx::acoustic
