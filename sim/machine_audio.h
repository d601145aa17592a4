// The simulated machine's audio: what its ten outputs play for the signals
// at its inputs, from its parameter image. Input row i of the selected source
// goes through the input gain, the input's polarity and the mix matrix to
// each output; per output the 31 bands and the two fixed sections (unless the
// EQ is bypassed), both crossovers and both shelves, the channel level,
// polarity, mute, delay and the master level.
//
// The filters are built from the graph's own definitions
// (graph/response_math.h, channelResponseDb): each output's magnitude is
// exactly the drawn curve, with the minimum phase that goes with it (as any
// recursive filter has), applied as a long FIR by FFT. The delay is the
// stored sound path, 0.0294176 ms per centimetre, applied exactly.
#pragma once

#include "model/param_image.h"

#include <complex>
#include <vector>

namespace kx::sim {

class MachineAudio
{
public:
    // `rate` in Hz (44100, 48000 or 96000).
    MachineAudio(const ParamImage &image, double rate);

    double rate() const { return rate_; }
    // Linear gain from input row i (0..7) of the selected source to output c:
    // input gain, input polarity, matrix level, channel level and polarity,
    // mute, master. 0 when the matrix point is off.
    double gain(int input, int c) const;
    // Output c's delay, seconds.
    double delaySeconds(int c) const;
    // Output c's filter (no gain, no delay) as a minimum-phase FIR, designed
    // when first asked for.
    const std::vector<double> &filter(int c) const;

    // The ten outputs for `inputs` (up to eight rows, equal lengths), each
    // `inputs` long plus `tailSamples`.
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>> &inputs, size_t tailSamples) const;

private:
    ParamImage image_;
    double rate_;
    size_t firLength_ = 0;
    mutable std::vector<std::vector<double>> fir_;
};

// A minimum-phase FIR of n taps (n even) whose magnitude at frequency
// k * rate / n is 10^(db[k]/20), k = 0 .. n/2 (real cepstrum, folded).
std::vector<double> minimumPhaseFir(const std::vector<double> &db, size_t n);

} // namespace kx::sim
