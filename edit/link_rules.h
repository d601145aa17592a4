// The left/right link: a sync copies one side's settings to the channel(s)
// playing the mirror-image role and links them; from then on the editors copy
// EQ and filter edits across (the band copy here, the crossover and shelf
// copies in edit/crossover_rules.h). Links live only in the console, never
// on the machine or in files. Plain functions over the store.
#pragma once

#include "link/console_core.h"

#include <array>
#include <functional>

namespace kx {

// Mirror roles (Output_Role values), searched in this order. Subwoofer (18),
// CEN-FULL (19) and OFF (28) have none.
struct MirrorPair {
    uint8_t left, right;
};
extern const std::array<MirrorPair, 13> kMirrorPairs;

// Link_Mode values: what a link carries from its channel.
enum LinkModeValue : uint8_t { LinkEqAndFilters = 0, LinkEqOnly = 1, LinkFiltersOnly = 2 };

// Copies channel src's settings into channel dst by mode: 0 shelves,
// crossovers, EQ bypass and the 31 bands; 1 EQ bypass and bands; 2 shelves
// and crossovers. Store only.
void Sync_Copy(Store &s, int dst, int src, int mode);

// The sync of channel c with the base side (0 left gives, 1 right gives) and
// the mode chosen: copies, sets both Link_Table entries and the partner's
// Link_Mode, and calls `received` with each channel that received settings,
// right after its copy. c and its role are taken once, at the start, so a
// re-selection made by `received` does not change what follows.
// Returns how many links were made.
int linkSync(Store &s, int c, int base, int mode, const std::function<void(int)> &received);

// What a channel that received settings by a sync sends, when synchronised:
// its 31 bands, both crossovers, then by its Link_Mode the bypass flag and
// the two shelves, so the machine ends equal to the store.
void sendSyncedChannel(ConsoleCore &core, int ch);

// CMD_EQ_BAND (c, b) of the stored band, when the link allows it.
void sendBand(ConsoleCore &core, int c, int b);

// Copies band b of channel c (frequency, gain, Q) to every channel linked to
// c whose link covers the equaliser (c's Link_Mode 0 or 1), sending each
// copy's CMD_EQ_BAND as it is made.
void EQ_Band_Link_Copy(ConsoleCore &core, int c, int b);

// The channel to which c's band edits are copied (the first linked to c,
// when c's Link_Mode covers the equaliser), or -1.
int eqPartnerOf(const Store &s, int c);

// Removes the link between c and j in both directions (the link button's
// click); the link dialog's base and applied flag are reset.
void unlinkPair(ConsoleCore &core, int c, int j);

// The tail of every band edit of channel c: the link copies (their frames
// first), then the band's own CMD_EQ_BAND. Makes b the current band.
void commitBandFrames(ConsoleCore &core, int c, int b);

} // namespace kx
