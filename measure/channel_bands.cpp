// A channel's bands, EQ switch and crossovers as the fit reads them from a
// parameter image, and the fit range they give: the image side of the
// automatic EQ (the fit itself is auto_eq.cpp).
#include "measure/auto_eq.h"

#include "graph/response_math.h"
#include "model/field_table.h"

#include <algorithm>
#include <cmath>

namespace kx::measure {

namespace {

constexpr double kHalfPowerDb = -3.010299956639812; // the "-3 dB" of a crossover's passband

// Where one crossover of channel c (the other off in `only`) reaches `level`:
// the first (high-pass) or last (low-pass) point of its curve at or above it,
// then bisection between that point and its neighbour on the response itself;
// 0 when the curve never reaches it.
double crossing(const ParamImage &only, int c, const Curve &curve, double level, bool high)
{
    ResponseParts parts;
    parts.bands = parts.fixedSections = false;
    auto db = [&](double f) {
        double v = 0.0;
        channelResponseDb(only, c, &f, &v, 1, parts);
        return v;
    };
    const size_t n = curve.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = high ? k : n - 1 - k;
        if (curve.db[i] < level)
            continue;
        if (k == 0)
            return curve.freq[i];
        double in = curve.freq[i], out = curve.freq[high ? i - 1 : i + 1];
        for (int step = 0; step < 40; ++step) {
            const double mid = std::sqrt(in * out);
            (db(mid) >= level ? in : out) = mid;
        }
        return std::sqrt(in * out);
    }
    return 0.0;
}

} // namespace

BandSet bandsOf(const ParamImage &image, int c)
{
    BandSet s;
    for (int b = 0; b < kBands; ++b)
        s[size_t(b)] = {image.EQ_Freq(c, b), image.EQ_Gain(c, b), image.EQ_Q(c, b)};
    return s;
}

void storeBands(ParamImage &image, int c, const BandSet &bands)
{
    for (int b = 0; b < kBands; ++b) {
        image.EQ_Freq(c, b) = bands[size_t(b)].freq;
        image.EQ_Gain(c, b) = bands[size_t(b)].gain;
        image.EQ_Q(c, b) = bands[size_t(b)].q;
    }
}

bool eqBypassed(const ParamImage &image, int c)
{
    return image.EQ_Enable(c) == 0;
}

bool switchEqIn(ParamImage &image, int c)
{
    if (!eqBypassed(image, c))
        return false;
    image.EQ_Enable(c) = 1;
    return true;
}

double gainDb(const BandValue &b)
{
    return (int(b.gain) - 150) / 10.0;
}

namespace {
// Channel c with only one of its crossovers: the other off, shelves flat.
ParamImage crossoverOnly(const ParamImage &image, int c, bool high)
{
    ParamImage only = image;
    only.HighShift_Gain(c) = 120;
    only.LowShift_Gain(c) = 120;
    (high ? only.LPF_Off(c) : only.HPF_Off(c)) = 1;
    return only;
}
} // namespace

double Crossovers::db(double f) const
{
    return levelAt(highPass, f) + levelAt(lowPass, f);
}

bool Crossovers::boostBarred(double f) const
{
    return (highPassHz > 0.0 && f <= 2.0 * highPassHz) || (lowPassHz > 0.0 && f >= lowPassHz / 2.0);
}

Crossovers crossoversOf(const ParamImage &image, int c)
{
    Crossovers x;
    if (c < 0 || c >= kChannels)
        return x;
    const std::vector<double> grid = logGrid(20.0, 20000.0, 96);
    ResponseParts parts;
    parts.bands = parts.fixedSections = false;
    auto one = [&](bool high, Curve *out) {
        const ParamImage img = crossoverOnly(image, c, high);
        out->freq = grid;
        out->db.assign(grid.size(), 0.0);
        channelResponseDb(img, c, grid.data(), out->db.data(), grid.size(), parts);
    };
    // Corners as the response reads them (fields::repaired).
    using fields::FieldId;
    if (image.HPF_Off(c) == 0) {
        x.highPassHz = fields::readRepaired(image, fields::FieldRef(FieldId::HPF_Freq, c));
        one(true, &x.highPass);
    }
    if (image.LPF_Off(c) == 0) {
        x.lowPassHz = fields::readRepaired(image, fields::FieldRef(FieldId::LPF_Freq, c));
        one(false, &x.lowPass);
    }
    return x;
}

void defaultFitRange(const ParamImage &image, int c, double *lo, double *hi)
{
    *lo = 20.0;
    *hi = 20000.0;
    const Crossovers x = crossoversOf(image, c);
    if (!x.highPass.empty()) {
        const double f = crossing(crossoverOnly(image, c, true), c, x.highPass, kHalfPowerDb, true);
        *lo = f > 0.0 ? std::clamp(std::round(f), 20.0, 20000.0) : 20000.0;
    }
    if (!x.lowPass.empty()) {
        const double f = crossing(crossoverOnly(image, c, false), c, x.lowPass, kHalfPowerDb, false);
        *hi = f > 0.0 ? std::clamp(std::round(f), 20.0, 20000.0) : 20.0;
    }
    if (!(*hi > *lo * std::exp2(1.0 / 3.0))) {
        *lo = 20.0;
        *hi = 20000.0;
    }
}

} // namespace kx::measure
