// Images the benchmarks compare: the defaults, and another scene with every
// band's gain and Q, the crossovers, levels and delays of every channel moved.
#pragma once

#include "model/param_image.h"

namespace kx::bench {

inline ParamImage defaultImage()
{
    ParamImage img;
    img.loadDefaults();
    return img;
}

inline ParamImage otherScene(const ParamImage &a)
{
    ParamImage b = a;
    for (int c = 0; c < kChannels; ++c) {
        for (int band = 0; band < kBands; ++band) {
            b.EQ_Gain(c, band) = uint16_t(100 + band);
            b.EQ_Q(c, band) = uint8_t(10 + c);
        }
        b.HPF_Freq(c) = uint16_t(80 + c);
        b.LPF_Freq(c) = uint16_t(5000 + c);
        b.CH_Volume(c) = uint16_t(500 + c);
        b.CH_Delay(c) = uint16_t(30 * c);
    }
    return b;
}

} // namespace kx::bench
