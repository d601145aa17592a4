// The live analyser's engine: the microphone's spectrum in fractional-octave
// bands while pink noise (acoustic/pink_noise.h) plays, averaged, with a peak
// hold, an overall level, a clip flag and, once a calibrator has been read,
// levels in dB SPL. No widgets, no device of its own.
//
// Two sides. LiveStream::process is called by the audio device's thread: it
// plays the generator on chosen outputs and copies the microphone's channel
// into an SpscRing, and nothing else (no allocation, lock, log or wait).
// Analyser runs on the consumer's thread: it drains the ring, and every
// `hop` samples takes the last `frameLength` samples (a power of two, equal to
// the pink noise's period, so a frame holds whole periods and needs no window;
// a Hann window can be chosen for other signals)
// through one FFT, applies the microphone's calibration per bin and sums the
// bins' power into bands, each bin split between the bands its width
// overlaps, so even bands narrower than a bin read right.
//
// Averaging is of power, per band: off (each frame as it is), exponential
// with the time constants of a sound level meter (slow 1 s, fast 125 ms,
// applied per update as 1 - e^(-hop/(rate tau))), or "forever" (the mean of
// every frame since the last reset: the average of a microphone moved around
// the seats). Levels are dB re full scale 1.0 (mean square: a full-scale sine
// reads -3.01 dB), plus the calibration offset once calibrated.
#pragma once

#include "acoustic/audio_io.h"
#include "acoustic/pink_noise.h"
#include "acoustic/spsc_ring.h"
#include "measure/curve.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <vector>

namespace kx::acoustic {

enum class Averaging { Off, Slow, Fast, Forever };
// None: for the periodic pink noise (the frame holds whole periods, nothing
// to smear). Hann: for what is not periodic in the frame (a sine between
// bins, music): sidelobes fall 18 dB an octave instead of 6, the power kept
// by dividing by the window's own power.
enum class Window { None, Hann };
constexpr double kSlowSeconds = 1.0, kFastSeconds = 0.125;
// The time constant of an exponential averaging, seconds (0 for the others).
double averagingSeconds(Averaging a);

constexpr int kAnalyserResolutions[] = {3, 6, 12, 24, 48}; // bands per octave
constexpr int kMinFrameLog2 = 12, kMaxFrameLog2 = 18;
constexpr double kMaxCalibrationDb = 40.0;      // |dB| of a microphone calibration point
constexpr double kMinCalibratorDb = 60.0, kMaxCalibratorDb = 150.0;
constexpr double kMinCalibratorReadDb = -80.0;  // the calibrator must read above this (dB re full scale)
constexpr double kAnalyserClipLevel = 0.999;    // |sample| at or above: clipped

struct AnalyserSettings {
    double rate = 48000.0;
    int perOctave = 3;          // 3, 6, 12, 24 or 48
    int frameLog2 = 16;         // frame of 2^frameLog2 samples (the pink noise's period)
    size_t hop = 1920;          // samples between updates (1920: 25 per second at 48 kHz)
    Averaging averaging = Averaging::Forever;
    Window window = Window::None;
    double lowHz = 20.0;        // the bands that overlap lowHz .. highHz (31 at 1/3 octave,
    double highHz = 20000.0;    // 19.7 Hz .. 20.2 kHz), those that end below half the rate
    measure::Curve micCalibration; // the microphone's deviation (dB), subtracted; empty: none
    size_t frameLength() const { return size_t(1) << frameLog2; }
};

// Empty when the analyser can run with these settings, else what is wrong.
// The calibration curve is checked too: finite, rising frequencies, levels
// within +-kMaxCalibrationDb.
QString analyserSettingsProblem(const AnalyserSettings &s);

// One update of the display.
struct AnalyserUpdate {
    std::vector<double> centres;  // band centres, Hz: 1000 x 2^(i/n)
    std::vector<double> levelDb;  // averaged as set
    std::vector<double> peakDb;   // the highest level each band showed since the last reset
    double overallDb = -300;      // the averaged power over all bands
    bool clipped = false;         // a sample in the present frame reached kAnalyserClipLevel
    bool calibrated = false;      // levels are dB SPL
    size_t frames = 0;            // frames in the average since the last reset
    double seconds = 0;           // time since the first sample, by the samples
};

class Analyser
{
public:
    // Settings that fail analyserSettingsProblem are replaced by the
    // defaults (check first to tell the user why).
    explicit Analyser(const AnalyserSettings &settings);

    const AnalyserSettings &settings() const { return s_; }
    const std::vector<double> &centres() const { return centres_; }
    // Band edges: band i spans edges[i] .. edges[i + 1].
    const std::vector<double> &edges() const { return edges_; }

    // Consumer's thread: the samples, in order; returns the updates made.
    size_t push(const float *x, size_t n);
    // Everything waiting in the ring (one float per sample).
    size_t drain(SpscRing &ring);

    // The latest update (valid once updates() > 0).
    const AnalyserUpdate &latest() const { return u_; }
    size_t updates() const { return updates_; }

    // A new averaging starts the average afresh; peaks are kept.
    void setAveraging(Averaging a);
    // Clears the average and the peak hold (the next frame starts them).
    void reset();
    void resetPeaks();

    // The calibrator's level: the power now shown within +-1/6 octave of
    // `hz` is `splDb`; every level after reads in dB SPL. Refused (false, with
    // why) for a figure outside 60 .. 150 dB, a frequency outside the bands,
    // nothing measured yet, a clipped frame or a reading too low to be a
    // calibrator.
    bool calibrate(double splDb, double hz = 1000.0, QString *why = nullptr);
    void clearCalibration();
    bool calibrated() const { return calibrated_; }
    double calibrationOffsetDb() const { return offsetDb_; }

    // The averaged spectrum as a measurement curve (band centres, dB), like
    // one imported from a file: only bands with power in them.
    measure::Curve curve() const;

private:
    void analyseFrame();
    void publish();
    AnalyserSettings s_;
    size_t n_;
    std::vector<double> centres_, edges_;
    // Per band, the bins it takes power from: [first, first + count) in binWeight_.
    std::vector<size_t> bandFirst_, bandCount_, bandBin_;
    std::vector<double> binWeight_;   // overlap fraction x the microphone's correction
    std::vector<float> history_;      // circular, n_ samples
    size_t written_ = 0;              // samples seen
    size_t sinceFrame_ = 0;           // samples since the last frame
    size_t lastClip_ = size_t(-1);    // sample index of the last clipped sample
    std::vector<double> frame_;       // the frame in time order, windowed (Hann only)
    std::vector<double> window_;      // Hann only
    double windowPower_ = 0;          // sum of the window's squares
    std::vector<double> binPower_;    // this frame's power per bin
    std::vector<double> bandPower_;   // this frame's power per band
    std::vector<double> average_;     // averaged power per band
    std::vector<double> peak_;        // highest averaged level per band (dB re full scale)
    size_t averaged_ = 0;
    double alpha_ = 1.0;
    bool calibrated_ = false;
    double offsetDb_ = 0.0;
    size_t updates_ = 0;
    AnalyserUpdate u_;
};

// The audio device's side: per period, the generator into the chosen output
// channels (others silent) and the microphone's channel into the ring. The
// generator must not be changed while a stream runs. Nothing louder than the
// accepted peak is ever played: a generator whose peak passes it is not
// played at all (silence, and refused() is true).
class LiveStream
{
public:
    // `ringSeconds` of microphone samples can wait for the consumer;
    // `acceptedPeakDbfs` within kMinAcceptedPeakDbfs .. kMaxAcceptedPeakDbfs
    // (-60 .. 0), else nothing plays.
    LiveStream(SignalGenerator &generator, std::vector<int> outputChannels, int micChannel, double rate,
               double ringSeconds = 2.0, double acceptedPeakDbfs = -6.0);

    bool refused() const { return refused_; }

    // Audio thread: `out` holds frames x outs samples, `in` frames x ins.
    void process(float *out, int outs, const float *in, int ins, unsigned frames) noexcept;

    SpscRing &ring() { return ring_; }
    // Samples the consumer did not take in time (dropped, counted).
    size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    SignalGenerator &gen_;
    std::vector<int> outputs_;
    int mic_;
    bool refused_;
    SpscRing ring_;
    std::atomic<size_t> dropped_{0};
    float scratch_[4096];
};

} // namespace kx::acoustic
