/*
 * Reads the car text format into a Car, models what each speaker, path and cabin mode does at one
 * frequency, and uses that to simulate what a microphone position records. parseCar fills a local
 * Car line by line and copies it out only when the whole text is valid. speakerResponse and
 * carTransfer depend only on the Car, so recordAt can call carTransfer for every spectral bin.
 * recordAt applies each speaker's polynomial distortion in time, sums every speaker's spectrum
 * times carTransfer, and adds seeded Gaussian noise. recordRun lays staggered sweeps into rows and
 * can run them through a MachineAudio first.
 */
#include "sim/car.h"

#include "acoustic/spectrum.h"
#include "sim/machine_audio.h"
#include "measure/curve.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <random>

namespace kx::sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
using C = std::complex<double>;

// Thrown by the helpers below and caught only in parseCar, which adds the line number; it carries
// the message alone.
struct Bad {
    QString why;
};

// Parses one field and checks it inclusively, so both lo and hi are accepted; a failed parse or an
// out-of-range value throws, with `what` naming the field.
double number(const QByteArray &field, double lo, double hi, const char *what)
{
    double v = 0;
    if (!measure::parseNumber(field, false, &v))
        throw Bad{QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(what), QString::fromUtf8(field))};
    if (v < lo || v > hi)
        throw Bad{QStringLiteral("%1 %2 is not within %3 .. %4").arg(QLatin1String(what)).arg(v).arg(lo).arg(hi)};
    return v;
}

// Accepts 1..kChannels as written in the file and returns it 0-based, so 3 gives 2; 2.5 passes the
// range check but throws as not whole.
int outputNumber(const QByteArray &field)
{
    const double v = number(field, 1, kChannels, "output");
    if (v != std::floor(v))
        throw Bad{QStringLiteral("output %1 is not a whole number").arg(v)};
    return int(v) - 1;
}

// "HZ/ORDER" or "none".
void band(const QByteArray &value, double &hz, int &order, const char *what)
{
    // "none" sets both the corner and the order to 0, and speakerResponse then skips the section
    // because it tests order > 0.
    if (value == "none") {
        hz = 0;
        order = 0;
        return;
    }
    // "2500/2" splits into exactly two parts, while "2500" or "2500/2/1" throw. The corner must
    // lie in 5..40000 Hz and the order must be a whole 1..8.
    const QList<QByteArray> parts = value.split('/');
    if (parts.size() != 2)
        throw Bad{QStringLiteral("%1 \"%2\" is not HZ/ORDER or none").arg(QLatin1String(what), QString::fromUtf8(value))};
    hz = number(parts[0], 5, 40000, what);
    const double o = number(parts[1], 1, 8, what);
    if (o != std::floor(o))
        throw Bad{QStringLiteral("%1 order %2 is not a whole number").arg(QLatin1String(what)).arg(o)};
    order = int(o);
}

// Butterworth low-pass of `order` at p = j f / corner.
C butterworth(int order, C p)
{
    C h = 1.0;
    for (int k = 1; k <= order; ++k) {
        // The poles lie on the unit circle in the left half-plane at angle pi(2k+n-1)/(2n). For
        // order 2 they are at 3pi/4 and 5pi/4, which gives 1 at p = 0 and magnitude 1/sqrt(2) at p
        // = j, the corner.
        const C pole = std::polar(1.0, kPi * (2.0 * k + order - 1) / (2.0 * order));
        h /= (p - pole);
    }
    return h;
}
} // namespace

bool parseCar(const QByteArray &text, Car &out, QString *why)
{
    // Filled locally so that `out` is untouched unless every line parses.
    Car car;
    int lineNo = 0;
    try {
        // lineNo counts every line, including blank and '#' lines, so error messages match the
        // file's own numbering.
        for (QByteArray line : text.split('\n')) {
            ++lineNo;
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // simplified() collapses runs of whitespace so the fields split on single spaces; w[0]
            // exists because the line is non-empty.
            const QList<QByteArray> w = line.simplified().split(' ');
            const QByteArray key = w[0];
            if (key == "name") {
                // Takes the rest of the trimmed original line after the four-letter key, so the
                // name keeps its inner spaces.
                car.name = QString::fromUtf8(line.mid(4).trimmed());
            } else if (key == "speaker") {
                if (w.size() < 3)
                    throw Bad{QStringLiteral("speaker needs an output and its settings")};
                CarSpeaker s;
                s.present = true;
                // A second speaker line for the same output replaces the first one entirely.
                const int c = outputNumber(w[1]);
                for (int i = 2; i < w.size(); ++i) {
                    const QByteArray &f = w[i];
                    const int eq = f.indexOf('=');
                    // A field without '=' has the whole field as its name and an empty value. Each
                    // key checks the sign of eq, so "hp" without a value or "invert=1" ends in the
                    // unknown-setting error.
                    const QByteArray name = eq < 0 ? f : f.left(eq), value = eq < 0 ? QByteArray() : f.mid(eq + 1);
                    if (name == "hp" && eq > 0)
                        band(value, s.hpHz, s.hpOrder, "hp");
                    else if (name == "lp" && eq > 0)
                        band(value, s.lpHz, s.lpOrder, "lp");
                    else if (name == "sens" && eq > 0)
                        s.sensitivityDb = number(value, -60, 40, "sens");
                    else if (name == "h2" && eq > 0)
                        s.h2 = number(value, 0, 1, "h2");
                    else if (name == "h3" && eq > 0)
                        s.h3 = number(value, 0, 1, "h3");
                    else if (name == "invert" && eq < 0)
                        s.inverted = true;
                    else
                        throw Bad{QStringLiteral("unknown speaker setting \"%1\"").arg(QString::fromUtf8(f))};
                }
                car.speakers[size_t(c)] = s;
            } else if (key == "position") {
                // Exactly one name plus kChannels distances; any other count throws.
                if (w.size() != 2 + kChannels)
                    throw Bad{QStringLiteral("position needs a name and %1 distances").arg(kChannels)};
                CarPosition p;
                p.name = QString::fromUtf8(w[1]);
                for (int c = 0; c < kChannels; ++c)
                    p.metres[size_t(c)] = number(w[2 + c], 0.05, 20, "distance");
                car.positions.push_back(p);
            } else if (key == "reflection") {
                if (w.size() != 4)
                    throw Bad{QStringLiteral("reflection needs an output (or *), an extra path and a gain")};
                CarReflection r;
                // "*" stores -1, which carTransfer applies to every output.
                r.output = w[1] == "*" ? -1 : outputNumber(w[1]);
                r.extraMetres = number(w[2], 0.01, 20, "extra path");
                r.gain = number(w[3], -1, 1, "reflection gain");
                car.reflections.push_back(r);
            } else if (key == "mode") {
                if (w.size() != 4)
                    throw Bad{QStringLiteral("mode needs a frequency, a Q and a level")};
                // The initializer order follows CarMode: hz, q, db.
                car.modes.push_back({number(w[1], 10, 1000, "mode frequency"), number(w[2], 0.5, 50, "mode Q"),
                                     number(w[3], -30, 30, "mode level")});
            } else if (key == "noise") {
                if (w.size() != 2)
                    throw Bad{QStringLiteral("noise needs the SNR in dB")};
                car.snrDb = number(w[1], 0, 200, "noise SNR");
            } else {
                throw Bad{QStringLiteral("unknown line \"%1\"").arg(QString::fromUtf8(key))};
            }
        }
        // Reset so that the missing-position error is not prefixed with the number of the last
        // line read.
        lineNo = 0; // about the whole text
        if (car.positions.empty())
            throw Bad{QStringLiteral("no microphone position")};
    } catch (const Bad &b) {
        *why = lineNo > 0 ? QStringLiteral("line %1: %2").arg(lineNo).arg(b.why) : b.why;
        return false;
    }
    out = car;
    return true;
}

// Starts from the sensitivity as a linear gain, negated when the speaker is inverted; sens=-6 with
// invert gives about -0.501. The high-pass reuses the low-pass prototype at p = corner/(j f),
// which is -j at f = hpHz. f is floored at 1e-9, so DC gives a huge p and a near-zero response
// instead of a division by zero.
C speakerResponse(const CarSpeaker &s, double f)
{
    if (!s.present)
        return 0.0;
    C h = std::pow(10.0, s.sensitivityDb / 20.0) * (s.inverted ? -1.0 : 1.0);
    if (s.hpOrder > 0)
        h *= butterworth(s.hpOrder, 1.0 / C(0.0, std::max(f, 1e-9) / s.hpHz));
    if (s.lpOrder > 0)
        h *= butterworth(s.lpOrder, C(0.0, f / s.lpHz));
    return h;
}

C carTransfer(const Car &car, int c, int p, double f)
{
    const CarSpeaker &s = car.speakers[size_t(c)];
    if (!s.present || p < 0 || p >= int(car.positions.size()))
        return 0.0;
    const double r = car.positions[size_t(p)].metres[size_t(c)];
    // w = 2 pi f / 343, so the phase -w r is a delay of r/343 s; 1 m gives about 2.9 ms, with
    // amplitude 1/r.
    const double w = 2.0 * kPi * f / kSpeedOfSound;
    C paths = std::polar(1.0 / r, -w * r);
    // Each matching reflection travels extraMetres further and is scaled by its gain times the
    // direct path's 1/r.
    for (const CarReflection &refl : car.reflections)
        if (refl.output < 0 || refl.output == c)
            paths += std::polar(refl.gain / r, -w * (r + refl.extraMetres));
    C modes = 1.0;
    for (const CarMode &m : car.modes) {
        const C jf(0.0, f / m.hz);
        // A second-order band-pass that is exactly 1 at f = hz and falls towards 0 far away, so 1
        // + (g-1)bp reaches the mode's level g at its centre; 6 dB gives about 2.0 there.
        const C bp = (jf / m.q) / (jf * jf + jf / m.q + 1.0);
        modes *= 1.0 + (std::pow(10.0, m.db / 20.0) - 1.0) * bp;
    }
    return speakerResponse(s, f) * paths * modes;
}

std::vector<float> recordAt(const Car &car, int p, const std::vector<std::vector<float>> &outputs, double rate,
                            uint32_t seed)
{
    // The length is taken from the first row; the header requires every row to be equally long.
    const size_t len = outputs.empty() ? 0 : outputs.front().size();
    const size_t n = acoustic::fastSize(len + size_t(rate)); // a second for paths and modes to ring out
    acoustic::Spectrum sum(n / 2 + 1, 0.0);
    std::vector<double> drive(len);
    // Rows past kChannels and outputs without a speaker add nothing.
    for (int c = 0; c < kChannels && c < int(outputs.size()); ++c) {
        const CarSpeaker &s = car.speakers[size_t(c)];
        if (!s.present)
            continue;
        bool any = false;
        for (size_t i = 0; i < len; ++i) {
            const double x = outputs[size_t(c)][i];
            // Distortion is applied before the transfer, so its harmonics also pass through the
            // band and the paths. x = 0.5 with h2 = 0.05 and h3 = 0.02 gives 0.5 + 0.0125 + 0.0025
            // = 0.515.
            drive[i] = x + s.h2 * x * x + s.h3 * x * x * x;
            any = any || x != 0.0;
        }
        if (!any)
            continue;
        const acoustic::Spectrum d = acoustic::realForward(drive.data(), len, n);
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += d[k] * carTransfer(car, c, p, double(k) * rate / double(n));
    }
    const std::vector<double> y = acoustic::realInverse(sum, n);
    std::vector<float> out(len);
    // Only the first len samples are kept, so any ring-out past the input's length is dropped.
    for (size_t i = 0; i < len; ++i)
        out[i] = float(y[i]);
    if (car.snrDb > 0 && len > 0) {
        // The level while a speaker plays: 50 ms blocks within 20 dB of the loudest.
        const size_t block = std::max<size_t>(1, size_t(0.05 * rate));
        std::vector<double> power;
        // Only whole 50 ms blocks count. A recording shorter than one block yields no powers, so
        // rms is 0 and no noise is added.
        for (size_t b = 0; b + block <= len; b += block) {
            double s = 0;
            for (size_t i = b; i < b + block; ++i)
                s += y[i] * y[i];
            power.push_back(s / double(block));
        }
        const double top = power.empty() ? 0 : *std::max_element(power.begin(), power.end());
        double s = 0;
        int count = 0;
        for (double pw : power)
            if (pw >= top * 0.01) {
                s += pw;
                ++count;
            }
        const double rms = count > 0 ? std::sqrt(s / count) : 0.0;
        std::mt19937 gen(seed);
        // sigma = rms * 10^(-snr/20), so rms 0.1 at an SNR of 60 dB gives 1e-4. The same seed
        // repeats the same noise.
        std::normal_distribution<double> noise(0.0, rms * std::pow(10.0, -car.snrDb / 20.0));
        for (float &v : out)
            v = float(v + noise(gen));
    }
    return out;
}

std::vector<float> recordRun(const MachineAudio *machine, const Car &car, int p, const std::vector<double> &sweep,
                             double rate, int channels, double spacing, uint32_t seed)
{
    // 8 channels at 2 s spacing and 48000 Hz give 768000 samples.
    const size_t len = size_t(std::lround(channels * spacing * rate));
    const int rows = machine ? std::min(channels, int(kMatrixInputs)) : std::min(channels, int(kChannels));
    std::vector<std::vector<float>> slots(size_t(rows), std::vector<float>(len, 0.0f));
    for (int k = 0; k < rows; ++k) {
        // Samples past len are cut, so the last channel's sweep is truncated if it is longer than
        // spacing.
        const size_t start = size_t(std::lround(k * spacing * rate));
        for (size_t i = 0; i < sweep.size() && start + i < len; ++i)
            slots[size_t(k)][start + i] = float(sweep[i]);
    }
    if (machine) {
        // A tail of 0 keeps the outputs at len; the input rows are freed before recording.
        std::vector<std::vector<float>> outputs = machine->process(slots, 0);
        slots.clear();
        return recordAt(car, p, outputs, rate, seed);
    }
    return recordAt(car, p, slots, rate, seed);
}

// Writes values that gain() in machine_audio.cpp reads as neutral: 600 gives 600/10 - 60 = 0 dB
// for the input, channel and master levels. Matrix points are 100 on the diagonal and 0x80
// elsewhere, which is above 100 and so read as off. Every source is set, although only source 0 is
// selected.
ParamImage measuringImage()
{
    ParamImage img;
    img.loadDefaults();
    img.Source() = 0;
    for (int s = 0; s < kSources; ++s) {
        img.Input_Gain(s) = 600;
        for (int i = 0; i < kMatrixInputs; ++i) {
            img.Input_Phase(s, i) = 0;
            for (int c = 0; c < kChannels; ++c)
                img.Mix_Matrix(s, i, c) = i == c ? 100 : 0x80;
        }
    }
    img.Master_Volume() = 600;
    for (int c = 0; c < kChannels; ++c) {
        img.CH_Volume(c) = 600;
        img.CH_Mute(c) = 0;
        img.CH_Delay(c) = 0;
        img.CH_Phase(c) = 0;
        img.EQ_Enable(c) = 1;
        for (int b = 0; b < kBands; ++b)
            img.EQ_Gain(c, b) = 150;
        img.HPF_Off(c) = 1;
        img.LPF_Off(c) = 1;
        img.HighShift_Gain(c) = 120;
        img.LowShift_Gain(c) = 120;
    }
    return img;
}

} // namespace kx::sim
