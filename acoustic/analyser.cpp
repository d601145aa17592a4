/*
 * Turns a stream of microphone samples into fractional-octave band levels, and plays a generator
 * while feeding that stream. The Analyser constructor works out once which FFT bins feed each band
 * and with what weight. push keeps a circular history and, once it is full and every hop after
 * that, analyseFrame turns the latest frame into bin power, band power, an average and a peak
 * hold. publish then rebuilds the AnalyserUpdate with any calibration offset, and calibrate and
 * clearCalibration only change that offset and republish. LiveStream::process, on the audio
 * thread, writes the generator to the chosen outputs and copies one input channel into the ring
 * that Analyser::drain empties.
 */
#include "acoustic/analyser.h"

#include "acoustic/spectrum.h"

#include <algorithm>
#include <cmath>

namespace kx::acoustic {

namespace {
// Zero or negative power reads -300 dB, the same floor the peaks start from.
double db10(double power) { return power > 0 ? 10.0 * std::log10(power) : -300.0; }
} // namespace

double averagingSeconds(Averaging a)
{
    switch (a) {
    case Averaging::Slow:
        return kSlowSeconds;
    case Averaging::Fast:
        return kFastSeconds;
    // Off and Forever have no time constant: setAveraging then sets alpha 1, and analyseFrame
    // averages Forever by frame count.
    default:
        return 0.0;
    }
}

namespace {
// The bands (centres 1000 x 2^(i/n), edges half a band either side) that
// overlap lowHz .. highHz and end at or below half the rate: i in [first, last].
void bandRange(const AnalyserSettings &s, int *first, int *last)
{
    // Starts below a rough estimate and steps up until the band's upper edge passes lowHz; at 3
    // per octave and 20 Hz, log2(0.02) x 3 - 0.5 gives floor -18, minus 1 is -19, and stepping
    // stops at -17, whose upper edge is about 22.1 Hz (centre 19.7 Hz).
    const double n = s.perOctave;
    *first = int(std::floor(std::log2(s.lowHz / 1000.0) * n - 0.5)) - 1;
    while (1000.0 * std::pow(2.0, (*first + 0.5) / n) <= s.lowHz)
        ++*first;
    *last = int(std::ceil(std::log2(s.highHz / 1000.0) * n + 0.5)) + 1;
    // Steps down while a band starts at or above highHz or ends past half the rate; at 48 kHz and
    // 20000 Hz it stops at 13 (centre about 20.2 kHz, upper edge 22.6 kHz), giving 31 bands. last
    // below first means that no band fits.
    while (*last >= *first && (1000.0 * std::pow(2.0, (*last - 0.5) / n) >= s.highHz ||
                               1000.0 * std::pow(2.0, (*last + 0.5) / n) > s.rate / 2))
        --*last;
}
} // namespace

QString analyserSettingsProblem(const AnalyserSettings &s)
{
    // The rate and frame length are checked first because the band checks need the bin width they
    // give.
    if (!std::isfinite(s.rate) || s.rate < kMinSignalRate || s.rate > kMaxSignalRate)
        return QStringLiteral("rate %1 Hz: outside %2 .. %3 Hz").arg(s.rate).arg(kMinSignalRate).arg(kMaxSignalRate);
    if (std::find(std::begin(kAnalyserResolutions), std::end(kAnalyserResolutions), s.perOctave) ==
        std::end(kAnalyserResolutions))
        return QStringLiteral("1/%1 octave: the bands are 1/3, 1/6, 1/12, 1/24 or 1/48 octave").arg(s.perOctave);
    if (s.frameLog2 < kMinFrameLog2 || s.frameLog2 > kMaxFrameLog2)
        return QStringLiteral("frame of 2^%1 samples: outside 2^%2 .. 2^%3").arg(s.frameLog2).arg(kMinFrameLog2).arg(kMaxFrameLog2);
    // A hop longer than the frame would leave samples that no frame sees.
    if (s.hop < 16 || s.hop > s.frameLength())
        return QStringLiteral("%1 samples between updates: outside 16 .. the frame (%2)").arg(s.hop).arg(s.frameLength());
    // lowHz must be at least one bin, e.g. 48000 / 65536, about 0.73 Hz with the default frame.
    const double binHz = s.rate / double(s.frameLength());
    const auto bandsProblem = [&] {
        return QStringLiteral("bands %1 .. %2 Hz: must lie between %3 Hz (one bin) and half the rate, %4 Hz")
            .arg(s.lowHz).arg(s.highHz).arg(binHz).arg(s.rate / 2);
    };
    if (!std::isfinite(s.lowHz) || !std::isfinite(s.highHz) || s.lowHz < binHz || s.highHz > s.rate / 2 ||
        s.highHz < s.lowHz)
        return bandsProblem();
    int first = 0, last = 0;
    bandRange(s, &first, &last);
    // A range that passed the checks above can still hold no band once bands reaching past half
    // the rate are dropped.
    if (last < first)
        return bandsProblem();
    const measure::Curve &c = s.micCalibration;
    if (c.freq.size() != c.db.size())
        return QStringLiteral("microphone calibration: frequencies and levels differ in number");
    for (size_t i = 0; i < c.size(); ++i) {
        // Frequencies must rise strictly; points are counted from one in the messages.
        if (!std::isfinite(c.freq[i]) || c.freq[i] <= 0 || (i > 0 && !(c.freq[i] > c.freq[i - 1])))
            return QStringLiteral("microphone calibration, point %1: frequency not positive and rising").arg(i + 1);
        if (!std::isfinite(c.db[i]) || std::abs(c.db[i]) > kMaxCalibrationDb)
            return QStringLiteral("microphone calibration, point %1: %2 dB is beyond +-%3 dB").arg(i + 1).arg(c.db[i]).arg(kMaxCalibrationDb);
    }
    return {};
}

// Settings with any problem fall back to the defaults, so the rest of the constructor never sees
// bad settings; n_ can be taken from s_ because s_ is declared first.
Analyser::Analyser(const AnalyserSettings &settings)
    : s_(analyserSettingsProblem(settings).isEmpty() ? settings : AnalyserSettings{}), n_(s_.frameLength())
{
    const int per = s_.perOctave;
    int first = 0, last = 0;
    bandRange(s_, &first, &last);
    for (int i = first; i <= last; ++i)
        centres_.push_back(1000.0 * std::pow(2.0, double(i) / per));
    // One more edge than there are centres: band b spans edges_[b] .. edges_[b + 1], half a band
    // either side of its centre.
    for (int i = first; i <= last + 1; ++i)
        edges_.push_back(1000.0 * std::pow(2.0, (double(i) - 0.5) / per));

    // Bin k holds the power of k x binHz +- binHz / 2; a band takes the share
    // of each bin its edges overlap, times the microphone's correction there.
    const double df = s_.rate / double(n_);
    const size_t bins = n_ / 2 + 1;
    // Each bin's correction is the power factor that takes away the calibration curve's dB there,
    // e.g. +3 dB gives about 0.5; bin 0 keeps 1 and no band uses it.
    std::vector<double> correction(bins, 1.0);
    if (!s_.micCalibration.empty())
        for (size_t k = 1; k < bins; ++k)
            correction[k] = std::pow(10.0, -measure::levelAt(s_.micCalibration, double(k) * df) / 10.0);
    for (size_t b = 0; b < centres_.size(); ++b) {
        const double lo = edges_[b], hi = edges_[b + 1];
        bandFirst_.push_back(bandBin_.size());
        // k0 and k1 reach one bin past each edge, and the overlap test below drops bins that lie
        // outside the band.
        const size_t k0 = size_t(std::max(1.0, std::floor(lo / df - 0.5)));
        const size_t k1 = std::min(bins - 1, size_t(std::ceil(hi / df + 0.5)));
        for (size_t k = k0; k <= k1; ++k) {
            // The overlap in Hz of the bin's span with the band, so a bin lying half inside gets
            // weight 0.5 times its correction.
            const double overlap = std::min(hi, (double(k) + 0.5) * df) - std::max(lo, (double(k) - 0.5) * df);
            if (overlap <= 0)
                continue;
            bandBin_.push_back(k);
            binWeight_.push_back(overlap / df * correction[k]);
        }
        bandCount_.push_back(bandBin_.size() - bandFirst_.back());
    }
    history_.assign(n_, 0.0f);
    // Without a window its power is the frame length, as if every weight were 1, so analyseFrame
    // uses one scale formula for both cases.
    windowPower_ = double(n_);
    if (s_.window == Window::Hann) {
        window_.resize(n_);
        frame_.resize(n_);
        windowPower_ = 0;
        for (size_t i = 0; i < n_; ++i) {
            window_[i] = 0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * double(i) / double(n_)); // periodic Hann
            windowPower_ += window_[i] * window_[i];
        }
    }
    binPower_.assign(bins, 0.0);
    bandPower_.assign(centres_.size(), 0.0);
    average_.assign(centres_.size(), 0.0);
    peak_.assign(centres_.size(), -300.0);
    // Needs the final s_ (hop and rate) to derive alpha_.
    setAveraging(s_.averaging);
    u_.centres = centres_;
}

void Analyser::setAveraging(Averaging a)
{
    s_.averaging = a;
    const double tau = averagingSeconds(a);
    // E.g. hop 1920 at 48 kHz with slow averaging: 1 - e^(-0.04), about 0.039 of each new frame.
    alpha_ = tau > 0 ? 1.0 - std::exp(-double(s_.hop) / (s_.rate * tau)) : 1.0;
    // With averaged_ at 0, the next frame replaces the average outright.
    averaged_ = 0;
}

void Analyser::reset()
{
    averaged_ = 0;
    resetPeaks();
}

void Analyser::resetPeaks() { std::fill(peak_.begin(), peak_.end(), -300.0); }

size_t Analyser::push(const float *x, size_t n)
{
    size_t made = 0;
    for (size_t i = 0; i < n; ++i) {
        const float v = x[i];
        // A sample that is not a number is taken as clipped (and as silence).
        const bool finite = std::isfinite(v);
        // lastClip_ keeps the sample's index so that publish can tell whether a clip lies within
        // the present frame.
        if (!finite || std::abs(v) >= kAnalyserClipLevel)
            lastClip_ = written_;
        // written_ % n_ is the slot of the oldest sample, which the newest one overwrites.
        history_[written_ % n_] = finite ? v : 0.0f;
        ++written_;
        // A frame as soon as the history is full, then every hop.
        if (written_ < n_)
            continue;
        // The first frame comes when written_ reaches n_, and after that sinceFrame_ counts to
        // hop; with n_ 65536 and hop 1920, frames fall at samples 65536, 67456, 69376.
        if (written_ == n_ || ++sinceFrame_ == s_.hop) {
            sinceFrame_ = 0;
            analyseFrame();
            ++made;
        }
    }
    return made;
}

size_t Analyser::drain(SpscRing &ring)
{
    // The ring is read in fixed chunks until it returns nothing, so samples that arrive meanwhile
    // are taken too.
    float buf[2048];
    size_t made = 0;
    for (;;) {
        const size_t got = ring.read(buf, sizeof buf / sizeof buf[0]);
        if (got == 0)
            return made;
        made += push(buf, got);
    }
}

void Analyser::analyseFrame()
{
    // Without a window, the frame as it lies in the circular history: a
    // rotation of the frame in time order, with the same power spectrum.
    Spectrum x;
    if (s_.window == Window::Hann) {
        // After the last write, written_ % n_ holds the oldest sample, so the windowed frame
        // starts there in time order.
        const size_t oldest = written_ % n_;
        for (size_t i = 0; i < n_; ++i)
            frame_[i] = double(history_[(oldest + i) % n_]) * window_[i];
        x = realForward(frame_.data(), n_, n_);
    } else {
        x = realForward(history_.data(), n_, n_);
    }
    // Divides by n_ and by the window's power, so each bin holds mean-square power per sample.
    const double scale = 1.0 / (double(n_) * windowPower_);
    for (size_t k = 0; k < x.size(); ++k)
        binPower_[k] = std::norm(x[k]) * scale * (k == 0 || k == n_ / 2 ? 1.0 : 2.0);
    for (size_t b = 0; b < centres_.size(); ++b) {
        double p = 0;
        const size_t f = bandFirst_[b];
        for (size_t j = f; j < f + bandCount_[b]; ++j)
            p += binPower_[bandBin_[j]] * binWeight_[j];
        bandPower_[b] = p;
    }
    ++averaged_;
    // The first frame after a reset or an averaging change, or every frame with averaging off,
    // copies the frame's power.
    if (averaged_ == 1 || s_.averaging == Averaging::Off) {
        average_ = bandPower_;
    } else {
        // Forever weights each frame by 1/count, which keeps the exact mean; e.g. the third frame
        // adds a third of its difference from the mean of the first two.
        const double a = s_.averaging == Averaging::Forever ? 1.0 / double(averaged_) : alpha_;
        for (size_t b = 0; b < average_.size(); ++b)
            average_[b] += a * (bandPower_[b] - average_[b]);
    }
    for (size_t b = 0; b < average_.size(); ++b)
        peak_[b] = std::max(peak_[b], db10(average_[b]));
    ++updates_;
    publish();
}

void Analyser::publish()
{
    const double off = calibrated_ ? offsetDb_ : 0.0;
    u_.levelDb.resize(average_.size());
    u_.peakDb.resize(average_.size());
    double total = 0;
    for (size_t b = 0; b < average_.size(); ++b) {
        u_.levelDb[b] = db10(average_[b]) + off;
        u_.peakDb[b] = peak_[b] + off;
        total += average_[b];
    }
    u_.overallDb = db10(total) + off;
    // Clipped while the last clipped sample is among the last n_ samples; size_t(-1) means that no
    // sample has clipped yet.
    u_.clipped = lastClip_ != size_t(-1) && written_ - lastClip_ <= n_;
    u_.calibrated = calibrated_;
    u_.frames = averaged_;
    // Time is counted by the samples received, not by the clock.
    u_.seconds = double(written_) / s_.rate;
}

bool Analyser::calibrate(double splDb, double hz, QString *why)
{
    auto refuse = [why](const QString &w) {
        if (why)
            *why = w;
        return false;
    };
    if (!std::isfinite(splDb) || splDb < kMinCalibratorDb || splDb > kMaxCalibratorDb)
        return refuse(QStringLiteral("calibrator level %1 dB: outside %2 .. %3 dB").arg(splDb).arg(kMinCalibratorDb).arg(kMaxCalibratorDb));
    if (!std::isfinite(hz) || hz < centres_.front() || hz > centres_.back())
        return refuse(QStringLiteral("calibrator frequency %1 Hz: outside the bands (%2 .. %3 Hz)")
                          .arg(hz).arg(centres_.front()).arg(centres_.back()));
    if (averaged_ == 0)
        return refuse(QStringLiteral("nothing measured yet"));
    if (u_.clipped)
        return refuse(QStringLiteral("the input clips: turn the microphone's gain down"));
    double p = 0;
    // Sums the bands whose centre lies less than a sixth of an octave from hz: at 1/3 octave and
    // 1000 Hz only the 1000 Hz band, at 1/48 octave those from about 904 to 1106 Hz. The 1e-9
    // leaves out bands exactly a sixth away.
    for (size_t b = 0; b < centres_.size(); ++b)
        if (std::abs(std::log2(centres_[b] / hz)) < 1.0 / 6.0 - 1e-9)
            p += average_[b];
    const double reading = db10(p);
    if (reading < kMinCalibratorReadDb)
        return refuse(QStringLiteral("%1 dB re full scale at %2 Hz: too low for a calibrator").arg(reading, 0, 'f', 1).arg(hz));
    // E.g. a 94 dB calibrator read at -30 dB re full scale gives an offset of 124 dB, which is
    // added to every later level.
    offsetDb_ = splDb - reading;
    calibrated_ = true;
    publish();
    return true;
}

void Analyser::clearCalibration()
{
    calibrated_ = false;
    offsetDb_ = 0;
    // Republishes only once an update exists, so latest() stays untouched before the first frame.
    if (updates_ > 0)
        publish();
}

measure::Curve Analyser::curve() const
{
    measure::Curve c;
    if (averaged_ == 0)
        return c;
    const double off = calibrated_ ? offsetDb_ : 0.0;
    for (size_t b = 0; b < average_.size(); ++b)
        if (average_[b] > 0) {
            c.freq.push_back(centres_[b]);
            c.db.push_back(db10(average_[b]) + off);
        }
    return c;
}

// refused_ is set when the accepted peak is outside its range or not a number, or when the
// generator's peak exceeds it as an amplitude (-6 dBFS allows about 0.501). The ring holds rate x
// seconds samples, clamped to 1024 .. 16 Mi, and 1024 when that product is not finite.
LiveStream::LiveStream(SignalGenerator &generator, std::vector<int> outputChannels, int micChannel, double rate,
                       double ringSeconds, double acceptedPeakDbfs)
    : gen_(generator), outputs_(std::move(outputChannels)), mic_(micChannel),
      refused_(!(acceptedPeakDbfs >= kMinAcceptedPeakDbfs && acceptedPeakDbfs <= kMaxAcceptedPeakDbfs) ||
               generator.peak() > std::pow(10.0, acceptedPeakDbfs / 20.0)),
      ring_(size_t(std::clamp(std::isfinite(rate * ringSeconds) ? rate * ringSeconds : 0.0, 1024.0, 16.0 * 1024 * 1024)))
{
}

void LiveStream::process(float *out, int outs, const float *in, int ins, unsigned frames) noexcept
{
    if (out) {
        // Every output is zeroed first, so unchosen channels, and all of them when refused, stay
        // silent.
        std::fill(out, out + size_t(frames) * size_t(outs), 0.0f);
        int first = -1;
        for (int c : outputs_) {
            if (refused_)
                break;
            // Chosen channels outside the device's outputs are skipped.
            if (c < 0 || c >= outs)
                continue;
            if (first < 0) {
                // The generator fills only the first valid chosen channel, at a stride of outs;
                // later chosen channels copy it, so all of them play the same samples.
                gen_.fill(out + c, frames, size_t(outs));
                first = c;
            } else {
                for (unsigned f = 0; f < frames; ++f)
                    out[size_t(f) * size_t(outs) + size_t(c)] = out[size_t(f) * size_t(outs) + size_t(first)];
            }
        }
    }
    if (in && mic_ >= 0 && mic_ < ins) {
        // The microphone's channel is taken out of the interleaved input in chunks the size of the
        // member scratch buffer.
        constexpr size_t chunk = sizeof scratch_ / sizeof scratch_[0];
        for (size_t done = 0; done < frames;) {
            const size_t n = std::min(chunk, size_t(frames) - done);
            for (size_t f = 0; f < n; ++f)
                scratch_[f] = in[(done + f) * size_t(ins) + size_t(mic_)];
            const size_t w = ring_.write(scratch_, n);
            // Samples the ring cannot take are counted as dropped rather than waited for.
            if (w < n)
                dropped_.fetch_add(n - w, std::memory_order_relaxed);
            done += n;
        }
    }
}

} // namespace kx::acoustic
