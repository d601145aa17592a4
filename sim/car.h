// A simulated car for acoustic measurements: per output a speaker (its band,
// sensitivity, wiring, distortion), its distance to each microphone position,
// a few reflections, the cabin's modes and the microphone's noise. Cars are
// data: a small text file (sim/cars/*.car) read by parseCar.
//
//   name Two-way front, sub in the boot
//   speaker 1 hp=2500/2 lp=none sens=-2        output 1..10; hp/lp HZ/ORDER (1..8) or none
//   speaker 7 hp=25/2 lp=80/4 sens=6 invert    invert: wired backwards
//   speaker 3 hp=60/2 lp=4000/2 sens=0 h2=0.05 h3=0.02   drive + h2 x^2 + h3 x^3
//   position driver 0.92 1.05 1.31 1.40 ...    metres from each output's speaker, ten values
//   reflection * 0.85 0.35                     output (or * for all), extra path m, gain re direct
//   mode 47 6 6                                Hz, Q, dB at its centre
//   noise 60                                   microphone SNR, dB
//
// An output without a speaker line has no speaker (nothing is heard from it).
#pragma once

#include "model/param_image.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace kx::sim {

constexpr double kSpeedOfSound = 343.0; // m/s

struct CarSpeaker {
    bool present = false;
    double hpHz = 0;   // 0: no high-pass
    int hpOrder = 0;
    double lpHz = 0;   // 0: no low-pass
    int lpOrder = 0;
    double sensitivityDb = 0; // at 1 m
    bool inverted = false;
    double h2 = 0, h3 = 0;    // distortion: drive + h2 x^2 + h3 x^3
};

struct CarPosition {
    QString name;
    std::array<double, kChannels> metres{};
};

struct CarReflection {
    int output = -1; // 0-based; -1 every output
    double extraMetres = 0;
    double gain = 0; // amplitude re the direct sound
};

struct CarMode {
    double hz = 0, q = 1, db = 0;
};

struct Car {
    QString name;
    std::array<CarSpeaker, kChannels> speakers{};
    std::vector<CarPosition> positions;
    std::vector<CarReflection> reflections;
    std::vector<CarMode> modes;
    double snrDb = 0; // 0: no noise
};

// False with "line N: what" in `why`; `out` untouched then.
bool parseCar(const QByteArray &text, Car &out, QString *why);

// The pressure at position p from output c's speaker driven with a unit
// sine at f Hz (distortion aside): speaker, paths, cabin modes.
std::complex<double> carTransfer(const Car &car, int c, int p, double f);
// The speaker's own band (the same with neither paths nor modes), at 1 m.
std::complex<double> speakerResponse(const CarSpeaker &s, double f);

// What the microphone at position p records while the ten outputs play
// `outputs` (equal lengths): the same length, with noise at the car's SNR
// (re the recording's level while a speaker plays), seeded.
std::vector<float> recordAt(const Car &car, int p, const std::vector<std::vector<float>> &outputs, double rate,
                            uint32_t seed);

class MachineAudio;

// A measuring run: channel k's sweep starts at k x spacing seconds; the
// recording at position p is channels x spacing long. Through `machine`, input
// row k carries channel k's sweep (channels <= 8, the matrix routes the rows);
// without a machine, output k plays it directly (channels <= 10).
std::vector<float> recordRun(const MachineAudio *machine, const Car &car, int p, const std::vector<double> &sweep,
                             double rate, int channels, double spacing, uint32_t seed);

// An image for measuring: inputs at 0 dB, input row k to output k at 100 %
// for k < 8 (outputs 9 and 10 off in the matrix), EQ bands flat, crossovers
// off, shelves flat, levels at 0 dB.
ParamImage measuringImage();

} // namespace kx::sim
