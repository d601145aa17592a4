#include "model/edit_state.h"

#include <cstring>

namespace kx {

namespace {
uint8_t *sideByte(Store &s, int k)
{
    using namespace side;
    // The saved gains (k < Link_Table) are 16-bit: the callers handle them.
    if (k < Link_Mode)
        return &s.Link_Table[(k - Link_Table) / kChannels][(k - Link_Table) % kChannels];
    if (k < Link_Base)
        return &s.Link_Mode[k - Link_Mode];
    if (k == Link_Base)
        return &s.Link_Base;
    if (k == Link_Applied)
        return &s.Link_Applied;
    if (k < Solo_State)
        return &s.Sync_Groups[(k - Sync_Groups) / 4][(k - Sync_Groups) % 4];
    if (k < Master_Mute_On)
        return &s.Solo_State[k - Solo_State];
    return &s.Master_Mute_On;
}
} // namespace

void captureEditState(const Store &s, EditState &out)
{
    std::memcpy(out.data(), s.Param_Image.data(), size_t(kImageSize));
    uint8_t *p = out.data() + kImageSize;
    for (int c = 0; c < kChannels; ++c)
        for (int b = 0; b < kBands; ++b) {
            const uint16_t v = s.EQ_Saved_Gain[c][b];
            *p++ = uint8_t(v & 0xFF);
            *p++ = uint8_t(v >> 8);
        }
    std::memcpy(p, s.Link_Table, sizeof s.Link_Table);
    p += sizeof s.Link_Table;
    std::memcpy(p, s.Link_Mode, sizeof s.Link_Mode);
    p += sizeof s.Link_Mode;
    *p++ = s.Link_Base;
    *p++ = s.Link_Applied;
    std::memcpy(p, s.Sync_Groups, sizeof s.Sync_Groups);
    p += sizeof s.Sync_Groups;
    std::memcpy(p, s.Solo_State, sizeof s.Solo_State);
    p += sizeof s.Solo_State;
    *p++ = s.Master_Mute_On;
}

uint8_t readEditByte(const Store &s, int offset)
{
    if (offset < kImageSize)
        return s.Param_Image[offset];
    const int k = offset - kImageSize;
    if (k < side::Link_Table) {
        const int word = k / 2;
        const uint16_t v = s.EQ_Saved_Gain[word / kBands][word % kBands];
        return k % 2 == 0 ? uint8_t(v & 0xFF) : uint8_t(v >> 8);
    }
    return *sideByte(const_cast<Store &>(s), k);
}

void writeEditByte(Store &s, int offset, uint8_t value)
{
    if (offset < 0 || offset >= kEditStateSize)
        return;
    if (offset < kImageSize) {
        s.Param_Image[offset] = value;
        return;
    }
    const int k = offset - kImageSize;
    if (k < side::Link_Table) {
        const int word = k / 2;
        uint16_t &v = s.EQ_Saved_Gain[word / kBands][word % kBands];
        v = k % 2 == 0 ? uint16_t((v & 0xFF00) | value) : uint16_t((v & 0x00FF) | (value << 8));
        return;
    }
    *sideByte(s, k) = value;
}

namespace {
// The channel of one byte of the editable state, -1 for none.
int channelOf(int offset)
{
    struct Range {
        int start, count, width; // count elements per channel of `width` bytes
    };
    // Per-channel fields: element k of channel c at start + (c * count + k) * width.
    static const Range kRanges[] = {
        {off::Output_Role, 1, 1},   {off::CH_Volume, 1, 2},      {off::CH_Mute, 1, 1},       {off::CH_Delay, 1, 2},
        {off::CH_Phase, 1, 1},      {off::EQ_Enable, 1, 1},      {off::EQ_Freq, kBands, 2},  {off::EQ_Gain, kBands, 2},
        {off::EQ_Q, kBands, 1},     {off::HPF_Freq, 1, 2},       {off::HPF_Slope, 1, 1},     {off::HPF_Off, 1, 1},
        {off::HPF_Type, 1, 1},      {off::HighShift_Freq, 1, 2}, {off::HighShift_Gain, 1, 1}, {off::LPF_Freq, 1, 2},
        {off::LPF_Slope, 1, 1},     {off::LPF_Off, 1, 1},        {off::LPF_Type, 1, 1},      {off::LowShift_Freq, 1, 2},
        {off::LowShift_Gain, 1, 1},
        {kImageSize + side::EQ_Saved_Gain, kBands, 2},
        {kImageSize + side::Link_Mode, 1, 1},
        {kImageSize + side::Sync_Groups, 4, 1},
        {kImageSize + side::Solo_State, 1, 1},
    };
    for (const Range &r : kRanges) {
        const int span = kChannels * r.count * r.width;
        if (offset >= r.start && offset < r.start + span)
            return (offset - r.start) / (r.count * r.width);
    }
    return -1;
}
} // namespace

int editChannelOf(const std::vector<uint16_t> &offsets)
{
    int channel = -1;
    for (uint16_t o : offsets) {
        const int c = channelOf(o);
        if (c < 0 || (channel >= 0 && c != channel))
            return -1;
        channel = c;
    }
    return channel;
}

} // namespace kx
