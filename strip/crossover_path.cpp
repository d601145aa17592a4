#include "strip/crossover_path.h"

#include "model/encodings.h"

#include <algorithm>

namespace kx {

void refreshPass(Console &con, int ch, FilterSide side)
{
    if (side == FilterSide::High)
        con.response.HPF_Response_Update(ch);
    else
        con.response.LPF_Response_Update(ch);
    con.response.Curve_Points_Update(ch);
}

void storeCrossover(Console &con, int ch, FilterSide side, int type, int freq, int slope, int off)
{
    if (ch < 0 || ch >= kChannels)
        return;
    const auto t = uint8_t(std::clamp(type, 0, 2));
    const auto f = uint16_t(std::clamp(freq, kFreqMin, kFreqMax));
    const auto s = uint8_t(std::clamp(slope, 0, 7));
    const auto o = uint8_t(off ? 1 : 0);

    // Store, redraw the channel's response, then send what was stored.
    ParamImage &img = con.store.Param_Image;
    if (side == FilterSide::High) {
        img.HPF_Type(ch) = t;
        img.HPF_Freq(ch) = f;
        img.HPF_Slope(ch) = s;
        img.HPF_Off(ch) = o;
    } else {
        img.LPF_Type(ch) = t;
        img.LPF_Freq(ch) = f;
        img.LPF_Slope(ch) = s;
        img.LPF_Off(ch) = o;
    }
    refreshPass(con, ch, side);
    con.send([&](CommandSet &c) {
        if (side == FilterSide::High)
            c.CMD_HPF(ch);
        else
            c.CMD_LPF(ch);
    });
}

namespace {
// Channels that take ch's filter edits: linked, with a mode that carries filters.
template <class Fn> void forFilterPartners(Console &con, int ch, Fn &&fn)
{
    if (ch < 0 || ch >= kChannels)
        return;
    const Store &s = con.store;
    if (s.Link_Mode[ch] != 0 && s.Link_Mode[ch] != 2)
        return;
    for (int i = 0; i < kChannels; ++i)
        if (s.Link_Table[ch][i] && i != ch)
            fn(i);
}
} // namespace

void copyCrossover(ParamImage &img, FilterSide side, int dst, int src)
{
    if (side == FilterSide::High) {
        img.HPF_Off(dst) = img.HPF_Off(src);
        img.HPF_Type(dst) = img.HPF_Type(src);
        img.HPF_Freq(dst) = img.HPF_Freq(src);
        img.HPF_Slope(dst) = img.HPF_Slope(src);
    } else {
        img.LPF_Off(dst) = img.LPF_Off(src);
        img.LPF_Type(dst) = img.LPF_Type(src);
        img.LPF_Freq(dst) = img.LPF_Freq(src);
        img.LPF_Slope(dst) = img.LPF_Slope(src);
    }
}

void copyShelf(ParamImage &img, FilterSide side, int dst, int src)
{
    if (side == FilterSide::High) {
        img.HighShift_Freq(dst) = img.HighShift_Freq(src);
        img.HighShift_Gain(dst) = img.HighShift_Gain(src);
    } else {
        img.LowShift_Freq(dst) = img.LowShift_Freq(src);
        img.LowShift_Gain(dst) = img.LowShift_Gain(src);
    }
}

void crossoverLinkCopy(Console &con, int ch, FilterSide side)
{
    forFilterPartners(con, ch, [&](int i) {
        con.edit([&](Store &s) { copyCrossover(s.Param_Image, side, i, ch); },
                 [&](CommandSet &c) { side == FilterSide::High ? c.CMD_HPF(i) : c.CMD_LPF(i); });
    });
}

void shelfLinkCopy(Console &con, int ch, FilterSide side)
{
    forFilterPartners(con, ch, [&](int i) {
        con.edit([&](Store &s) { copyShelf(s.Param_Image, side, i, ch); },
                 [&](CommandSet &c) { side == FilterSide::High ? c.CMD_HIGH_SHELF(i) : c.CMD_LOW_SHELF(i); },
                 SendWhen::PortOpen);
    });
}

void HPF_Link_Copy(Console &con, int ch) { crossoverLinkCopy(con, ch, FilterSide::High); }
void LPF_Link_Copy(Console &con, int ch) { crossoverLinkCopy(con, ch, FilterSide::Low); }
void HighShift_Link_Copy(Console &con, int ch) { shelfLinkCopy(con, ch, FilterSide::High); }
void LowShift_Link_Copy(Console &con, int ch) { shelfLinkCopy(con, ch, FilterSide::Low); }

int freqStepUp(int f, bool boosted)
{
    f = std::clamp(f, kFreqMin, kFreqMax);
    if (!boosted)
        return std::min(f + 1, kFreqMax);
    if (f <= 998)
        return f + 11;
    if (f <= 19898)
        return f + 101;
    return std::min(f + 2, kFreqMax);
}

int freqStepDown(int f, bool boosted)
{
    f = std::clamp(f, kFreqMin, kFreqMax);
    if (!boosted)
        return std::max(f - 1, kFreqMin);
    if (f >= 1002)
        return f - 101;
    if (f >= 102)
        return f - 11;
    if (f >= 22)
        return f - 2;
    return kFreqMin;
}

} // namespace kx
