// kestrix-sim --audio: the simulated machine in a sound server's loop. What
// the console plays on a sink is recorded from its monitor, goes through the
// machine's present parameter image (sim/machine_audio.h) and a car
// (sim/car.h) to one microphone position, and is played into the sink whose
// monitor the console records as its microphone.
//
// Linear throughout: each machine input row's response to the microphone
// (the machine's filters, matrix, levels, delays and polarity, then the
// car's speakers, paths, reflections and modes) is worked out once per image
// and applied by a partitioned convolution; the speakers' distortion is left
// out, the microphone's noise added. The latency is fixed: the output is
// primed with that much silence and stays that far behind as long as the
// processing keeps up (an underrun is counted and reported).
#pragma once

#include "model/param_image.h"
#include "sim/car.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

namespace kx::acoustic {
class SpscRing;
}

namespace kx::sim {

// The response of the microphone at position `p` to a unit impulse on machine
// input row r (r < rows), cut where it has rung out. Rows that reach no
// speaker are empty.
std::vector<std::vector<float>> rowResponses(const ParamImage &image, const Car &car, int p, double rate, int rows);

// Uniformly partitioned overlap-save convolution: each row through its own
// response, summed into one output, `block` frames at a time.
class RowConvolver
{
public:
    RowConvolver(const std::vector<std::vector<float>> &responses, size_t block);
    size_t block() const { return block_; }
    // `rows[r]` points at `block` samples of row r (rows() of them); `out` gets `block`.
    void process(const std::vector<const float *> &rows, float *out);
    int rows() const { return int(parts_.size()); }
    // Takes over the input heard so far, so that a new response follows on
    // from an old one without a gap.
    void adoptHistory(const RowConvolver &old);

private:
    size_t block_;
    std::vector<std::vector<std::vector<std::complex<double>>>> parts_; // [row][partition] spectra
    std::vector<std::vector<std::vector<std::complex<double>>>> history_; // [row][slot] input spectra
    std::vector<std::vector<double>> last_; // [row] the previous block
    size_t at_ = 0;
};

struct BridgeOptions {
    QString inputDevice = QStringLiteral("kx_out.monitor"); // what the console plays
    QString outputDevice = QStringLiteral("kx_micbus");     // what its microphone records
    double rate = 48000;
    int inputChannels = 0;    // 0: as many as the input device has (at most 8 go to the machine)
    int position = 0;         // the car's microphone position
    int loopbackChannel = 0;  // 1-based input channel copied to output channel 2; 0: none
    unsigned block = 512;
    unsigned primeBlocks = 16; // the fixed latency, in blocks (170 ms at 48 kHz)
    double noiseDbfs = 0;     // the microphone's noise, RMS; 0: from the car's SNR against -20 dBFS
    uint32_t seed = 1;
};

class AudioBridge
{
public:
    AudioBridge();
    ~AudioBridge();
    // Opens the devices (RtAudio, PulseAudio) and starts. False with why.
    bool start(const BridgeOptions &options, const Car &car, const ParamImage &image, QString *why);
    // The machine's image changed: the responses are worked out again off
    // the audio path and swapped in at a block's edge.
    void setImage(const ParamImage &image);
    void stop();
    // Set when the device failed or the stream ended: what happened.
    QString error() const;
    bool failed() const;
    long underruns() const;
    long overflows() const;
    size_t framesProcessed() const;
    double latencyMs() const;
    QString description() const; // the devices and channels, one line

    struct State; // shared with the threads

private:
    std::unique_ptr<State> s_;
};

} // namespace kx::sim
