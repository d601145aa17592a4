// State of the request chains run from the poll tick, and the one busy state
// of the long transfers. Counts are in poll ticks of 20 ms; a countdown of 0
// means that chain is idle.
#pragma once

#include "model/param_image.h"

#include <cstdint>

namespace kx {

// The long sequence that owns the link, besides the read chains that the
// countdowns show.
enum class LongJob : uint8_t {
    None,
    SceneLoad,   // .SCE blocks going out, then the wait for the read-back
    AllLoad,     // .ALL blocks going out
    Upgrade,     // firmware frames going out
    Reset,       // system or factory reset with its timed progress
    FileSave,    // a read chain ended; its file dialog and save are running
    Settling,    // a transfer finished; the machine settles before the read-back
};

// What the live read is for: a single-scene file, or a compare with the
// console.
enum class LiveReadFor : uint8_t { SceneFile, Compare };

struct Transfers {
    uint8_t Sync_Request = 0;       // 1: start a read-back at the next tick
    // 1: a read-back is owed (the machine recalled a scene while another
    // transfer ran); it starts at the first tick with no transfer running.
    uint8_t Sync_After_Transfer = 0;
    uint16_t Sync_Countdown = 0;    // read-back into Param_Image (CMD_SYNC_BLOCK_READ)
    uint8_t Sync_Block = 0;
    // Repeats of the read-back's current request: after kReadBackRepeatLimit
    // (5 s of silence) the machine is taken as not answering and the link closes.
    static constexpr int kReadBackRepeatLimit = 25;
    uint8_t Sync_Repeats = 0;
    // The read-back collects the blocks here; they replace Param_Image only
    // once all 32 have arrived, so a read-back that does not finish leaves
    // the console's values as they were.
    ParamImage Sync_Image;
    uint16_t LiveRead_Countdown = 0; // live read that ends in a single-scene file
    uint8_t LiveRead_Block = 0;
    uint8_t LiveRead_Start_Countdown = 0; // ticks until a live read starts by itself
    uint16_t SceneRead_Countdown = 0;     // stored-scene read into Scene_Images
    uint8_t SceneRead_Scene = 0;
    uint8_t SceneRead_Block = 0;
    uint16_t Upgrade_Countdown = 0;  // ticks before the current firmware frame goes again

    // Repeats of the current request of the live and stored-scene reads; a
    // chain gives up after kReadRepeatLimit repeats of one request.
    static constexpr int kReadRepeatLimit = 10;
    uint8_t LiveRead_Repeats = 0;
    uint8_t SceneRead_Repeats = 0;
    // The live read collects the machine's blocks here, never in Param_Image,
    // so an edit made while it runs is not undone; the file is written from it.
    ParamImage LiveRead_Image;
    // Set when a live read starts; back to SceneFile once its end (or its
    // failure) has been announced, and when the link goes.
    LiveReadFor LiveRead_For = LiveReadFor::SceneFile;

    LongJob Long_Job = LongJob::None;

    // One transfer at a time: true while a read-back, a live or stored-scene
    // read, a load, an upgrade, a reset or the save that ends a read runs.
    bool busy() const
    {
        return Long_Job != LongJob::None || Sync_Request != 0 || Sync_Countdown != 0 ||
               LiveRead_Countdown != 0 || SceneRead_Countdown != 0 || Upgrade_Countdown != 0;
    }
    // The link went: every chain stops where it is.
    void stopChains()
    {
        Sync_Request = 0;
        Sync_After_Transfer = 0;
        Sync_Countdown = 0;
        Sync_Repeats = 0;
        LiveRead_Countdown = 0;
        LiveRead_Start_Countdown = 0;
        SceneRead_Countdown = 0;
        Upgrade_Countdown = 0;
        LiveRead_Repeats = 0;
        SceneRead_Repeats = 0;
        LiveRead_For = LiveReadFor::SceneFile;
    }
};

} // namespace kx
