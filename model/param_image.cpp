/*
 * Fills a parameter image with defaults: loadDefaults sets each channel's role, volume, filters,
 * shelves and all 31 EQ bands, then the master volume, and leaves other fields as they are;
 * setBlock copies one 128-byte block into place.
 */
#include "model/param_image.h"

#include <cstring>

namespace kx {

const std::array<uint16_t, kBands> kDefaultEqFreq = {20,   25,   32,   40,   50,   63,    80,    100,
                                                    125,  160,  200,  250,  315,  400,   500,   630,
                                                    800,  1000, 1250, 1600, 2000, 2500,  3150,  4000,
                                                    5000, 6300, 8000, 10000, 12500, 16000, 20000};

const std::array<uint8_t, kChannels> kDefaultRoles = {1, 2, 3, 5, 6, 7, 8, 12, 19, 18};

// src must hold at least 128 bytes; b is not checked here.
void ParamImage::setBlock(int b, const uint8_t *src) { std::memcpy(block(b), src, kBlockSize); }

void ParamImage::loadDefaults()
{
    for (int c = 0; c < kChannels; ++c) {
        Output_Role(c) = kDefaultRoles[size_t(c)];
        CH_Mute(c) = 0;
        CH_Delay(c) = 0;
        CH_Volume(c) = 600;
        HPF_Type(c) = 0;
        HPF_Freq(c) = 20;
        HPF_Slope(c) = 3;
        // 1 switches the filter off, so a fresh channel starts with both filters bypassed.
        HPF_Off(c) = 1;
        LPF_Type(c) = 0;
        LPF_Freq(c) = 20000;
        LPF_Slope(c) = 3;
        LPF_Off(c) = 1;
        HighShift_Freq(c) = 20;
        HighShift_Gain(c) = 120;
        LowShift_Freq(c) = 20000;
        LowShift_Gain(c) = 120;
        for (int b = 0; b < kBands; ++b) {
            EQ_Freq(c, b) = kDefaultEqFreq[size_t(b)];
            // 150 is 0 dB ((150-150)/10), so every band starts flat.
            EQ_Gain(c, b) = 150;
            EQ_Q(c, b) = 30;
        }
    }
    // 600 is 0 dB (600/10 - 60), the top of the range.
    Master_Volume() = 600;
}

} // namespace kx
