// Everything a user's edit can change, as one flat byte string: the 4096
// bytes of the parameter image, then the console-side state kept beside it
// (saved band gains, left/right links, strip groups, solo, master mute).
// Undo records and compares work on these offsets; the views' own state
// (selected channel and band, PEQ/GEQ, delay unit, language) is not in here.
#pragma once

#include "model/store.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kx {

namespace side {
// Offsets after the image (kImageSize + ...). EQ_Saved_Gain is packed
// little-endian, as the image's 16-bit fields are.
constexpr int EQ_Saved_Gain = 0;                                   // u16 [10][31]
constexpr int Link_Table = EQ_Saved_Gain + 2 * kChannels * kBands; // u8 [10][10]
constexpr int Link_Mode = Link_Table + kChannels * kChannels;      // u8 [10]
constexpr int Link_Base = Link_Mode + kChannels;                   // u8
constexpr int Link_Applied = Link_Base + 1;                        // u8
constexpr int Sync_Groups = Link_Applied + 1;                      // u8 [10][4]
constexpr int Solo_State = Sync_Groups + kChannels * 4;            // u8 [10]
constexpr int Master_Mute_On = Solo_State + kChannels;             // u8
constexpr int Size = Master_Mute_On + 1;
} // namespace side

constexpr int kEditStateSize = kImageSize + side::Size;

using EditState = std::array<uint8_t, kEditStateSize>;

// The store's editable state as bytes.
void captureEditState(const Store &store, EditState &out);
// One byte of the editable state written back into the store.
void writeEditByte(Store &store, int offset, uint8_t value);
// The one output channel (0..9) whose fields these offsets all belong to,
// or -1 when they span channels or touch fields of no channel (matrix,
// sources, master, noise gate).
int editChannelOf(const std::vector<uint16_t> &offsets);
// The bytes of the one field element that holds `offset`: its first byte
// and its width (2 for the image's 16-bit fields and the saved band gains,
// else 1; a reserved image byte is an element of its own).
struct EditSpan {
    int first = 0;
    int width = 1;
};
EditSpan editSpanOf(int offset);
// The byte at `offset` as the store holds it now.
uint8_t readEditByte(const Store &store, int offset);

} // namespace kx
