#include "acoustic/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numeric>

namespace kx::acoustic {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kArrivalThreshold = 0.35; // of the envelope's largest value
constexpr int kSincHalfWidth = 32;
constexpr int kRefineSteps = 32;           // per sample, before the parabola
constexpr double kPassbandDropDb = 15.0;
constexpr double kSnrCapDb = 150.0;
constexpr double kTailSeconds = 0.6;       // response kept after each sweep's start + length

double dbOfPower(double p)
{
    return p > 1e-30 ? 10.0 * std::log10(p) : -300.0;
}

double ramp(double f, double lo, double hi) // raised cosine in log f, 0 below lo
{
    if (f <= lo)
        return 0.0;
    if (f >= hi)
        return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * std::log(f / lo) / std::log(hi / lo));
}

double rmsOf(const float *x, long from, long to)
{
    if (to <= from)
        return 0.0;
    double s = 0.0;
    for (long i = from; i < to; ++i)
        s += double(x[i]) * double(x[i]);
    return std::sqrt(s / double(to - from));
}

double rmsOf(const std::vector<double> &x, long from, long to)
{
    from = std::max(from, 0L);
    to = std::min(to, long(x.size()));
    if (to <= from)
        return 0.0;
    double s = 0.0;
    for (long i = from; i < to; ++i)
        s += x[size_t(i)] * x[size_t(i)];
    return std::sqrt(s / double(to - from));
}

// The analytic signal of x[from, to).
std::vector<std::complex<double>> analytic(const std::vector<double> &x, long from, long to)
{
    const size_t len = size_t(to - from);
    const size_t n = fastSize(len);
    const Spectrum s = realForward(x.data() + from, len, n);
    std::vector<std::complex<double>> z(n, 0.0);
    z[0] = s[0];
    for (size_t k = 1; k < n / 2; ++k)
        z[k] = 2.0 * s[k];
    z[n / 2] = s[n / 2];
    z = complexInverse(z);
    z.resize(len);
    return z;
}

// |z| at fractional index t by windowed-sinc interpolation (Blackman window).
double envelopeAt(const std::vector<std::complex<double>> &z, double t)
{
    const long c = long(std::floor(t));
    std::complex<double> sum = 0.0;
    for (long m = c - kSincHalfWidth + 1; m <= c + kSincHalfWidth; ++m) {
        if (m < 0 || m >= long(z.size()))
            continue;
        const double d = t - double(m);
        const double sinc = std::abs(d) < 1e-12 ? 1.0 : std::sin(kPi * d) / (kPi * d);
        const double u = (d + kSincHalfWidth) / (2.0 * kSincHalfWidth);
        const double w = 0.42 - 0.5 * std::cos(2 * kPi * u) + 0.08 * std::cos(4 * kPi * u);
        sum += z[size_t(m)] * sinc * w;
    }
    return std::abs(sum);
}

std::vector<double> responseGrid(const Sweep &sweep, int perOctave)
{
    const double lo = std::max(sweep.settings.fromHz, sweep.validLowHz());
    const double hi = std::min(sweep.settings.toHz, sweep.validHighHz());
    return measure::logGrid(lo, hi, perOctave);
}

// Power of |H|^2 averaged over bins in [lo, hi) Hz of an n-point transform.
double bandPower(const Spectrum &s, size_t n, double rate, double lo, double hi)
{
    const long k0 = std::max(1L, long(std::ceil(lo * double(n) / rate)));
    const long k1 = std::min(long(s.size()) - 1, long(std::floor(hi * double(n) / rate)));
    if (k1 < k0) {
        const long k = std::clamp(long(std::lround(0.5 * (lo + hi) * double(n) / rate)), 0L, long(s.size()) - 1);
        return std::norm(s[size_t(k)]);
    }
    double p = 0.0;
    for (long k = k0; k <= k1; ++k)
        p += std::norm(s[size_t(k)]);
    return p / double(k1 - k0 + 1);
}

// Samples [start, start+len) of ir, faded in over `fadeIn` samples and out
// over the last quarter, transformed at n points.
Spectrum windowedSpectrum(const std::vector<double> &ir, long start, long len, long fadeIn, size_t n)
{
    std::vector<double> seg(size_t(std::max(len, 0L)), 0.0);
    const long fadeOut = std::max(1L, len / 4);
    for (long j = 0; j < len; ++j) {
        const long i = start + j;
        if (i < 0 || i >= long(ir.size()))
            continue;
        double w = 1.0;
        if (j < fadeIn)
            w = 0.5 - 0.5 * std::cos(kPi * double(j) / double(fadeIn));
        if (len - 1 - j < fadeOut)
            w *= 0.5 - 0.5 * std::cos(kPi * double(len - 1 - j) / double(fadeOut));
        seg[size_t(j)] = ir[size_t(i)] * w;
    }
    return realForward(seg.data(), seg.size(), n);
}

// Energy (sum of squares) of windowedSpectrum's window of `len` samples.
double windowEnergy(long len, long fadeIn)
{
    const long fadeOut = std::max(1L, len / 4);
    double e = 0.0;
    for (long j = 0; j < len; ++j) {
        double w = 1.0;
        if (j < fadeIn)
            w = 0.5 - 0.5 * std::cos(kPi * double(j) / double(fadeIn));
        if (len - 1 - j < fadeOut)
            w *= 0.5 - 0.5 * std::cos(kPi * double(len - 1 - j) / double(fadeOut));
        e += w * w;
    }
    return e;
}

// The power spectrum of the noise in x[from, to) per bin and per sample
// (white noise of variance s^2 gives s^2 in every bin): Welch's average of
// Hann-windowed pieces of up to 4096 samples overlapping by half. Empty when
// there are fewer than 64 samples.
struct NoiseSpectrum {
    std::vector<double> power; // bins 0 .. piece/2
    double binHz = 0.0;
    // At f Hz, linear between bins.
    double at(double f) const
    {
        if (power.empty())
            return 0.0;
        const double x = std::clamp(f / binHz, 0.0, double(power.size() - 1));
        const size_t k = std::min(size_t(x), power.size() - 2);
        const double a = x - double(k);
        return power[k] * (1.0 - a) + power[k + 1] * a;
    }
};
NoiseSpectrum noiseSpectrum(const float *x, long from, long to, double rate)
{
    NoiseSpectrum out;
    long piece = 4096;
    while (piece > 64 && piece > to - from)
        piece /= 2;
    if (to - from < piece || piece < 64)
        return out;
    std::vector<double> w(static_cast<size_t>(piece)), seg(static_cast<size_t>(piece));
    double energy = 0.0;
    for (long i = 0; i < piece; ++i) {
        w[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(piece));
        energy += w[size_t(i)] * w[size_t(i)];
    }
    out.power.assign(size_t(piece / 2 + 1), 0.0);
    int count = 0;
    for (long start = from; start + piece <= to; start += piece / 2, ++count) {
        for (long i = 0; i < piece; ++i)
            seg[size_t(i)] = double(x[start + i]) * w[size_t(i)];
        const Spectrum s = realForward(seg.data(), seg.size(), size_t(piece));
        for (size_t k = 0; k < out.power.size(); ++k)
            out.power[k] += std::norm(s[k]);
    }
    for (double &p : out.power)
        p /= double(count) * energy;
    out.binHz = rate / double(piece);
    return out;
}

// The deconvolver of the last sweep and segment length analysed on this
// thread: its spectrum is the sweep's transform and a per-bin division, as
// costly as a channel's own deconvolution, and every run of a session (each
// microphone position, each repeat) uses the same sweep. Kept by the sweep's
// exact samples, so a different sweep of the same settings is not mistaken,
// and only while its spectrum is small (a 3 s sweep at 48 kHz: 2.8 MB): a
// long sweep's is made again for each run rather than held for good.
constexpr size_t kKeptInverseBytes = size_t(8) << 20;

std::shared_ptr<const Deconvolver> deconvolverFor(const Sweep &sweep, size_t segmentLength)
{
    struct Kept {
        std::vector<double> samples;
        double rate = 0, f1 = 0, f2 = 0;
        size_t segmentLength = 0;
        std::shared_ptr<const Deconvolver> dec;
    };
    thread_local Kept kept;
    if (kept.dec && kept.segmentLength == segmentLength && kept.rate == sweep.rate() && kept.f1 == sweep.f1
        && kept.f2 == sweep.f2 && kept.samples == sweep.samples)
        return kept.dec;
    kept = Kept(); // the old spectrum goes before the new one is made
    auto dec = std::make_shared<const Deconvolver>(sweep, segmentLength);
    if (dec->inverseSpectrum().size() * sizeof(std::complex<double>) <= kKeptInverseBytes) {
        kept.samples = sweep.samples;
        kept.rate = sweep.rate();
        kept.f1 = sweep.f1;
        kept.f2 = sweep.f2;
        kept.segmentLength = segmentLength;
        kept.dec = dec;
    }
    return dec;
}

} // namespace

double RunLayout::spacingFor(const Sweep &sweep) const
{
    return spacing > 0.0 ? spacing : sweep.settings.seconds + kDefaultGapSeconds;
}

QString runLayoutProblem(const Sweep &sweep, const RunLayout &layout)
{
    if (layout.channels < 1 || layout.channels > kMaxRunChannels)
        return QStringLiteral("--channels %1: not within 1 .. %2").arg(layout.channels).arg(kMaxRunChannels);
    const double sp = layout.spacingFor(sweep);
    if (!std::isfinite(sp) || sp < sweep.settings.seconds + kMinGapSeconds || sp > 60.0)
        return QStringLiteral("--spacing %1 s: must leave %2 s after the %3 s sweep (and at most 60 s)")
            .arg(sp).arg(kMinGapSeconds).arg(sweep.settings.seconds);
    return {};
}

QString recordingProblem(const float *x, size_t n, double rate, const Sweep &sweep, const RunLayout &layout)
{
    if (rate != sweep.rate())
        return QStringLiteral("recorded at %1 Hz, the sweep is at %2 Hz").arg(rate).arg(sweep.rate());
    const double sp = layout.spacingFor(sweep);
    const double need = (layout.channels - 1) * sp + sweep.settings.seconds + kMinGapSeconds;
    if (double(n) < need * rate)
        return QStringLiteral("%1 s long, too short for %2 channels %3 s apart (%4 s needed)")
            .arg(double(n) / rate, 0, 'f', 2).arg(layout.channels).arg(sp).arg(need, 0, 'f', 2);
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return QStringLiteral("sample %1 is not a number").arg(i);
    const InputCheck c = checkInput(x, n, false);
    if (!c.ok())
        return c.problems.join(QStringLiteral("; "));
    return {};
}

InputCheck checkInput(const float *x, size_t n, bool quiet)
{
    InputCheck c;
    double peak = 0.0, sum = 0.0;
    long firstClip = -1;
    for (size_t i = 0; i < n; ++i) {
        const double a = std::abs(double(x[i]));
        if (!std::isfinite(a))
            continue;
        peak = std::max(peak, a);
        sum += a * a;
        if (a >= kClipLevel) {
            ++c.clippedSamples;
            if (firstClip < 0)
                firstClip = long(i);
        }
    }
    c.peakDbfs = peak > 0 ? 20.0 * std::log10(peak) : -300.0;
    c.rmsDbfs = n > 0 && sum > 0 ? 10.0 * std::log10(sum / double(n)) : -300.0;
    if (n == 0 || c.peakDbfs < kSilentPeakDbfs) {
        c.problems << QStringLiteral("the input is silent (peak %1 dBFS): check that the microphone is plugged "
                                     "in, powered and chosen as the input")
                          .arg(std::max(c.peakDbfs, -300.0), 0, 'f', 1);
        return c;
    }
    if (c.clippedSamples > 0)
        c.problems << QStringLiteral("the input clips (%1 samples at full scale, the first at sample %2): lower "
                                     "the input gain or the playback level")
                          .arg(c.clippedSamples).arg(firstClip);
    if (quiet && c.rmsDbfs > kNoisyFloorDbfs)
        c.problems << QStringLiteral("the noise floor is high (%1 dBFS with nothing playing): quieten the car "
                                     "(engine, fans) or lower the input gain")
                          .arg(c.rmsDbfs, 0, 'f', 1);
    return c;
}

Response responseOf(const std::vector<double> &ir, long start, long len, long fadeIn, long fadeOut, double rate,
                    const std::vector<double> &grid, double delaySamples)
{
    Response r;
    r.freq = grid;
    r.db.assign(grid.size(), -300.0);
    r.phaseDeg.assign(grid.size(), 0.0);
    if (len <= 0 || grid.empty())
        return r;
    std::vector<double> seg(size_t(len), 0.0);
    for (long j = 0; j < len; ++j) {
        const long i = start + j;
        if (i < 0 || i >= long(ir.size()))
            continue;
        double w = 1.0;
        if (j < fadeIn)
            w = 0.5 - 0.5 * std::cos(kPi * double(j) / double(fadeIn));
        const long fromEnd = len - 1 - j;
        if (fromEnd < fadeOut)
            w *= 0.5 - 0.5 * std::cos(kPi * double(fromEnd) / double(fadeOut));
        seg[size_t(j)] = ir[size_t(i)] * w;
    }
    const size_t n = fastSize(std::max<size_t>(2 * size_t(len), size_t(rate)));
    const Spectrum s = realForward(seg.data(), seg.size(), n);
    const double shift = delaySamples - double(start);
    auto bin = [&](long k) {
        return s[size_t(k)] * std::polar(1.0, 2.0 * kPi * double(k) * shift / double(n));
    };
    const double binHz = rate / double(n);
    for (size_t g = 0; g < grid.size(); ++g) {
        const double f = grid[g];
        const double lo = g > 0 ? std::sqrt(grid[g - 1] * f) : f * f / std::sqrt(f * grid[std::min(g + 1, grid.size() - 1)]);
        const double hi = g + 1 < grid.size() ? std::sqrt(grid[g + 1] * f) : f * f / std::sqrt(f * grid[g > 0 ? g - 1 : 0]);
        const long k0 = long(std::ceil(std::min(lo, hi) / binHz));
        const long k1 = std::min(long(s.size()) - 1, long(std::floor(std::max(lo, hi) / binHz)));
        double power = 0.0;
        std::complex<double> sum = 0.0;
        if (k1 >= k0 && k1 - k0 >= 1) {
            for (long k = k0; k <= k1; ++k) {
                const std::complex<double> h = bin(k);
                power += std::norm(h);
                sum += h;
            }
            power /= double(k1 - k0 + 1);
        } else {
            // Fewer than two bins in the share: interpolate between the neighbours.
            const double x = f / binHz;
            const long k = std::min(long(std::floor(x)), long(s.size()) - 2);
            const double a = x - double(k);
            sum = bin(k) * (1.0 - a) + bin(k + 1) * a;
            power = std::norm(sum);
        }
        r.db[g] = dbOfPower(power);
        r.phaseDeg[g] = std::arg(sum) * 180.0 / kPi;
    }
    return r;
}

Arrival findArrival(const std::vector<double> &ir, long from, long to)
{
    Arrival a;
    const long margin = 4 * kSincHalfWidth;
    const long r0 = std::max(0L, from - margin), r1 = std::min(long(ir.size()), to + margin);
    from = std::max(from, r0);
    to = std::min(to, r1);
    if (to - from < 3)
        return a;
    const std::vector<std::complex<double>> z = analytic(ir, r0, r1);
    std::vector<double> env(z.size());
    for (size_t i = 0; i < z.size(); ++i)
        env[i] = std::abs(z[i]);
    const long lo = from - r0, hi = to - r0;
    const double top = *std::max_element(env.begin() + lo, env.begin() + hi);
    if (!(top > 0.0))
        return a;
    long p = lo;
    while (p < hi && env[size_t(p)] < kArrivalThreshold * top)
        ++p;
    while (p + 1 < long(env.size()) && env[size_t(p + 1)] > env[size_t(p)])
        ++p;
    // Refine: the interpolated envelope's maximum within a sample of p.
    double best = double(p), bestVal = envelopeAt(z, best);
    const double step = 1.0 / kRefineSteps;
    for (int s = -kRefineSteps; s <= kRefineSteps; ++s) {
        const double t = double(p) + s * step;
        const double v = envelopeAt(z, t);
        if (v > bestVal) {
            bestVal = v;
            best = t;
        }
    }
    const double vm = envelopeAt(z, best - step), vp = envelopeAt(z, best + step);
    const double den = vm - 2.0 * bestVal + vp;
    if (den < 0.0)
        best += step * std::clamp(0.5 * (vm - vp) / den, -1.0, 1.0);
    a.sample = double(r0) + best;
    a.peak = std::max(bestVal, envelopeAt(z, best));
    // Width at half height, on the sampled envelope with linear interpolation.
    const double half = 0.5 * env[size_t(p)];
    long l = p, r = p;
    while (l > 0 && env[size_t(l)] > half)
        --l;
    while (r + 1 < long(env.size()) && env[size_t(r)] > half)
        ++r;
    const double left = env[size_t(l)] >= half ? double(l)
                        : double(l) + (half - env[size_t(l)]) / (env[size_t(l + 1)] - env[size_t(l)]);
    const double right = env[size_t(r)] >= half ? double(r)
                         : double(r) - (half - env[size_t(r)]) / (env[size_t(r - 1)] - env[size_t(r)]);
    a.widthSamples = std::max(1.0, right - left);
    // Polarity: the first extreme of the response, from where the envelope
    // rises past a tenth of its top, that reaches 0.3 of the top.
    long q = lo;
    while (q < p && env[size_t(q)] < 0.1 * top)
        ++q;
    double ext = 0.0;
    for (long i = std::max(q, 1L); i + 1 < long(env.size()) && i <= r; ++i) {
        const double v = ir[size_t(r0 + i)], before = ir[size_t(r0 + i - 1)], after = ir[size_t(r0 + i + 1)];
        const bool extreme = (v >= before && v >= after) || (v <= before && v <= after);
        if (extreme && std::abs(v) >= 0.3 * top) {
            ext = v;
            break;
        }
    }
    a.sign = ext > 0 ? 1 : ext < 0 ? -1 : 0;
    return a;
}

RunResult analyseRun(const float *x, size_t n, const Sweep &sweep, const RunLayout &layout,
                     const AnalysisOptions &options)
{
    RunResult run;
    const double fs = sweep.rate();
    run.rate = fs;
    const double sp = layout.spacingFor(sweep);
    const double T = sweep.settings.seconds;
    const long ns = long(sweep.samples.size());
    const long pre = long(std::lround((sweep.harmonicLead(6) + 0.02) * fs));
    const long tail = long(std::lround(std::min(sp - T, kTailSeconds) * fs));
    const long segLen = pre + ns + tail;
    const std::shared_ptr<const Deconvolver> kept = deconvolverFor(sweep, size_t(segLen));
    const Deconvolver &dec = *kept;
    const size_t m = dec.size();
    const std::vector<double> grid = responseGrid(sweep, options.perOctave);
    const std::vector<double> passGrid = responseGrid(sweep, 12);
    const double ms = fs / 1000.0;

    // The noise floor: the quietest end of a gap between sweeps (and after the last).
    double noiseRms = -1.0;
    long quiet0 = 0, quiet1 = 0;
    for (int k = 0; k < layout.channels; ++k) {
        const long g0 = long(std::lround((k * sp + T + 0.4 * (sp - T)) * fs));
        const long g1 = std::min(long(n), long(std::lround((k + 1) * sp * fs)));
        if (g1 - g0 >= long(0.05 * fs)) {
            const double r = rmsOf(x, g0, g1);
            if (noiseRms < 0 || r < noiseRms) {
                noiseRms = r;
                quiet0 = g0;
                quiet1 = g1;
            }
        }
    }
    // Its spectrum, for the noise that the deconvolution leaves in each
    // harmonic's window: the recorded noise's spectrum times the inverse's.
    const NoiseSpectrum noisePower = noiseSpectrum(x, quiet0, quiet1, fs);
    const Spectrum &inverse = dec.inverseSpectrum();

    std::vector<float> seg(static_cast<size_t>(segLen));
    for (int k = 0; k < layout.channels; ++k) {
        ChannelResult ch;
        ch.channel = k + 1;
        const long sweepStart = long(std::lround(k * sp * fs));
        const long s0 = sweepStart - pre;
        for (long i = 0; i < segLen; ++i) {
            const long j = s0 + i;
            seg[size_t(i)] = j >= 0 && j < long(n) ? x[j] : 0.0f;
        }
        Spectrum H = dec.responseSpectrum(seg.data(), seg.size());
        // index = pre + lag; nothing after the tail is read, so only the
        // lags up to it are kept (a sixth of the transform's length).
        std::vector<double> h = realInverse(H, m);
        h.resize(size_t(pre + tail));
        h.shrink_to_fit();
        const long searchFrom = pre - long(0.5 * ms);
        const long searchTo = pre + std::min(tail - long(0.05 * fs), long(0.25 * fs));

        // The passband: from the lowest to the highest frequency within 15 dB
        // of the smoothed response's top (dips between do not split it).
        long coarse = searchFrom;
        for (long i = searchFrom; i < searchTo; ++i)
            if (std::abs(h[size_t(i)]) > std::abs(h[size_t(coarse)]))
                coarse = i;
        const long wideLen = std::min(long(0.1 * fs), pre + tail - coarse + long(2 * ms));
        const Response wide = responseOf(h, coarse - long(2 * ms), wideLen, long(ms), wideLen / 3, fs, passGrid,
                                         double(coarse));
        const measure::Curve smooth = measure::smoothed(wide.curve(), 3);
        double topDb = -1e300;
        for (double v : smooth.db)
            topDb = std::max(topDb, v);
        ch.passLowHz = ch.passHighHz = 0;
        for (size_t i = 0; i < smooth.size(); ++i)
            if (smooth.db[i] >= topDb - kPassbandDropDb) {
                if (ch.passLowHz == 0)
                    ch.passLowHz = smooth.freq[i];
                ch.passHighHz = smooth.freq[i];
            }

        // The response band-limited to the passband (zero phase), in place:
        // the spectrum is not needed after this.
        Spectrum &B = H;
        for (size_t i = 0; i < B.size(); ++i) {
            const double f = double(i) * fs / double(m);
            B[i] *= ramp(f, ch.passLowHz / 2.0, ch.passLowHz) * (1.0 - ramp(f, ch.passHighHz, ch.passHighHz * 2.0));
        }
        const double lead2 = sweep.harmonicLead(2) * fs;
        double noise = 0.0;
        Arrival arr;
        {
            // Neither the spectrum nor the band-limited response is kept past
            // the arrival: a run's memory holds one full-length response.
            const std::vector<double> band = realInverse(B, m);
            Spectrum().swap(H);
            noise = rmsOf(band, pre - long(0.6 * lead2), pre - long(0.1 * lead2));
            arr = findArrival(band, searchFrom, searchTo);
        }
        const double pnrDb = noise > 0 ? 20.0 * std::log10(arr.peak / (std::sqrt(2.0) * noise)) : kSnrCapDb;
        ch.sound = arr.peak > 0 && pnrDb >= kSoundThresholdDb;

        // Signal to noise in the recording: the sweep over the quietest gap.
        const double sig = rmsOf(x, std::min(long(n), sweepStart), std::min(long(n), sweepStart + ns));
        ch.snrDb = noiseRms > 0 && sig > 0 ? std::min(kSnrCapDb, 20.0 * std::log10(sig / noiseRms))
                                           : (sig > 0 ? kSnrCapDb : 0.0);

        ch.impulse.assign(h.begin() + pre, h.begin() + pre + tail);
        if (!ch.sound) {
            run.channels.push_back(std::move(ch));
            continue;
        }
        ch.arrivalMs = (arr.sample - double(pre)) / ms;
        ch.peakWidthMs = arr.widthSamples / ms;
        ch.broadPeak = ch.peakWidthMs > kBroadPeakMs;
        ch.polarity = arr.sign;
        const double sharp = std::min(1.0, kBroadPeakMs / ch.peakWidthMs);
        ch.confidence = std::clamp((pnrDb - kSoundThresholdDb) / 30.0, 0.0, 1.0) * sharp;

        // Responses, the arrival delay taken out.
        const long at = long(std::floor(arr.sample));
        const long dStart = at - long(ms);
        const long dLen = long(ms) + long(options.directMs * ms);
        ch.direct = responseOf(h, dStart, dLen, long(0.8 * ms), long(2 * ms), fs, grid, arr.sample);
        // A broad (low) peak rises long before its top: start well ahead of it.
        const long rStart = std::max(pre - long(0.5 * lead2), at - long(std::max(2 * ms, 2 * arr.widthSamples)));
        const long rLen = std::min(long(2 * ms) + long(options.roomMs * ms), pre + tail - rStart);
        ch.room = responseOf(h, rStart, rLen, long(ms), rLen / 4, fs, grid, arr.sample);
        for (Response *r : {&ch.direct, &ch.room})
            for (size_t i = 0; i < r->freq.size(); ++i) {
                const std::complex<double> hp = sweep.highPass(r->freq[i]);
                r->db[i] -= 20.0 * std::log10(std::abs(hp));
                r->phaseDeg[i] = std::remainder(r->phaseDeg[i] - std::arg(hp) * 180.0 / kPi, 360.0);
            }
        if (!options.calibration.empty())
            for (Response *r : {&ch.direct, &ch.room})
                for (size_t i = 0; i < r->freq.size(); ++i)
                    r->db[i] -= measure::levelAt(options.calibration, r->freq[i]);
        double p = 0.0;
        int count = 0;
        for (size_t i = 0; i < ch.room.freq.size(); ++i)
            if (ch.room.freq[i] >= ch.passLowHz && ch.room.freq[i] <= ch.passHighHz) {
                p += std::pow(10.0, ch.room.db[i] / 10.0);
                ++count;
            }
        ch.levelDb = count > 0 ? dbOfPower(p / count) : -300.0;

        // Harmonic distortion: each harmonic's response, ahead of the linear one.
        const size_t tn = fastSize(size_t(fs / 4));
        const long linLen = long(32 * ms);
        const Spectrum h1 = windowedSpectrum(h, at - long(2 * ms), linLen, long(ms), tn);
        std::vector<Spectrum> hn;
        std::vector<double> hnEnergy, hnAt;
        for (int order = 2; order <= 5; ++order) {
            const double c = arr.sample - sweep.harmonicLead(order) * fs;
            const double before = std::min(2 * ms, 0.3 * sweep.L * std::log((order + 1.0) / order) * fs);
            const double after = std::min(30 * ms, 0.7 * sweep.L * std::log(order / (order - 1.0)) * fs);
            const long len = long(before + after), fadeIn = long(before / 2);
            hn.push_back(windowedSpectrum(h, long(c - before), len, fadeIn, tn));
            hnEnergy.push_back(windowEnergy(len, fadeIn));
            hnAt.push_back(c);
        }
        // The noise's power in a harmonic's band, as bandPower would find it
        // in that harmonic's window if nothing but the noise were recorded:
        // the window's energy times the deconvolved noise's spectrum. The
        // response at index i holds frequency f from the recording L ln(f / f1)
        // later (where the sweep passes f); where that lies before the
        // recording's start, no noise reaches it.
        auto noiseBandPower = [&](int order, double lo, double hi) {
            const double energy = hnEnergy[size_t(order - 2)], c = hnAt[size_t(order - 2)];
            auto noiseAt = [&](long k) {
                const double f = double(k) * fs / double(tn);
                const double lagS = sweep.L * std::log(std::clamp(f, sweep.f1, sweep.f2) / sweep.f1);
                const double recorded = double(s0) + c + lagS * fs;
                if (recorded < 0.0 || recorded >= double(n))
                    return 0.0;
                const size_t bin = std::min(inverse.size() - 1, size_t(std::lround(f * double(m) / fs)));
                return energy * noisePower.at(f) * std::norm(inverse[bin]);
            };
            const long k0 = std::max(1L, long(std::ceil(lo * double(tn) / fs)));
            const long k1 = std::min(long(tn / 2), long(std::floor(hi * double(tn) / fs)));
            if (k1 < k0)
                return noiseAt(std::clamp(long(std::lround(0.5 * (lo + hi) * double(tn) / fs)), 0L, long(tn / 2)));
            double p = 0.0;
            for (long k = k0; k <= k1; ++k)
                p += noiseAt(k);
            return p / double(k1 - k0 + 1);
        };
        const double topHz = sweep.validHighHz();
        const double third = std::pow(2.0, 1.0 / 12.0);
        double pFund = 0.0, pHarm = 0.0, pHarmRaw = 0.0;
        // Over the passband where every harmonic up to the 5th is measured
        // (below a fifth of the top), else where the second is. Each
        // harmonic's band less the noise's power in it (none below zero).
        const double low = std::max(ch.passLowHz, sweep.settings.fromHz);
        const double all = topHz / (5.0 * third);
        const double high = std::min(ch.passHighHz, low < all ? all : topHz / (2.0 * third));
        for (double f : measure::logGrid(low, high, 6)) {
            pFund += bandPower(h1, tn, fs, f / third, f * third);
            for (int order = 2; order <= 5; ++order)
                if (order * f * third <= topHz) {
                    const double lo = order * f / third, hi = order * f * third;
                    const double p = bandPower(hn[size_t(order - 2)], tn, fs, lo, hi);
                    pHarmRaw += p;
                    pHarm += std::max(0.0, p - noiseBandPower(order, lo, hi));
                }
        }
        ch.thdPercent = pFund > 0 ? 100.0 * std::sqrt(pHarm / pFund) : 0.0;
        ch.thdUncorrectedPercent = pFund > 0 ? 100.0 * std::sqrt(pHarmRaw / pFund) : 0.0;
        run.channels.push_back(std::move(ch));
    }
    return run;
}

RunResult combinePositions(const std::vector<RunResult> &positions)
{
    if (positions.empty())
        return {};
    RunResult out = positions.front();
    for (size_t c = 0; c < out.channels.size(); ++c) {
        for (Response ChannelResult::*which : {&ChannelResult::direct, &ChannelResult::room}) {
            Response &r = out.channels[c].*which;
            std::vector<double> sum(r.db.size(), 0.0);
            int count = 0;
            for (const RunResult &p : positions) {
                if (c >= p.channels.size() || !p.channels[c].sound)
                    continue;
                const Response &q = p.channels[c].*which;
                if (q.db.size() != sum.size())
                    continue;
                for (size_t i = 0; i < sum.size(); ++i)
                    sum[i] += std::pow(10.0, q.db[i] / 10.0);
                ++count;
            }
            if (count > 0)
                for (size_t i = 0; i < sum.size(); ++i)
                    r.db[i] = dbOfPower(sum[i] / count);
        }
    }
    return out;
}

} // namespace kx::acoustic
