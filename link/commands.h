// The console's command set: one builder per command. Builders that name a
// channel or band read the values from the store, so an editor always writes
// the store first and the command carries the stored value. Whether a command
// may go out at all (Link_State) is the caller's check; the frame writer only
// checks that the port is open.
#pragma once

#include <cstdint>

namespace kx {

class FrameWriter;
struct Store;
struct Transfers;

class CommandSet
{
public:
    CommandSet(Store &store, FrameWriter &writer, Transfers &transfers)
        : store_(store), writer_(writer), xfer_(transfers)
    {
    }

    // Write commands (payload byte 0 = 0x05).
    void CMD_SYSTEM_RESET();
    void CMD_SOURCE_SELECT();                  // Source from the store
    void CMD_INPUT_GAIN(int input);            // input 0..4
    void CMD_CHANNEL_VOLUME(int ch);
    void CMD_CHANNEL_MUTE(int ch);
    void CMD_HPF(int ch);
    void CMD_LPF(int ch);
    void CMD_EQ_BAND(int ch, int band);
    void CMD_CHANNEL_DELAY(int ch);
    void CMD_CHANNEL_PHASE(int ch);
    void CMD_EQ_BYPASS(int ch);
    // level 0..100 with bit 7 set when the crosspoint is off
    void CMD_MATRIX_POINT(int page, int input, int output, uint8_t level);
    void CMD_MASTER_VOLUME();
    void CMD_SCENE_SAVE(int slot);   // slot 1..9, name from Scene_Names[slot-1]; others send nothing
    void CMD_SCENE_RECALL(int slot); // slot 1..9
    void CMD_SCENE_DELETE(int slot); // slot 1..9
    void CMD_NOISE_GATE();
    void CMD_STORED_BLOCK_WRITE(int scene, int block, const uint8_t *data128);
    void CMD_OUTPUT_ROLES();
    void CMD_INPUT_PHASE(int page); // the eight phases of source page 0..4; others send nothing
    void CMD_LIVE_BLOCK_WRITE(int block, const uint8_t *data128);
    void CMD_HIGH_SHELF(int ch);
    void CMD_LOW_SHELF(int ch);
    void CMD_MIX_VOLUME();
    void CMD_MIX_STEP();
    void CMD_INPUT_SENSITIVITY();
    void CMD_FACTORY_RESET();
    void CMD_FIRMWARE_FRAME(uint16_t frame, const uint8_t *data512);
    void CMD_AUTO_SOURCE_SWITCH();

    // Read requests (payload byte 0 = 0x06). The three block reads also arm
    // their repeat countdown (10 ticks) and remember what they asked for.
    void CMD_SCENE_NAMES_READ();
    void CMD_STORED_BLOCK_READ(int scene, int block);
    void CMD_IDENTITY_READ();
    void CMD_LIVE_BLOCK_READ(int block);
    void CMD_SYNC_BLOCK_READ(int block);

private:
    void send(const uint8_t *payload, int length);
    // A command that carries image fields, its payload laid out by the
    // command table (link/command_table.h) from the stored values.
    void sendFields(uint8_t code, int a = 0, int b = 0);
    Store &store_;
    FrameWriter &writer_;
    Transfers &xfer_;
};

} // namespace kx
