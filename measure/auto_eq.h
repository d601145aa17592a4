// Automatic EQ: fits a channel's 31 bands so that its predicted response
// follows a target (shaped by the channel's own crossovers) over a fit range,
// with the console's own band formulas (graph/response_math.h), using as few
// bands as do the job. The result is a set of band values, the used ones in
// ascending frequency; storing and sending them is the caller's (one edit
// transaction).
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

// The smoothing a fit works on unless the user chooses another (1/6 octave, as
// smoothed() takes it): the bands then follow the response, not the
// measurement's noise.
constexpr int kFitSmoothing = 6;

// What a band must be worth to be placed in a measurement's fit: it lowers the
// squared error over the fit range, summed in dB^2 x octaves, by at least this
// much, as much as removing a 1 dB deviation a third of an octave wide (or
// 2 dB over 1/12 octave, 0.5 dB over 1 1/3 octaves) does.
constexpr double kBandWorthDb2Oct = 1.0 / 3.0;

// Within the octave above a high-pass corner and the octave below a low-pass
// corner (and beyond them) no band boosts: there the lifts of the free bands
// (each band's response where it is positive, a cut not counted against
// them) add up to at most this many dB.
constexpr double kBarredLiftDb = 0.1;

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
    int maxBands = kBands;          // most free bands the fit moves, 1..31 (not in GEQ mode)
};

// A channel's crossovers as the fit sees them: the high-pass and low-pass that
// are on, read as the graph reads them (graph/response_math.h), without the
// shelves or the EQ. The target follows them: the fit does not flatten a
// crossover's slope, nor push its corner out.
struct Crossovers {
    double highPassHz = 0.0, lowPassHz = 0.0; // corners of those that are on; 0: off
    Curve highPass, lowPass; // each one's response, dB, 1/96 octave over 20..20000 Hz; empty: off

    double db(double f) const; // both together, dB
    // True where no boost may go: at or below twice the high-pass corner, at
    // or above half the low-pass corner.
    bool boostBarred(double f) const;
};
Crossovers crossoversOf(const ParamImage &image, int c);

// The fit range by default: the passband where the channel's high-pass and
// low-pass that are on are within -3 dB (half power), in whole Hz within
// 20..20000 Hz; the whole range when that leaves less than a third of an octave.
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
// smoothed as smoothed()) against the target shaped by the channel's
// crossovers (crossoversOf) on a 1/48-octave grid over lo..hi within the
// measurement: every dip and peak the fit left counts.
RegionFigures predictionFigures(const ChannelMeasurement &m, const ParamImage &image, int c, const Target &target,
                                double lo, double hi, int smoothing);

struct FitResult {
    bool ok = false;
    QString why;    // when !ok, one line
    QString note;   // when ok, one line worth showing, or empty: the present bands kept, or
                    // the free bands left flat, as no fitted setting did better
    BandSet bands;  // every band; locked ones as given; the used free ones in ascending
                    // frequency (orderedBands), the unused ones flat at their standard
                    // frequency and Q (in GEQ mode all keep their frequency and Q)
    int bandsUsed = 0; // free bands off 0 dB
    double offsetDb = 0.0;     // target + crossovers + offset is what the response follows
    RegionFigures before, after; // on the fit grid against the target and crossovers, as
                                 // errorFigures(); `before` depends on neither the limits nor the locks;
                                 // after[WholeRange].rms <= before[WholeRange].rms
};

// What the fit works on.
struct FitProblem {
    Curve predicted;  // the response with the present settings (smoothed as wanted)
    BandSet present;  // the present bands, whose response `predicted` includes
    bool eqInCircuit = true; // false: `predicted` holds no EQ response; the fitted
                             // bands are judged as if the EQ were in circuit
    Target target;
    Crossovers crossovers; // the target follows them; none by default
    FitSettings settings;
    // A band is placed and kept only when it lowers the squared error by at
    // least this much (dB^2 x octaves). 0: every band that helps (an exact curve).
    double bandWorth = 0.0;
};

// A problem from a kept measurement and the channel as it is in `image`: its
// crossovers and kBandWorthDb2Oct. smoothing: 0, 48, 24, 12, 6 or 3 (see
// smoothed()); kFitSmoothing unless the user chose another.
FitProblem problemFor(const ChannelMeasurement &m, const ParamImage &image, int c,
                      const Target &target, const FitSettings &settings, int smoothing);

// Refused (ok false) when the range holds fewer than 10 points of the
// measurement or a setting is out of its range, and when neither the fitted
// bands nor flat free bands do as well over the range as the present bands
// (a refit under tighter limits): then the bands are the present ones.
// Otherwise the result is never worse over the range than `before`.
FitResult fitBands(const FitProblem &problem);

// Bands are independent sections, so their order changes nothing in the
// response: the used bands (not locked, off 0 dB) go in ascending frequency
// into the unlocked slots, each slot as near its standard frequency as the
// order allows (least sum of |ln(f / standard f)|); unlocked slots left over
// are flat at their standard frequency and Q 3. Locked bands stay in their slots.
BandSet orderedBands(const BandSet &bands, const BandMask &locked);

// The sum of the bands' responses in dB at each frequency.
std::vector<double> bandsDb(const BandSet &bands, const std::vector<double> &freq);

} // namespace kx::measure
