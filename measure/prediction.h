// What a channel will measure with other settings: the measurement less the
// channel's processing response at the time it was measured, plus the
// processing response of the settings at hand.
#pragma once

#include "measure/curve.h"
#include "model/param_image.h"

namespace kx::measure {

// What was in the signal path while measuring.
enum class MeasuredWith {
    AsSet, // the channel as it was set then (kept at import)
    Raw,   // nothing: the driver alone
};

// One channel's measurement as the console keeps it for the session.
struct ChannelMeasurement {
    Curve measured;               // averaged and calibrated, not normalised or smoothed
    std::vector<double> atImport; // the processing response (dB) on measured.freq when it was taken
};

// Keeps the response of `image`'s channel c (as-set) or nothing (raw).
ChannelMeasurement takeMeasurement(Curve measured, MeasuredWith with, const ParamImage &image, int c);

// The processing response of channel c of `image` at each frequency, dB: EQ
// bands and fixed sections unless the EQ is bypassed, crossovers and shelves.
std::vector<double> processingDb(const ParamImage &image, int c, const std::vector<double> &freq);

// measurement - response at import + response of `image`'s channel c, on the
// measurement's frequencies. The measurement is smoothed first (smoothing as
// smoothed(): 0, 48, 24, 12, 6 or 3), the responses are added exactly, so a
// prediction with other bands differs by exactly their response.
Curve predicted(const ChannelMeasurement &m, const ParamImage &image, int c, int smoothing = 0);

} // namespace kx::measure
