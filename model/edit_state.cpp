/*
 * Treats the console's editable state as one flat byte array: the parameter image, then side data
 * (saved EQ gains low byte first, link table, link modes, link base, link applied flag, sync
 * groups, solo states, master mute). captureEditState copies the whole state into that layout;
 * readEditByte and writeEditByte reach single bytes of it in the store itself; editSpanOf and
 * editChannelOf map offsets back to field elements and output channels. captureEditState writes
 * the side data in the same order that the side:: offsets decoded by sideByte describe, so the
 * same offset names the same byte in all of them.
 */
#include "model/edit_state.h"

#include "model/field_table.h"

#include <cstring>
#include <iterator>

namespace kx {

namespace {
// Maps a side offset k, counted from the end of the image, to its store byte by range checks in
// layout order: Link_Table in rows of kChannels, Sync_Groups in rows of 4, and anything from
// Master_Mute_On up resolving to the mute byte.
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
            // Gains are written low byte first: 0x1234 is stored as 0x34, then 0x12.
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
        // Gain bytes start at k = 0; even k is the low byte of gain k/2, whose channel is word /
        // kBands and band word % kBands.
        return k % 2 == 0 ? uint8_t(v & 0xFF) : uint8_t(v >> 8);
    }
    // The cast only lets the read share sideByte; the byte is read, not written.
    return *sideByte(const_cast<Store &>(s), k);
}

void writeEditByte(Store &s, int offset, uint8_t value)
{
    // Offsets outside the editable state are ignored.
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
        // Replaces one byte of the 16-bit gain and keeps the other: writing 0xAB to the low byte
        // of 0x1234 gives 0x12AB.
        v = k % 2 == 0 ? uint16_t((v & 0xFF00) | value) : uint16_t((v & 0x00FF) | (value << 8));
        return;
    }
    *sideByte(s, k) = value;
}

EditSpan editSpanOf(int offset)
{
    // Defaults to the single byte, which is also the answer for an offset out of range.
    EditSpan span{offset, 1};
    if (offset < 0 || offset >= kEditStateSize)
        return span;
    if (offset < kImageSize) {
        const fields::ByteOwner owner = fields::ownerOf(offset);
        if (owner.kind == fields::ByteOwner::Element) {
            // A byte inside a multi-byte element spans the whole element; image bytes that belong
            // to no element stay one byte wide.
            span.first = offset - owner.byteInElement;
            span.width = fields::field(owner.ref.id).width;
        }
        return span;
    }
    const int k = offset - kImageSize;
    if (k < side::Link_Table) {
        // Gain bytes pair up: k = 5 gives first = kImageSize + 4 and width 2. The other side bytes
        // stay one byte wide.
        span.first = kImageSize + (k & ~1);
        span.width = 2;
    }
    return span;
}

namespace {
// The field element at one byte of the editable state; invalid for a
// reserved byte.
fields::FieldRef editRefOf(int offset)
{
    if (offset < kImageSize) {
        const fields::ByteOwner owner = fields::ownerOf(offset);
        return owner.kind == fields::ByteOwner::Element ? owner.ref : fields::FieldRef{};
    }
    using F = fields::FieldId;
    struct Side {
        int start;
        F id;
    };
    // In offset order: the last one starting at or before the byte holds it.
    static const Side kSide[] = {
        {side::EQ_Saved_Gain, F::EQ_Saved_Gain}, {side::Link_Table, F::Link_Table},
        {side::Link_Mode, F::Link_Mode},         {side::Link_Base, F::Link_Base},
        {side::Link_Applied, F::Link_Applied},   {side::Sync_Groups, F::Sync_Groups},
        {side::Solo_State, F::Solo_State},       {side::Master_Mute_On, F::Master_Mute_On},
    };
    const int k = offset - kImageSize;
    // The table is in offset order, so the search runs from the end and stops at the first start
    // at or before k.
    for (int i = int(std::size(kSide)) - 1; i >= 0; --i)
        if (k >= kSide[i].start)
            return fields::elementAt(kSide[i].id, (k - kSide[i].start) / fields::field(kSide[i].id).width);
    return {};
}

// The channel of one byte of the editable state: the first index of a
// field counted by output channel (and by no second channel); -1 for none.
int channelOf(int offset)
{
    const fields::FieldRef r = editRefOf(offset);
    if (!fields::valid(r))
        return -1;
    const fields::Field &f = fields::field(r.id);
    // Only a field whose first dimension is the output channel counts; a field with another
    // channel dimension further on gives -1, since its bytes do not belong to a single channel.
    if (f.rank < 1 || f.dims[0] != fields::Dim::Channel)
        return -1;
    for (int k = 1; k < f.rank; ++k)
        if (f.dims[size_t(k)] == fields::Dim::Channel)
            return -1;
    return r.at[0];
}
} // namespace

// Returns the one channel that all offsets share; an offset without a channel, two different
// channels or an empty list give -1.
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
