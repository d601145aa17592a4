// Automatic EQ: fits a channel's 31 bands so that its predicted response
// follows a target over a fit range, with the console's own band formulas
// (graph/response_math.h). The result is a set of band values; storing and
// sending them is the caller's (one edit transaction).
#pragma once

#include "measure/curve.h"
#include "measure/prediction.h"
#include "measure/target.h"
#include "model/param_image.h"

#include <array>
#include <cstdint>

namespace kx::measure {

// One band as stored: Hz 20..20000, gain 0..300 (150 is 0 dB, 0.1 dB steps),
// Q x 10 in 4..100.
struct BandValue {
    uint16_t freq = 1000;
    uint16_t gain = 150;
    uint8_t q = 10;
    bool operator==(const BandValue &o) const { return freq == o.freq && gain == o.gain && q == o.q; }
    bool operator!=(const BandValue &o) const { return !(*this == o); }
};
using BandSet = std::array<BandValue, kBands>;
using BandMask = std::array<bool, kBands>;

BandSet bandsOf(const ParamImage &image, int c);
// A channel whose EQ is bypassed (EQ_Enable 0, the machine's default) does
// nothing with its bands: a fit or an import into it switches it in.
bool eqBypassed(const ParamImage &image, int c);
// Switches channel c's EQ in; true when it was bypassed.
bool switchEqIn(ParamImage &image, int c);
void storeBands(ParamImage &image, int c, const BandSet &bands);
double gainDb(const BandValue &b);

struct FitSettings {
    double lo = 20.0, hi = 20000.0; // fit range, Hz, within 20..20000
    double maxBoostDb = 6.0;        // largest gain of any band, >= 0
    double maxCutDb = -15.0;        // smallest gain of any band, <= 0
    double minQ = 0.4, maxQ = 10.0; // within the machine's 0.4..10
    BandMask locked{};              // bands left exactly as they are
    bool gainsOnly = false;         // GEQ: gains at the present frequencies and Q
    bool freeOffset = true;         // the target moves to the prediction's mean level
    bool leaveNarrowDips = true;    // dips deeper than the boost limit and narrower
                                    // than half an octave are not chased
};

// The fit range by default: between the channel's high-pass and low-pass
// corners where they are on, within 20..20000 Hz.
void defaultFitRange(const ParamImage &image, int c, double *lo, double *hi);

// Error figures of a response against a target over a range, after removing
// the mean difference over the whole fit range (the free level offset).
struct ErrorFigures {
    double rms = 0.0;
    double largest = 0.0; // largest absolute error
    int points = 0;       // 0: the region holds no point of the grid
};
enum Region { WholeRange, Bass, Mids, Treble, kRegions }; // bass < 250 Hz, mids to 4 kHz, treble above
using RegionFigures = std::array<ErrorFigures, kRegions>;
// removeMean false: the difference itself (a filter list against the bands made from it).
RegionFigures errorFigures(const Curve &response, const Target &target, double lo, double hi,
                           bool removeMean = true);
// The figures of what channel c of `image` will measure (the prediction,
// smoothed as smoothed()) against the target on a 1/48-octave grid over
// lo..hi within the measurement: every dip and peak the fit left counts.
RegionFigures predictionFigures(const ChannelMeasurement &m, const ParamImage &image, int c, const Target &target,
                                double lo, double hi, int smoothing);

struct FitResult {
    bool ok = false;
    QString why;    // when !ok, one line
    BandSet bands;  // every band; locked ones as given, unused ones flat (0 dB)
    int bandsUsed = 0;
    double offsetDb = 0.0;     // target + offset is what the response follows
    RegionFigures before, after; // on the fit grid, as errorFigures()
};

// What the fit works on.
struct FitProblem {
    Curve predicted;  // the response with the present settings (smoothed as wanted)
    BandSet present;  // the present bands, whose response `predicted` includes
    bool eqInCircuit = true; // false: `predicted` holds no EQ response; the fitted
                             // bands are judged as if the EQ were in circuit
    Target target;
    FitSettings settings;
};

// A problem from a kept measurement and the channel as it is in `image`.
// smoothing: 0, 48, 24, 12, 6 or 3 (see smoothed()).
FitProblem problemFor(const ChannelMeasurement &m, const ParamImage &image, int c,
                      const Target &target, const FitSettings &settings, int smoothing);

// Refused (ok false) when the range holds fewer than 10 points of the
// measurement or a setting is out of its range.
FitResult fitBands(const FitProblem &problem);

// The sum of the bands' responses in dB at each frequency.
std::vector<double> bandsDb(const BandSet &bands, const std::vector<double> &freq);

} // namespace kx::measure
