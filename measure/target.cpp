/*
 * Evaluates an automatic EQ target in dB at one frequency or over a grid of frequencies.
 */
#include "measure/target.h"

#include <cmath>

namespace kx::measure {

double houseCurveDb(const HouseCurve &h, double f)
{
    // The tilt pivots at 1 kHz: −1 dB/octave gives −1 dB at 2 kHz and +1 dB at 500 Hz.
    double db = h.tiltDbPerOctave * std::log2(f / 1000.0);
    if (h.bassHz > 0.0) {
        const double x = f / h.bassHz;
        // At f = bassHz x is 1 and the rise is half of bassDb; far below the corner it nears
        // bassDb. A corner of 0 or less leaves the term out.
        db += h.bassDb / (1.0 + x * x);
    }
    if (h.trebleHz > 0.0) {
        const double x = h.trebleHz / f;
        // Mirrored for the treble: half of trebleDb is taken off at the corner and nearly all of
        // it far above.
        db -= h.trebleDb / (1.0 + x * x);
    }
    return db;
}

double Target::at(double f) const
{
    switch (kind) {
    case Kind::House:
        return houseCurveDb(house, f);
    case Kind::File:
        return levelAt(file, f);
    case Kind::Flat:
        break;
    }
    // Flat, and any value outside the three kinds, gives 0 dB.
    return 0.0;
}

std::vector<double> Target::on(const std::vector<double> &grid) const
{
    std::vector<double> out;
    out.reserve(grid.size());
    for (double f : grid)
        out.push_back(at(f));
    return out;
}

} // namespace kx::measure
