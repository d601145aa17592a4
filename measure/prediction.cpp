/*
 * Computes a channel's processing response from a parameter image and uses it to carry a
 * measurement from the settings it was taken with to other settings. takeMeasurement stores the
 * response at import beside the curve; predicted later subtracts that response and adds the
 * current one.
 */
#include "measure/prediction.h"

#include "graph/response_math.h"

namespace kx::measure {

std::vector<double> processingDb(const ParamImage &image, int c, const std::vector<double> &freq)
{
    std::vector<double> out(freq.size(), 0.0);
    channelResponseDb(image, c, freq.data(), out.data(), freq.size());
    return out;
}

ChannelMeasurement takeMeasurement(Curve measured, MeasuredWith with, const ParamImage &image, int c)
{
    ChannelMeasurement m;
    // Raw keeps zeros, so a later prediction adds the whole current response to the driver's
    // curve.
    m.atImport = with == MeasuredWith::AsSet ? processingDb(image, c, measured.freq)
                                             : std::vector<double>(measured.size(), 0.0);
    m.measured = std::move(measured);
    return m;
}

Curve predicted(const ChannelMeasurement &m, const ParamImage &image, int c, int smoothing)
{
    Curve out = smoothed(m.measured, smoothing);
    // The response is computed on the smoothed curve's frequencies; atImport is read by the same
    // index, and entries past its end count as 0.
    const std::vector<double> now = processingDb(image, c, out.freq);
    for (size_t i = 0; i < out.size(); ++i)
        out.db[i] += now[i] - (i < m.atImport.size() ? m.atImport[i] : 0.0);
    return out;
}

} // namespace kx::measure
