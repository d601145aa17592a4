/*
 * Carries out the left/right link over the store. The mirror-pair table decides which roles pair
 * up, linkSync copies settings with Sync_Copy and marks both Link_Table entries, and the send
 * functions push the receiving channels to the machine. Once a link exists, each band edit ends in
 * commitBandFrames: it sets the current band, copies the band to every linked channel with
 * EQ_Band_Link_Copy, and sends those copies before the edited channel's own band. Link modes 0, 1
 * and 2 select what a copy carries, and eqPartnerOf and unlinkPair read and clear the same
 * Link_Table.
 */
#include "edit/link_rules.h"

#include "edit/crossover_rules.h"
#include "link/field_changes.h"

namespace kx {

// Each entry pairs a left role with its right role; base 0 makes the left one the giving side,
// base 1 the right one. Role codes 18, 19 and 28 appear in no pair, so channels in those roles
// never find a partner in linkSync.
const std::array<MirrorPair, 13> kMirrorPairs = {{{0, 4},
                                                  {1, 5},
                                                  {2, 6},
                                                  {3, 7},
                                                  {8, 12},
                                                  {9, 13},
                                                  {10, 14},
                                                  {11, 15},
                                                  {16, 17},
                                                  {20, 24},
                                                  {21, 25},
                                                  {22, 26},
                                                  {23, 27}}};

void Sync_Copy(Store &s, int dst, int src, int mode)
{
    // Out-of-range indices and a copy onto itself do nothing. A mode outside 0..2 passes this
    // check but matches neither branch below, so it copies nothing.
    if (dst < 0 || dst >= kChannels || src < 0 || src >= kChannels || dst == src)
        return;
    ParamImage &img = s.Param_Image;
    // Modes 0 and 2 copy both shelves and both crossovers, the high side first.
    if (mode == LinkEqAndFilters || mode == LinkFiltersOnly)
        for (FilterSide side : {FilterSide::High, FilterSide::Low}) {
            copyShelf(img, side, dst, src);
            copyCrossover(img, side, dst, src);
        }
    if (mode == LinkEqAndFilters || mode == LinkEqOnly) {
        // Modes 0 and 1 copy the bypass flag and every band's frequency, gain and Q.
        img.EQ_Enable(dst) = img.EQ_Enable(src);
        for (int b = 0; b < kBands; ++b) {
            img.EQ_Freq(dst, b) = img.EQ_Freq(src, b);
            img.EQ_Gain(dst, b) = img.EQ_Gain(src, b);
            img.EQ_Q(dst, b) = img.EQ_Q(src, b);
        }
    }
}

int linkSync(Store &s, int c, int base, int mode, const std::function<void(int)> &received)
{
    if (c < 0 || c >= kChannels)
        return 0;
    // The role is read once here, so the callbacks below cannot change which pairs match.
    const uint8_t role = s.Param_Image.Output_Role(c);
    const auto link = [&](int a, int b) {
        s.Link_Table[a][b] = 1;
        s.Link_Table[b][a] = 1;
    };
    // c on the giving side: every channel of the mirror role receives c's
    // settings. Only when that links nothing, c on the taking side: c
    // receives the settings of its mirror channel(s).
    int links = 0;
    for (const bool cGives : {true, false}) {
        for (const MirrorPair &p : kMirrorPairs) {
            // Example: base 0 and c in role 4. Role 4 is no left role, so the giving pass links
            // nothing. The taking pass matches pair {0, 4}, and c receives from each channel in
            // role 0; when several qualify, each copy overwrites the last and c ends with the
            // highest-indexed one's settings.
            const uint8_t giving = base == 0 ? p.left : p.right;
            const uint8_t taking = base == 0 ? p.right : p.left;
            if (role != (cGives ? giving : taking))
                continue;
            for (int i = 0; i < kChannels; ++i) {
                if (i == c || s.Param_Image.Output_Role(i) != (cGives ? taking : giving))
                    continue;
                // Link_Mode is stored on the other channel i in both passes, while dst is i only
                // when c gives.
                const int dst = cGives ? i : c;
                Sync_Copy(s, dst, cGives ? c : i, mode);
                s.Link_Mode[i] = uint8_t(mode);
                link(c, i);
                ++links;
                // received runs after the copy, the mode and the link are stored, so it sees this
                // pair finished.
                received(dst);
            }
        }
        // The taking pass runs only when the giving pass made no link.
        if (links)
            break;
    }
    return links;
}

void sendSyncedChannel(ConsoleCore &core, int ch)
{
    // Nothing is sent unless the session's Link_State is 2.
    if (ch < 0 || ch >= kChannels || core.session.Link_State != 2)
        return;
    // Bands and crossovers go out whatever the mode; the bypass flag and the shelves go out only
    // for the modes that copied them.
    for (int b = 0; b < kBands; ++b)
        sendBand(core, ch, b);
    sendCrossover(core, ch, FilterSide::High);
    sendCrossover(core, ch, FilterSide::Low);
    const int mode = core.store.Link_Mode[ch];
    if (mode == LinkEqAndFilters || mode == LinkEqOnly)
        core.send([&](CommandSet &c) { c.CMD_EQ_BYPASS(ch); });
    if (mode == LinkEqAndFilters || mode == LinkFiltersOnly) {
        sendShelf(core, ch, FilterSide::High);
        sendShelf(core, ch, FilterSide::Low);
    }
}

void sendBand(ConsoleCore &core, int c, int b)
{
    core.send([&](CommandSet &cmd) { cmd.CMD_EQ_BAND(c, b); });
}

void EQ_Band_Link_Copy(ConsoleCore &core, int c, int b)
{
    if (c < 0 || c >= kChannels || b < 0 || b >= kBands)
        return;
    Store &s = core.store;
    // Link_Mode 2 links the filters only.
    if (s.Link_Mode[c] > 1)
        return;
    ParamImage &img = s.Param_Image;
    // Every channel with a nonzero Link_Table entry from c gets the band. The EQ enable flag is
    // not copied here; only Sync_Copy copies it.
    for (int k = 0; k < kChannels; ++k) {
        if (k == c || s.Link_Table[c][k] == 0)
            continue;
        img.EQ_Freq(k, b) = img.EQ_Freq(c, b);
        img.EQ_Gain(k, b) = img.EQ_Gain(c, b);
        img.EQ_Q(k, b) = img.EQ_Q(c, b);
        sendBand(core, k, b);
    }
}

int eqPartnerOf(const Store &s, int c)
{
    if (c < 0 || c >= kChannels || s.Link_Mode[c] > LinkEqOnly)
        return -1;
    // Returns the lowest-indexed linked channel; any further channels linked to c are ignored.
    for (int k = 0; k < kChannels; ++k)
        if (k != c && s.Link_Table[c][k] != 0)
            return k;
    return -1;
}

void unlinkPair(ConsoleCore &core, int c, int j)
{
    if (c < 0 || c >= kChannels || j < 0 || j >= kChannels)
        return;
    using fields::FieldId;
    using fields::FieldRef;
    // All four fields go through one FieldChanges object. Link_Base and Link_Applied take no
    // channel index, so resetting them clears the dialog state for every pair, not only for c and
    // j.
    FieldChanges change(core);
    change.set(FieldRef(FieldId::Link_Table, c, j), 0);
    change.set(FieldRef(FieldId::Link_Table, j, c), 0);
    change.set(FieldRef(FieldId::Link_Applied), 0);
    change.set(FieldRef(FieldId::Link_Base), 0xFF);
}

void commitBandFrames(ConsoleCore &core, int c, int b)
{
    if (c < 0 || c >= kChannels || b < 0 || b >= kBands)
        return;
    // Current_Band is set before the copies, so it already names b while they are made and sent.
    core.store.Current_Band = uint8_t(b);
    EQ_Band_Link_Copy(core, c, b);
    sendBand(core, c, b);
}

} // namespace kx
