#include "acoustic/loopback.h"

#include "acoustic/spectrum.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx::acoustic {

namespace {

constexpr size_t kUpsample = 16;         // the correlation's peak is found on a 1/16-sample grid
constexpr double kSegmentSeconds = 0.5;
constexpr double kMinCorrelation = 0.3;  // normalised peak below this: not the loopback
constexpr double kQuietSegment = 1e-3;   // segment energy below this share of the loudest: skipped

double energy(const float *x, size_t n)
{
    double e = 0;
    for (size_t i = 0; i < n; ++i)
        e += double(x[i]) * double(x[i]);
    return e;
}

struct Peak {
    double lag = 0;  // fractional
    double value = 0;
    double sharpness = 0; // the peak's curvature over its height, per frame squared
};

// c[lag] = sum_i a[i] b[i + lag] for lag in [0, maxLag], the peak of |c| refined
// on an upsampled grid and a parabola.
Peak correlationPeak(const float *a, size_t na, const float *b, size_t nb, size_t maxLag, size_t upsample)
{
    const size_t n = fastSize(std::max(na, nb) + maxLag + 1);
    const Spectrum A = realForward(a, na, n);
    const Spectrum B = realForward(b, nb, n);
    const size_t m = n * upsample;
    Spectrum X(m / 2 + 1, 0.0);
    for (size_t k = 0; k <= n / 2; ++k)
        X[k] = std::conj(A[k]) * B[k] * (k == n / 2 && upsample > 1 ? 0.5 : 1.0);
    const std::vector<double> c = realInverse(X, m);
    const size_t last = std::min(maxLag * upsample, m - 1);
    size_t best = 0;
    for (size_t i = 1; i <= last; ++i)
        if (std::fabs(c[i]) > std::fabs(c[best]))
            best = i;
    double frac = 0;
    if (best > 0 && best < last) {
        const double y0 = std::fabs(c[best - 1]), y1 = std::fabs(c[best]), y2 = std::fabs(c[best + 1]);
        const double den = y0 - 2 * y1 + y2;
        if (den < 0)
            frac = 0.5 * (y0 - y2) / den;
    }
    double sharpness = 0;
    if (best > 0 && best < last && c[best] != 0)
        sharpness = -(std::fabs(c[best - 1]) - 2 * std::fabs(c[best]) + std::fabs(c[best + 1])) / std::fabs(c[best]) *
                    double(upsample * upsample);
    // The inverse of the upsampled spectrum is scaled by 1/m, the correlation's by 1/n.
    return {(double(best) + frac) / double(upsample), c[best] * double(upsample), sharpness};
}

struct Fit {
    bool ok = false;
    int pieces = 0;
    double d0 = 0, slope = 0, residual = 0;
};

// Times pieces of `recorded` against `played` near `delay` and fits a line
// to their delays: delay = d0 + slope x (played frame).
Fit fitPieces(const float *played, size_t playedCount, const float *recorded, size_t recordedCount, double rate,
              double delay)
{
    Fit fit;
    const size_t segment = size_t(kSegmentSeconds * rate);

    // Pieces of the recording, each timed against the played signal near the
    // delay found so far: their delays against their time give the drift.
    const size_t margin = 64 + size_t(std::ceil(kMaxDriftPpm * 1e-6 * double(segment)));
    double loudest = 0;
    for (size_t s = 0; s + segment <= playedCount; s += segment)
        loudest = std::max(loudest, energy(played + s, segment));
    std::vector<double> times, delays, weights;
    std::vector<float> hann(segment), a(segment);
    for (size_t i = 0; i < segment; ++i)
        hann[i] = float(0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * (double(i) + 0.5) / double(segment)));
    for (size_t p0 = 0; p0 + segment <= playedCount; p0 += segment) {
        const double ePlayed = energy(played + p0, segment);
        if (ePlayed < kQuietSegment * loudest)
            continue;
        const long r0 = long(p0) + std::lround(delay);
        if (r0 < 0 || size_t(r0) + segment > recordedCount)
            continue;
        // b = played from p0 - margin: lag L means recorded r0 + i matches played p0 - margin + i + L.
        const long b0 = long(p0) - long(margin);
        const size_t from = size_t(std::max(0L, b0));
        const size_t to = std::min(playedCount, p0 + segment + margin);
        std::vector<float> b(size_t(to - size_t(b0 < 0 ? 0 : b0)) + size_t(b0 < 0 ? -b0 : 0), 0.0f);
        std::copy(played + from, played + to, b.begin() + (b0 < 0 ? -b0 : 0));
        // Windowed, so that a piece cut where the signal is loud does not pull
        // the peak towards its louder end.
        for (size_t i = 0; i < segment; ++i)
            a[i] = recorded[size_t(r0) + i] * hann[i];
        const Peak pk = correlationPeak(a.data(), segment, b.data(), b.size(), 2 * margin, kUpsample);
        double eRec = 0, eRef = 0;
        for (size_t i = 0; i < segment; ++i) {
            eRec += double(a[i]) * double(a[i]);
            const long at = long(p0) + long(i);
            eRef += double(played[at]) * double(played[at]) * double(hann[i]);
        }
        if (std::fabs(pk.value) < kMinCorrelation * std::sqrt(eRec * eRef) || pk.sharpness <= 0)
            continue;
        const double matched = double(b0) + pk.lag; // the played frame matching recorded r0
        const double d = double(r0) - matched;
        times.push_back(matched + 0.5 * double(segment));
        delays.push_back(d);
        // A sharp peak (high frequencies) times a piece far better than a
        // broad one: weighted by the curvature, as its variance goes.
        weights.push_back(pk.sharpness);
        delay = d;
    }
    fit.pieces = int(times.size());
    if (times.size() < 3)
        return fit;
    // Weighted least squares: delay = d0 + slope x time.
    double sw = 0, mt = 0, md = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        sw += weights[i];
        mt += weights[i] * times[i];
        md += weights[i] * delays[i];
    }
    mt /= sw;
    md /= sw;
    double stt = 0, std_ = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        stt += weights[i] * (times[i] - mt) * (times[i] - mt);
        std_ += weights[i] * (times[i] - mt) * (delays[i] - md);
    }
    const double slope = stt > 0 ? std_ / stt : 0.0;
    const double d0 = md - slope * mt;
    double rss = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        const double e = delays[i] - (d0 + slope * times[i]);
        rss += weights[i] * e * e;
    }
    fit.ok = true;
    fit.d0 = d0;
    fit.slope = slope;
    fit.residual = std::sqrt(rss / sw);
    return fit;
}

// recorded(d0 + (j - d0)(1 + slope)) for j = 0 .. count-1: the recording with
// the drift taken out (windowed sinc).
std::vector<float> unstretched(const float *x, size_t n, double d0, double slope, size_t count)
{
    constexpr int half = 32;
    constexpr double pi = 3.14159265358979323846;
    std::vector<float> y(count, 0.0f);
    for (size_t j = 0; j < count; ++j) {
        const double p = d0 + (double(j) - d0) * (1.0 + slope);
        const long c = long(std::floor(p));
        double s = 0;
        for (long k = c - half + 1; k <= c + half; ++k) {
            if (k < 0 || k >= long(n))
                continue;
            const double u = p - double(k);
            const double sinc = std::fabs(u) < 1e-12 ? 1.0 : std::sin(pi * u) / (pi * u);
            const double w = 0.42 + 0.5 * std::cos(pi * u / half) + 0.08 * std::cos(2 * pi * u / half);
            s += double(x[k]) * sinc * w;
        }
        y[j] = float(s);
    }
    return y;
}

} // namespace

LoopbackTiming loopbackTiming(const float *played, size_t playedCount, const float *recorded, size_t recordedCount,
                              double rate, double maxDelaySeconds)
{
    LoopbackTiming t;
    if (!std::isfinite(rate) || rate < 8000 || rate > 192000) {
        t.error = QStringLiteral("loopback: rate %1 Hz out of range").arg(rate);
        return t;
    }
    if (!std::isfinite(maxDelaySeconds) || maxDelaySeconds <= 0 || maxDelaySeconds > kMaxLoopbackDelaySeconds) {
        t.error = QStringLiteral("loopback: a delay limit of %1 s is not from 0 to %2 s")
                      .arg(maxDelaySeconds)
                      .arg(kMaxLoopbackDelaySeconds);
        return t;
    }
    const size_t maxLag = size_t(maxDelaySeconds * rate);
    const size_t segment = size_t(kSegmentSeconds * rate);
    if (playedCount < 4 * segment || recordedCount < playedCount) {
        t.error = QStringLiteral("loopback: %1 frames played and %2 recorded; at least %3 played, and as many recorded")
                      .arg(playedCount)
                      .arg(recordedCount)
                      .arg(4 * segment);
        return t;
    }
    for (size_t i = 0; i < playedCount; ++i)
        if (!std::isfinite(played[i])) {
            t.error = QStringLiteral("loopback: played frame %1 is not a finite sample").arg(i);
            return t;
        }
    for (size_t i = 0; i < recordedCount; ++i)
        if (!std::isfinite(recorded[i])) {
            t.error = QStringLiteral("loopback: recorded frame %1 is not a finite sample").arg(i);
            return t;
        }

    // The whole run against itself, to the nearest frame.
    const Peak whole = correlationPeak(played, playedCount, recorded, recordedCount, maxLag, 1);
    const double ep = energy(played, playedCount);
    const double er = energy(recorded, recordedCount);
    if (ep <= 0 || er <= 0 || std::fabs(whole.value) < kMinCorrelation * std::sqrt(ep * er) * 0.5) {
        t.error = QStringLiteral("loopback: the played signal is not in the recording (within %1 s); is the loopback "
                                 "channel wired?")
                      .arg(maxDelaySeconds);
        return t;
    }
    // A drifting clock also scales the frequencies: for a sweep that looks
    // like a delay, so the drift found first is taken out of the recording
    // and the pieces timed again.
    const Fit first = fitPieces(played, playedCount, recorded, recordedCount, rate, std::round(whole.lag));
    if (!first.ok) {
        t.error = QStringLiteral("loopback: only %1 pieces of the run could be timed, at least 3 needed; play sound "
                                 "on the loopback channel through the run")
                      .arg(first.pieces);
        return t;
    }
    Fit fit = first;
    double slope = first.slope;
    if (std::fabs(first.slope) > 1e-8) {
        const std::vector<float> even = unstretched(recorded, recordedCount, first.d0, first.slope, recordedCount);
        const Fit second = fitPieces(played, playedCount, even.data(), even.size(), rate, first.d0);
        if (second.ok) {
            fit = second;
            slope = (1.0 + first.slope) * (1.0 + second.slope) - 1.0;
        }
    }
    if (std::fabs(slope) * 1e6 > kMaxDriftPpm) {
        t.error = QStringLiteral("loopback: the clocks drift by %1 ppm, more than %2 ppm: not one stream?")
                      .arg(slope * 1e6, 0, 'f', 0)
                      .arg(kMaxDriftPpm);
        return t;
    }
    t.ok = true;
    t.delaySamples = fit.d0;
    t.delayMs = fit.d0 / rate * 1000.0;
    t.driftPpm = slope * 1e6;
    t.segments = fit.pieces;
    t.residualSamples = fit.residual;
    return t;
}

} // namespace kx::acoustic
