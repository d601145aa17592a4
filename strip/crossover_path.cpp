/*
 * Writes one crossover of a channel into the parameter image, clamping every value into range,
 * then recomputes the channel's response curve and sends CMD_HPF or CMD_LPF for the chosen side.
 */
#include "strip/crossover_path.h"

#include <algorithm>

namespace kx {

void storeCrossover(Console &con, int ch, FilterSide side, int type, int freq, int slope, int off)
{
    if (ch < 0 || ch >= kChannels)
        return;
    const auto t = uint8_t(std::clamp(type, 0, 2));
    // Example: a freq of 25000 is stored as 20000, and 5 is stored as 20.
    const auto f = uint16_t(std::clamp(freq, 20, 20000));
    const auto s = uint8_t(std::clamp(slope, 0, 7));
    const auto o = uint8_t(off ? 1 : 0);

    // Store, redraw the channel's response, then send what was stored.
    ParamImage &img = con.store.Param_Image;
    if (side == FilterSide::High) {
        img.HPF_Type(ch) = t;
        img.HPF_Freq(ch) = f;
        img.HPF_Slope(ch) = s;
        img.HPF_Off(ch) = o;
        con.response.HPF_Response_Update(ch);
    } else {
        img.LPF_Type(ch) = t;
        img.LPF_Freq(ch) = f;
        img.LPF_Slope(ch) = s;
        img.LPF_Off(ch) = o;
        con.response.LPF_Response_Update(ch);
    }
    con.response.Curve_Points_Update(ch);
    con.send([&](CommandSet &c) {
        if (side == FilterSide::High)
            c.CMD_HPF(ch);
        else
            c.CMD_LPF(ch);
    });
}

} // namespace kx
