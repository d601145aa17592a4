// State of the request chains run from the poll tick. Counts are in poll
// ticks of 20 ms; a countdown of 0 means that chain is idle.
#pragma once

#include <cstdint>

namespace kx {

struct Transfers {
    uint8_t Sync_Request = 0;       // 1: start a read-back at the next tick
    uint16_t Sync_Countdown = 0;    // read-back into Param_Image (CMD_SYNC_BLOCK_READ)
    uint8_t Sync_Block = 0;
    uint16_t LiveRead_Countdown = 0; // live read that ends in a single-scene file
    uint8_t LiveRead_Block = 0;
    uint8_t LiveRead_Start_Countdown = 0; // ticks until a live read starts by itself
    uint16_t SceneRead_Countdown = 0;     // stored-scene read into Scene_Images
    uint8_t SceneRead_Scene = 0;
    uint8_t SceneRead_Block = 0;
    uint16_t Upgrade_Countdown = 0;  // ticks before the current firmware frame goes again
    uint8_t Freq_Step_Boost = 0;     // accelerator of the frequency step buttons
    uint8_t English_Reapply = 0;     // apply English once more at the first tick
    uint8_t Source_Refresh_Pending = 0; // a source report arrived; the Matrix dialog shows it
};

} // namespace kx
