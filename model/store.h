// The console's copy of the machine's parameters and the state kept beside it.
// One Store belongs to one console instance; nothing here is process-wide.
#pragma once

#include "model/param_image.h"

#include <array>
#include <cstdint>

namespace kx {

struct Store {
    // Live parameters, in the machine's layout.
    ParamImage Param_Image;
    // The nine scenes stored in the machine; filled only by a stored-scene read
    // that ends in saving an all-scenes file.
    std::array<ParamImage, kSceneSlots> Scene_Images;

    // Console-side state, not part of the image.
    uint8_t Current_Channel = 0;               // selected output channel 0..9
    uint8_t Current_Band = 0;                  // band last addressed 0..30
    uint16_t EQ_Saved_Gain[kChannels][kBands]; // gain kept while a band's LED switches it off
    uint8_t PEQ_Mode = 1;                      // 1 parametric display, 0 graphic
    char Scene_Names[kSceneSlots][16];         // slot names as the machine reports them
    uint8_t Scene_Name_Valid[kSceneSlots];     // 1 when the machine reported the name

    // Left/right links: Link_Table is kept symmetric.
    uint8_t Link_Table[kChannels][kChannels];
    uint8_t Link_Mode[kChannels]; // 0 EQ and filters, 1 EQ only, 2 filters only
    uint8_t Link_Base = 0;        // 0 left-hand source, 1 right-hand, 0xFF none
    uint8_t Link_Applied = 0;

    // Channel strip groups, solo and master mute.
    uint8_t Sync_Groups[kChannels][4];
    uint8_t Solo_State[kChannels];
    uint8_t Master_Mute_On = 0;
    int Delay_Unit_Cm = 1; // 1 delays in cm, 0 in ms

    Store();

    // Image defaults plus the console-side defaults that go with them
    // (EQ_Saved_Gain follows the band gains).
    void loadDefaults();
    // Names the nine slots "Mode1".."Mode9", none reported by the machine.
    void resetSceneNames();

    // After a read-back: keeps the band gains as the saved gains and puts
    // values the console cannot show back into range (source, master volume,
    // EQ bands, shelves, roles, crossover frequency/type/slope, channel
    // volume and delay); the master mute is on when every channel is muted.
    void repairAfterReadBack();

    // Writes "Mode<slot>" and a terminating 0 into the first 6 bytes of the
    // name of slot index i (0..8); the other bytes are left as they were.
    void setDefaultSceneName(int i);
};

} // namespace kx
