// Seeded, cabin-like measured responses for the fit's tests and benchmark:
// modal peaks and dips in the bass, a smooth tilt, narrow reflection notches
// and fine ripple, none of them shaped like the machine's bands.
#pragma once

#include "measure/curve.h"

#include <cmath>
#include <random>

namespace kx::test {

struct CabinOptions {
    double deepestDipDb = 6.0;  // no dip deeper than this (the boost limit)
    double notchDepthDb = 5.0;  // the narrow notches' depth, at most deepestDipDb
    int perOctave = 48;         // the measurement's own grid
};

// A bell in log frequency (Gaussian), peak `db` at f0, `octaves` wide at half height.
inline double bell(double f, double f0, double db, double octaves)
{
    const double x = std::log2(f / f0) / (octaves / 2.0);
    return db * std::exp(-0.6931471805599453 * x * x);
}

inline measure::Curve cabinResponse(unsigned seed, const CabinOptions &o = {})
{
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double tilt = uni(-1.0, 0.5), level = uni(70.0, 90.0);
    struct Feature {
        double f0, db, octaves;
    };
    std::vector<Feature> features;
    for (int k = 0; k < 5; ++k) { // modes, 35..350 Hz
        const bool peak = k % 2 == 0;
        features.push_back({35.0 * std::exp2(uni(0.0, 3.3)), peak ? uni(3.0, 9.0) : -uni(2.0, o.deepestDipDb),
                            uni(0.15, 0.6)});
    }
    for (int k = 0; k < 3; ++k) // broad mid and treble colouring
        features.push_back({400.0 * std::exp2(uni(0.0, 5.0)), uni(-3.0, 3.0), uni(0.7, 2.0)});
    for (int k = 0; k < 2; ++k) // reflection notches, 1..10 kHz
        features.push_back({1000.0 * std::exp2(uni(0.0, 3.3)), -o.notchDepthDb, uni(0.05, 0.1)});
    measure::Curve c;
    c.freq = measure::logGrid(20.0, 20000.0, o.perOctave);
    std::normal_distribution<double> ripple(0.0, 0.3);
    const double p1 = uni(0, 6.28), p2 = uni(0, 6.28);
    for (double f : c.freq) {
        const double oct = std::log2(f / 1000.0);
        double db = level + tilt * oct + 0.4 * std::sin(oct * 23.0 + p1) + 0.25 * std::sin(oct * 61.0 + p2) +
                    ripple(rng);
        for (const Feature &x : features)
            db += bell(f, x.f0, x.db, x.octaves);
        c.db.push_back(db);
    }
    return c;
}

} // namespace kx::test
