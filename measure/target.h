// The curve an automatic EQ fit aims at: flat, a house curve from three
// numbers, or a file in the measurement formats.
#pragma once

#include "measure/curve.h"

namespace kx::measure {

// Tilt in dB per octave about 1 kHz; a bass rise of bassDb (positive raises)
// below bassHz and a treble fall of trebleDb (positive lowers) above trebleHz,
// each reaching half its size at its corner (second-order transitions).
struct HouseCurve {
    double tiltDbPerOctave = 0.0;
    double bassDb = 0.0;
    double bassHz = 100.0;
    double trebleDb = 0.0;
    double trebleHz = 10000.0;
};

struct Target {
    enum class Kind { Flat, House, File };
    Kind kind = Kind::Flat;
    HouseCurve house;
    Curve file; // Kind::File: interpolated as levelAt()

    double at(double f) const;
    std::vector<double> on(const std::vector<double> &grid) const;
};

double houseCurveDb(const HouseCurve &house, double f);

} // namespace kx::measure
