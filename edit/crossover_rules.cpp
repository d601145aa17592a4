/*
 * Provides free functions that share the crossover and shelf rules. storeCrossover writes a
 * channel's four fields through one FieldChanges using setPlain, so no link rule runs, and redraws
 * that side's response. The link copies walk the partners allowed by the link mode, write straight
 * into the image and send each partner's command. sendCrossover uses send's default condition,
 * whereas sendShelf sends whenever the port is open. The step functions compute frequency moves
 * for buttons and held keys.
 */
#include "edit/crossover_rules.h"

#include "link/field_changes.h"
#include "model/encodings.h"

#include <algorithm>

namespace kx {

void refreshPass(ResponseMath &response, int ch, FilterSide side)
{
    // High redraws the high pass, Low the low pass; the curve points follow either one, so the
    // combined curve stays current.
    if (side == FilterSide::High)
        response.HPF_Response_Update(ch);
    else
        response.LPF_Response_Update(ch);
    response.Curve_Points_Update(ch);
}

void sendCrossover(ConsoleCore &core, int ch, FilterSide side)
{
    core.send([&](CommandSet &c) { side == FilterSide::High ? c.CMD_HPF(ch) : c.CMD_LPF(ch); });
}

void sendShelf(ConsoleCore &core, int ch, FilterSide side)
{
    core.send([&](CommandSet &c) { side == FilterSide::High ? c.CMD_HIGH_SHELF(ch) : c.CMD_LOW_SHELF(ch); },
              SendWhen::PortOpen);
}

void storeCrossover(ConsoleCore &core, ResponseMath &response, int ch, FilterSide side, int type, int freq,
                    int slope, int off)
{
    // A channel out of range returns before any change is opened.
    if (ch < 0 || ch >= kChannels)
        return;
    using fields::FieldId;
    using fields::FieldRef;
    const bool high = side == FilterSide::High;
    // Set without the fields' rule (no link copy); the command leaves when
    // the change ends, after the response is redrawn.
    FieldChanges change(core);
    change.setPlain(FieldRef(high ? FieldId::HPF_Type : FieldId::LPF_Type, ch), type);
    change.setPlain(FieldRef(high ? FieldId::HPF_Freq : FieldId::LPF_Freq, ch), freq);
    change.setPlain(FieldRef(high ? FieldId::HPF_Slope : FieldId::LPF_Slope, ch), slope);
    // off is reduced to 0 or 1, so for example 5 is stored as 1.
    change.setPlain(FieldRef(high ? FieldId::HPF_Off : FieldId::LPF_Off, ch), off ? 1 : 0);
    // Runs while the change is still open, so the response is redrawn before the command leaves.
    refreshPass(response, ch, side);
}

namespace {
// Channels that take ch's filter edits: linked, with a mode that carries filters.
template <class Fn> void forFilterPartners(const Store &s, int ch, Fn &&fn)
{
    if (ch < 0 || ch >= kChannels)
        return;
    // Only link modes 0 and 2 carry filters; mode 1 carries the equaliser alone.
    if (s.Link_Mode[ch] != 0 && s.Link_Mode[ch] != 2)
        return;
    // Partners come from row ch of Link_Table, and ch itself is skipped.
    for (int i = 0; i < kChannels; ++i)
        if (s.Link_Table[ch][i] && i != ch)
            fn(i);
}
} // namespace

void copyCrossover(ParamImage &img, FilterSide side, int dst, int src)
{
    if (side == FilterSide::High) {
        // These are plain assignments to the image, not FieldChanges, so no field rule runs for
        // the copied values.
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

void crossoverLinkCopy(ConsoleCore &core, int ch, FilterSide side)
{
    forFilterPartners(core.store, ch, [&](int i) {
        // The copy comes before the send, so the partner's command carries the copied values.
        copyCrossover(core.store.Param_Image, side, i, ch);
        sendCrossover(core, i, side);
    });
}

void shelfLinkCopy(ConsoleCore &core, int ch, FilterSide side)
{
    forFilterPartners(core.store, ch, [&](int i) {
        copyShelf(core.store.Param_Image, side, i, ch);
        sendShelf(core, i, side);
    });
}

int freqStepUp(int f, bool boosted)
{
    // The input is clamped first, so a stored value out of range steps from the nearest bound.
    f = std::clamp(f, kFreqMin, kFreqMax);
    if (!boosted)
        return std::min(f + 1, kFreqMax);
    // Boosted steps upward: 500 becomes 511, 998 becomes 1009, 999 becomes 1100, 19898 becomes
    // 19999, and 19899 becomes 19901, capped at kFreqMax.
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
    // Boosted steps downward: 1002 becomes 901, 1001 becomes 990, 102 becomes 91, 101 becomes 99,
    // 22 becomes 20, and 21 or lower goes to kFreqMin.
    if (f >= 1002)
        return f - 101;
    if (f >= 102)
        return f - 11;
    if (f >= 22)
        return f - 2;
    return kFreqMin;
}

} // namespace kx
