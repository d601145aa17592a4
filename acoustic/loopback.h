// A loopback channel: an output wired straight back to an input, played and
// recorded with the run. What it recorded against what it played gives the
// whole system's delay (output to input, the same on every channel of one
// stream) and, over the run, the drift between the input's and the output's
// clocks. Plain functions on sample buffers.
#pragma once

#include <QString>
#include <cstddef>

namespace kx::acoustic {

constexpr double kMaxLoopbackDelaySeconds = 2.0;
constexpr double kMaxDriftPpm = 1000.0;

struct LoopbackTiming {
    bool ok = false;
    QString error;              // why not, when !ok
    double delaySamples = 0.0;  // played frame 0 comes back this many frames later
    double delayMs = 0.0;
    // How fast the delay grows, in millionths of a frame per frame: positive
    // when the input's clock runs fast against the output's.
    double driftPpm = 0.0;
    int segments = 0;           // pieces of the run timed for the drift
    double residualSamples = 0.0; // RMS of the pieces' delays about the fitted line
};

// `played`: what the loopback output played (frame 0 at the stream's start);
// `recorded`: what its input recorded on the same stream. The delay is
// searched from 0 to `maxDelaySeconds`. The played signal must be broadband
// (sweeps, noise) and sound over most of the run for the drift.
LoopbackTiming loopbackTiming(const float *played, size_t playedCount, const float *recorded, size_t recordedCount,
                              double rate, double maxDelaySeconds = 1.0);

} // namespace kx::acoustic
