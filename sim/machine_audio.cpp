/*
 * Turns a parameter image into per-output audio processing. Each output's drawn magnitude curve
 * becomes a minimum-phase FIR, designed when first asked for and cached in the mutable fir_ so
 * that const callers share it. gain() and delaySeconds() read the levels, matrix and delay
 * straight from the image. process() mixes the input rows per output in the frequency domain,
 * multiplies them by that output's filter and a delay phase ramp, and returns one time signal per
 * output.
 */
#include "sim/machine_audio.h"

#include "acoustic/spectrum.h"
#include "graph/response_math.h"
#include "model/field_table.h"

#include <algorithm>
#include <cmath>

namespace kx::sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kFirSeconds = 1.3;       // long enough for a 48 dB/oct corner at 20 Hz to ring out
constexpr double kDbFloor = -240.0;
constexpr size_t kDesignOversampling = 4;
constexpr double kHighestDrawnHz = 23000; // the machine runs at 48 kHz: held above
constexpr double kMsPerCm = 0.0294176;
constexpr int kMaxDelayCm = 668;

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
} // namespace

// Mirrors the natural-log magnitude, floored at -240 dB, into a full length-n spectrum and takes
// its real cepstrum. It then folds it by doubling bins 1..n/2-1 and zeroing the negative times,
// exponentiates the forward transform, and inverts the result to get the causal minimum-phase
// response. db needs n/2+1 entries.
std::vector<double> minimumPhaseFir(const std::vector<double> &db, size_t n)
{
    using C = std::complex<double>;
    std::vector<C> logMag(n);
    for (size_t k = 0; k <= n / 2; ++k) {
        // Converts dB to the natural log of the amplitude: 20 dB gives ln 10, about 2.303.
        const double v = std::max(db[k], kDbFloor) * std::log(10.0) / 20.0;
        logMag[k] = v;
        if (k > 0 && k < n / 2)
            logMag[n - k] = v;
    }
    std::vector<C> cep = acoustic::complexInverse(logMag);
    for (size_t i = 1; i < n / 2; ++i) {
        cep[i] *= 2.0;
        cep[n - i] = 0.0;
    }
    std::vector<C> spec = acoustic::complexForward(cep);
    for (C &s : spec)
        s = std::exp(s);
    const std::vector<C> h = acoustic::complexInverse(spec);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = h[i].real();
    return out;
}

MachineAudio::MachineAudio(const ParamImage &image, double rate) : image_(image), rate_(rate)
{
    // The smallest power of two at least 1.3 s long: 48000 Hz needs 62400, which gives 65536.
    firLength_ = 2;
    while (double(firLength_) < kFirSeconds * rate)
        firLength_ *= 2;
    fir_.resize(kChannels);
}

const std::vector<double> &MachineAudio::filter(int c) const
{
    std::vector<double> &fir = fir_[size_t(c)];
    if (!fir.empty())
        return fir;
    // Designed on a grid four times as fine as the filter is long, so the
    // cepstrum's time aliasing stays far below the stopbands, then cut to
    // length with a short fade (the minimum-phase response has died by then).
    const size_t n = kDesignOversampling * firLength_;
    std::vector<double> freq(n / 2 + 1), db(n / 2 + 1);
    // Bin 0 is evaluated at a quarter bin instead of 0 Hz, and every bin above 23 kHz holds the 23
    // kHz value.
    for (size_t k = 0; k <= n / 2; ++k)
        freq[k] = std::min(std::max(double(k), 0.25) * rate_ / double(n), kHighestDrawnHz);
    channelResponseDb(image_, c, freq.data(), db.data(), freq.size());
    fir = minimumPhaseFir(db, n);
    fir.resize(firLength_);
    // A raised-cosine fade over the last sixteenth, 4096 taps of 65536, reaching 0 at the final
    // tap.
    const size_t fade = firLength_ / 16;
    for (size_t i = 0; i < fade; ++i)
        fir[firLength_ - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(fade));
    return fir;
}

double MachineAudio::gain(int input, int c) const
{
    // Source is clamped to the last source.
    const int s = std::min<int>(image_.Source(), kSources - 1);
    const uint8_t point = image_.Mix_Matrix(s, input, c);
    if (point > 100 || image_.CH_Mute(c) != 0)
        return 0.0;
    // Levels are in tenths of a dB offset by 60, so 480 gives -12 dB. The input level is clamped
    // at 630 (+3 dB), the channel and master levels at 600 (0 dB).
    const double inDb = std::min<int>(image_.u16(off::Input_Gain + 2 * s), 630) / 10.0 - 60.0;
    const double chDb = std::min<int>(image_.CH_Volume(c), 600) / 10.0 - 60.0;
    const double masterDb = std::min<int>(image_.Master_Volume(), 600) / 10.0 - 60.0;
    // Matrix points are linear percent, so 50 gives 0.5.
    double g = point / 100.0 * dbToGain(inDb + chDb + masterDb);
    if (image_.Input_Phase(s, input) != 0)
        g = -g;
    if (image_.CH_Phase(c) != 0)
        g = -g;
    return g;
}

double MachineAudio::delaySeconds(int c) const
{
    // Stored delays above kMaxDelayCm count as 0.
    const int cm = image_.CH_Delay(c) > kMaxDelayCm ? 0 : image_.CH_Delay(c);
    return cm * kMsPerCm / 1000.0;
}

std::vector<std::vector<float>> MachineAudio::process(const std::vector<std::vector<float>> &inputs,
                                                      size_t tailSamples) const
{
    const size_t len = inputs.empty() ? 0 : inputs.front().size();
    const size_t outLen = len + tailSamples;
    const size_t firLen = firLength_;
    // The transform is long enough for the output, the FIR and the longest delay together, so the
    // circular convolution does not wrap into the kept samples.
    const size_t maxDelay = size_t(std::ceil(kMaxDelayCm * kMsPerCm / 1000.0 * rate_)) + 64;
    const size_t n = acoustic::fastSize(outLen + firLen + maxDelay);
    std::vector<acoustic::Spectrum> in;
    for (const auto &row : inputs)
        in.push_back(acoustic::realForward(row.data(), row.size(), n));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(outLen, 0.0f));
    for (int c = 0; c < kChannels; ++c) {
        acoustic::Spectrum sum(n / 2 + 1, 0.0);
        bool any = false;
        for (size_t i = 0; i < in.size() && i < size_t(kMatrixInputs); ++i) {
            const double g = gain(int(i), c);
            // Rows with zero gain are skipped; an output with no rows stays silent and never
            // designs its filter.
            if (g == 0.0)
                continue;
            any = true;
            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += g * in[i][k];
        }
        if (!any)
            continue;
        const acoustic::Spectrum h = acoustic::realForward(filter(c).data(), firLen, n);
        const double d = delaySeconds(c) * rate_;
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] *= h[k] * std::polar(1.0, -2.0 * kPi * double(k) * d / double(n));
        const std::vector<double> y = acoustic::realInverse(sum, n);
        for (size_t i = 0; i < outLen; ++i)
            out[size_t(c)][i] = float(y[i]);
    }
    return out;
}

} // namespace kx::sim
