// A measurement run analysed: per channel the impulse response, the arrival
// time of the direct sound, polarity, level, signal-to-noise ratio, harmonic
// distortion and the response, direct and room. Plain functions on sample
// buffers, no widgets, no audio device.
//
// A run is one continuous recording of one microphone in which channel k's
// sweep started at k x spacing seconds, so arrival times share one time base
// and are given from the start of each channel's own sweep.
#pragma once

#include "acoustic/sweep.h"
#include "measure/curve.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kx::acoustic {

constexpr int kMaxRunChannels = 10;
constexpr double kMinGapSeconds = 0.2;   // silence between the end of one sweep and the next
constexpr double kDefaultGapSeconds = 1.0;
constexpr double kClipLevel = 0.999;     // |sample| at or above: clipped
constexpr double kSilentPeakDbfs = -90.0;
constexpr double kNoisyFloorDbfs = -40.0;
constexpr double kSoundThresholdDb = 20.0; // direct sound above the response's noise
constexpr double kBroadPeakMs = 1.0;       // an arrival peak wider than this is less certain

struct RunLayout {
    int channels = 1;     // 1 .. 10
    double spacing = 0.0; // seconds between sweep starts; 0: sweep length + 1 s
    double spacingFor(const Sweep &sweep) const;
};

// Empty when `recording` can be analysed as this run, else why not, in words.
QString runLayoutProblem(const Sweep &sweep, const RunLayout &layout);
QString recordingProblem(const float *x, size_t n, double rate, const Sweep &sweep, const RunLayout &layout);

// What a recording made before a run says about the input: each problem with
// advice in words. Empty when the input is fit to measure.
struct InputCheck {
    double peakDbfs = -300;
    double rmsDbfs = -300;
    long clippedSamples = 0;
    QStringList problems;
    bool ok() const { return problems.isEmpty(); }
};
// `quiet` is true for a recording of the room with nothing playing (its level
// is the noise floor), false for one with a sweep playing.
InputCheck checkInput(const float *x, size_t n, bool quiet);

// Magnitude (dB) and phase (degrees, the arrival delay taken out) on a log grid.
struct Response {
    std::vector<double> freq, db, phaseDeg;
    measure::Curve curve() const { return {freq, db}; }
};

struct ChannelResult {
    int channel = 1;          // 1-based
    bool sound = false;       // a direct sound stands out of the noise
    double arrivalMs = 0.0;   // from the start of the channel's sweep (sound only)
    double confidence = 0.0;  // 0 .. 1
    bool broadPeak = false;   // arrival peak wider than kBroadPeakMs: less certain
    double peakWidthMs = 0.0; // the arrival peak's width at half its height
    int polarity = 0;         // 1, -1 (0 without sound)
    double levelDb = 0.0;     // mean level over the passband, dB re the sweep
    double passLowHz = 0.0, passHighHz = 0.0;
    double snrDb = 0.0;       // the sweep's level over the noise between sweeps
    double thdPercent = 0.0;  // harmonics 2 .. 5 over the fundamental, in the passband,
                              // each harmonic's band less the noise floor's power in it
    double thdUncorrectedPercent = 0.0; // the same with the noise left in
    Response direct;          // the direct sound's window
    Response room;            // the whole room's window
    std::vector<double> impulse; // the impulse response, index 0 at the sweep's start
};

struct RunResult {
    double rate = 0;
    std::vector<ChannelResult> channels;
};

struct AnalysisOptions {
    int perOctave = 48;            // response grid
    double directMs = 6.0;         // direct window after the arrival
    double roomMs = 300.0;         // room window after the arrival (at most the gap)
    measure::Curve calibration;    // microphone calibration, subtracted when not empty
};

// The run of one microphone. The layout must pass runLayoutProblem and the
// recording recordingProblem.
RunResult analyseRun(const float *x, size_t n, const Sweep &sweep, const RunLayout &layout,
                     const AnalysisOptions &options = {});

// Several microphone positions of the same run: responses averaged by power,
// arrival times, polarity, levels and the rest from the first position.
RunResult combinePositions(const std::vector<RunResult> &positions);

// A response's magnitude and phase on `grid` from samples [start, start+len)
// of an impulse response: a window with half-Hann edges (`fadeIn`, `fadeOut`
// samples), the transform averaged by power over each grid point's share of
// the log axis, the phase with `delaySamples` taken out.
Response responseOf(const std::vector<double> &ir, long start, long len, long fadeIn, long fadeOut, double rate,
                    const std::vector<double> &grid, double delaySamples);

// Where the direct sound of an impulse response arrives: the first peak of
// the envelope (analytic signal) that reaches 0.35 of its largest value within
// [from, to), refined to a fraction of a sample by band-limited interpolation.
struct Arrival {
    double sample = 0.0;  // fractional index into the response
    double widthSamples = 0.0;
    double peak = 0.0;    // envelope at the arrival
    int sign = 0;         // sign of the largest extreme of the response within the peak
};
Arrival findArrival(const std::vector<double> &ir, long from, long to);

} // namespace kx::acoustic
