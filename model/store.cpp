#include "model/store.h"

#include <cstring>

namespace kx {

Store::Store()
{
    std::memset(Link_Table, 0, sizeof Link_Table);
    std::memset(Link_Mode, 0, sizeof Link_Mode);
    std::memset(Sync_Groups, 0, sizeof Sync_Groups);
    std::memset(Solo_State, 0, sizeof Solo_State);
    std::memset(Scene_Names, 0, sizeof Scene_Names);
    for (auto &row : EQ_Saved_Gain)
        for (auto &g : row)
            g = 150;
    resetSceneNames();
}

void Store::loadDefaults()
{
    Param_Image.loadDefaults();
    for (int c = 0; c < kChannels; ++c)
        for (int b = 0; b < kBands; ++b)
            EQ_Saved_Gain[c][b] = 150;
}

void Store::repairAfterReadBack()
{
    ParamImage &img = Param_Image;
    if (img.Source() > 4)
        img.Source() = 0;
    // The master slider cannot show more than 0 dB; keep store and slider equal.
    if (img.Master_Volume() > 600)
        img.Master_Volume() = 600;
    const auto outside = [](int f) { return f < 20 || f > 20000; };
    const auto nearestFreq = [](int f) { return uint16_t(f < 20 ? 20 : (f > 20000 ? 20000 : f)); };
    for (int c = 0; c < kChannels; ++c) {
        // Bands and shelves to the nearest value the editors can show.
        for (int b = 0; b < kBands; ++b) {
            img.EQ_Freq(c, b) = nearestFreq(img.EQ_Freq(c, b));
            if (img.EQ_Gain(c, b) > 300)
                img.EQ_Gain(c, b) = 300;
            if (img.EQ_Q(c, b) < 4)
                img.EQ_Q(c, b) = 4;
            if (img.EQ_Q(c, b) > 100)
                img.EQ_Q(c, b) = 100;
            EQ_Saved_Gain[c][b] = img.EQ_Gain(c, b);
        }
        img.HighShift_Freq(c) = nearestFreq(img.HighShift_Freq(c));
        img.LowShift_Freq(c) = nearestFreq(img.LowShift_Freq(c));
        if (img.HighShift_Gain(c) > 240)
            img.HighShift_Gain(c) = 240;
        if (img.LowShift_Gain(c) > 240)
            img.LowShift_Gain(c) = 240;
        if (img.Output_Role(c) > 28)
            img.Output_Role(c) = 28;
        if (outside(img.HPF_Freq(c)))
            img.HPF_Freq(c) = 20;
        if (img.HPF_Type(c) > 2)
            img.HPF_Type(c) = 0;
        if (img.HPF_Slope(c) > 7)
            img.HPF_Slope(c) = 3;
        if (outside(img.LPF_Freq(c)))
            img.LPF_Freq(c) = 20000;
        if (img.LPF_Type(c) > 2)
            img.LPF_Type(c) = 0;
        if (img.LPF_Slope(c) > 7)
            img.LPF_Slope(c) = 3;
        if (img.CH_Volume(c) > 600)
            img.CH_Volume(c) = 600;
        if (img.CH_Delay(c) > 668)
            img.CH_Delay(c) = 0;
    }
}

void Store::setDefaultSceneName(int i)
{
    const char name[6] = {'M', 'o', 'd', 'e', char('1' + i), 0};
    std::memcpy(Scene_Names[i], name, sizeof name);
}

void Store::resetSceneNames()
{
    for (int i = 0; i < kSceneSlots; ++i) {
        setDefaultSceneName(i);
        Scene_Name_Valid[i] = 0;
    }
}

} // namespace kx
