// Test signals for the live analyser: periodic pink noise and a sine, played
// in blocks by the audio thread. No widgets.
//
// The pink noise is made in the frequency domain over one period of 2^k
// samples: every bin from the lowest to the highest frequency gets the
// magnitude 1/sqrt(f) (equal power per octave) and a random phase from the
// seed; an inverse FFT gives the period, which repeats. An analysis frame of
// the same length therefore always holds whole periods: its spectrum is the
// noise's exact spectrum, with no window to smear it and no variance from
// frame to frame.
//
// Levels are dBFS where 0 dBFS is full scale 1.0: LevelKind says whether the
// level names the RMS (a full-scale sine is then -3.01 dBFS) or the peak.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx::acoustic {

enum class LevelKind { Rms, Peak };

constexpr int kMinPinkPeriodLog2 = 12, kMaxPinkPeriodLog2 = 20; // 4096 .. 1048576 samples
constexpr double kMinSignalLevelDbfs = -90.0, kMaxSignalLevelDbfs = 0.0;
constexpr double kMinSignalRate = 8000.0, kMaxSignalRate = 192000.0;

struct PinkNoiseSettings {
    double rate = 48000.0;
    int periodLog2 = 16;          // the period is 2^periodLog2 samples (65536: 1.37 s at 48 kHz)
    double levelDbfs = -20.0;
    LevelKind kind = LevelKind::Rms;
    double lowHz = 10.0;          // bins below are silent (DC always)
    double highHz = 0.0;          // bins above are silent; 0: up to half the rate
    double topHz() const { return highHz > 0 ? highHz : rate / 2; }
    uint32_t seed = 1;
    size_t period() const { return size_t(1) << periodLog2; }
};

// Empty when the settings can be made, else what is wrong, in words.
QString pinkNoiseProblem(const PinkNoiseSettings &s);

// One period of the noise at exactly the level asked for (valid settings
// only). Pink noise's crest factor is about 12 dB, so an RMS level above
// about -12 dBFS peaks past full scale: SignalGenerator refuses to play that.
std::vector<float> makePinkNoise(const PinkNoiseSettings &s);

// Plays a signal in blocks from the audio thread: fill() never allocates,
// locks, logs or waits. Set on another thread before a stream starts, never
// while one plays it.
class SignalGenerator
{
public:
    SignalGenerator() = default;
    // Periodic pink noise (settings checked by pinkNoiseProblem; an invalid
    // one leaves the generator silent and returns false).
    bool setPinkNoise(const PinkNoiseSettings &s);
    // A sine of `hz` (above 0, below half the rate) at `levelDbfs` (RMS or peak).
    bool setSine(double rate, double hz, double levelDbfs, LevelKind kind);
    void setSilent();

    // Audio thread: the next `frames` samples into out[i * stride], i < frames.
    void fill(float *out, size_t frames, size_t stride = 1) noexcept;

    bool silent() const { return mode_ == Mode::Silent; }
    // The played signal's peak, full scale 1.0 (for the caller's level cap).
    double peak() const { return peak_; }

private:
    enum class Mode { Silent, Periodic, Sine };
    Mode mode_ = Mode::Silent;
    std::vector<float> period_;
    size_t at_ = 0;
    double amplitude_ = 0, phase_ = 0, step_ = 0; // sine: radians per sample
    double peak_ = 0;
};

} // namespace kx::acoustic
