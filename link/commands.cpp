/*
 * Builds the payload of each console command and hands it to the frame writer. Fixed-layout
 * commands (resets, scene slots, matrix points, block and firmware transfers, read requests) put
 * their bytes together here, after a write or read mark. Commands that carry fields go through
 * sendFields, where the write command table lays the payload out from the stored parameter image,
 * so the store must already hold the values. The three block reads also record what they asked for
 * in the transfer state and arm its repeat countdown.
 */
#include "link/commands.h"

#include "link/command_table.h"
#include "link/frame_codec.h"
#include "link/protocol.h"
#include "link/transfers.h"
#include "model/debug_trace.h"
#include "model/field_table.h"
#include "model/store.h"

#include <cstring>

namespace kx {

using namespace proto;

namespace {
// Split a 16-bit value into its low and high bytes, for the big-endian firmware frame number.
inline uint8_t lo(uint16_t v) { return uint8_t(v & 0xFF); }
inline uint8_t hi(uint16_t v) { return uint8_t(v >> 8); }
} // namespace

void CommandSet::send(const uint8_t *payload, int length) { writer_.send_frame(payload, length); }

void CommandSet::sendFields(uint8_t code, int a, int b)
{
    // A code with no write entry in the table sends nothing.
    const commands::CommandInfo *info = commands::find(kWrite, code);
    if (!info)
        return;
    commands::Call call;
    call.id = fields::CommandId(code);
    // The argument count comes from the table entry. The caller's a and b fill the first two slots
    // and the third stays 0, so a command that takes fewer indexes gets zeros it does not read.
    call.argc = info->argc;
    call.args = {{int8_t(a), int8_t(b), 0}};
    // The values sent come from Param_Image; a and b only choose which channel or band the table
    // lays out.
    const QByteArray p = commands::payloadOf(call, store_.Param_Image);
    send(reinterpret_cast<const uint8_t *>(p.constData()), p.size());
}

void CommandSet::CMD_SYSTEM_RESET()
{
    const uint8_t p[] = {kWrite, SystemReset, 0x01};
    send(p, sizeof p);
}

void CommandSet::CMD_SOURCE_SELECT()
{
    sendFields(SourceSelect);
}

void CommandSet::CMD_INPUT_GAIN(int input)
{
    sendFields(InputGain, input);
}

void CommandSet::CMD_CHANNEL_VOLUME(int ch)
{
    sendFields(ChannelVolume, ch);
}

void CommandSet::CMD_CHANNEL_MUTE(int ch)
{
    sendFields(ChannelMute, ch);
}

void CommandSet::CMD_HPF(int ch)
{
    sendFields(Hpf, ch);
}

void CommandSet::CMD_LPF(int ch)
{
    sendFields(Lpf, ch);
}

void CommandSet::CMD_EQ_BAND(int ch, int band)
{
    sendFields(EqBand, ch, band);
}

void CommandSet::CMD_CHANNEL_DELAY(int ch)
{
    sendFields(ChannelDelay, ch);
}

void CommandSet::CMD_CHANNEL_PHASE(int ch)
{
    sendFields(ChannelPhase, ch);
}

void CommandSet::CMD_EQ_BYPASS(int ch)
{
    sendFields(EqBypass, ch);
}

void CommandSet::CMD_MATRIX_POINT(int page, int input, int output, uint8_t level)
{
    // 0..100 on at that level; bit 7 set switches the point off.
    if (!(level & 0x80) && level > 100) {
        // For example, level 130 with bit 7 clear is traced and sent as 100, while 0x85 keeps bit
        // 7 set and goes out unchanged as an off point.
        KX_TRACE(level) << "->" << 100;
        level = 100;
    }
    const uint8_t p[] = {kWrite, MatrixPoint, uint8_t(page), uint8_t(input), uint8_t(output), level};
    send(p, sizeof p);
}

void CommandSet::CMD_MASTER_VOLUME()
{
    sendFields(MasterVolume);
}

void CommandSet::CMD_SCENE_SAVE(int slot)
{
    // slot - 1 indexes Scene_Names, so any slot outside 1..kSceneSlots returns before the array is
    // read.
    if (slot < 1 || slot > kSceneSlots)
        return;
    // The 19 bytes are mark, code, slot, then the slot's 16-byte name; slot 3 copies
    // Scene_Names[2] into bytes 3..18.
    uint8_t p[19] = {kWrite, SceneSave, uint8_t(slot)};
    std::memcpy(p + 3, store_.Scene_Names[slot - 1], 16);
    send(p, sizeof p);
}

void CommandSet::CMD_SCENE_RECALL(int slot)
{
    const uint8_t p[] = {kWrite, SceneRecall, uint8_t(slot)};
    send(p, sizeof p);
}

void CommandSet::CMD_SCENE_DELETE(int slot)
{
    const uint8_t p[] = {kWrite, SceneDelete, uint8_t(slot)};
    send(p, sizeof p);
}

void CommandSet::CMD_NOISE_GATE()
{
    sendFields(NoiseGate);
}

void CommandSet::CMD_STORED_BLOCK_WRITE(int scene, int block, const uint8_t *data128)
{
    // Mark, code, scene and block, then one block of kBlockSize bytes, all of which data128 must
    // supply.
    uint8_t p[4 + kBlockSize] = {kWrite, StoredBlock, uint8_t(scene), uint8_t(block)};
    std::memcpy(p + 4, data128, kBlockSize);
    send(p, sizeof p);
}

void CommandSet::CMD_OUTPUT_ROLES()
{
    sendFields(OutputRoles);
}

void CommandSet::CMD_INPUT_PHASE(int page)
{
    if (page < 0 || page >= kSources)
        return;
    sendFields(InputPhase, page);
}

void CommandSet::CMD_LIVE_BLOCK_WRITE(int block, const uint8_t *data128)
{
    // The live form has no scene byte, so the block starts one byte earlier than in the stored
    // write.
    uint8_t p[3 + kBlockSize] = {kWrite, LiveBlock, uint8_t(block)};
    std::memcpy(p + 3, data128, kBlockSize);
    send(p, sizeof p);
}

void CommandSet::CMD_HIGH_SHELF(int ch)
{
    sendFields(HighShelf, ch);
}

void CommandSet::CMD_LOW_SHELF(int ch)
{
    sendFields(LowShelf, ch);
}

void CommandSet::CMD_MIX_VOLUME()
{
    sendFields(MixVolume);
}

void CommandSet::CMD_MIX_STEP()
{
    sendFields(MixStep);
}

void CommandSet::CMD_INPUT_SENSITIVITY()
{
    sendFields(InputSensitivity);
}

void CommandSet::CMD_FACTORY_RESET()
{
    const uint8_t p[] = {kWrite, FactoryReset, kFactoryResetConfirm};
    send(p, sizeof p);
}

void CommandSet::CMD_FIRMWARE_FRAME(uint16_t frame, const uint8_t *data512)
{
    uint8_t p[4 + kFirmwareChunk] = {kWrite, FirmwareFrame, hi(frame), lo(frame)}; // frame number big-endian
    // data512 must hold kFirmwareChunk bytes; frame 0x0102 goes out as 01 02 ahead of them.
    std::memcpy(p + 4, data512, kFirmwareChunk);
    send(p, sizeof p);
}

void CommandSet::CMD_AUTO_SOURCE_SWITCH()
{
    sendFields(AutoSourceSwitch);
}

void CommandSet::CMD_SCENE_NAMES_READ()
{
    const uint8_t p[] = {kRead, SceneNames};
    send(p, sizeof p);
}

void CommandSet::CMD_STORED_BLOCK_READ(int scene, int block)
{
    const uint8_t p[] = {kRead, StoredBlock, uint8_t(scene), uint8_t(block)};
    send(p, sizeof p);
    // The request is remembered after it is sent and its countdown restarts at
    // kRequestRepeatTicks. A second stored-block read overwrites the first one's scene, block and
    // countdown.
    xfer_.SceneRead_Scene = uint8_t(scene);
    xfer_.SceneRead_Block = uint8_t(block);
    xfer_.SceneRead_Countdown = kRequestRepeatTicks;
}

void CommandSet::CMD_IDENTITY_READ()
{
    const uint8_t p[] = {kRead, Identity};
    send(p, sizeof p);
}

void CommandSet::CMD_LIVE_BLOCK_READ(int block)
{
    const uint8_t p[] = {kRead, LiveBlock, uint8_t(block)};
    send(p, sizeof p);
    // Same record and countdown as the stored read, kept separately for live blocks.
    xfer_.LiveRead_Block = uint8_t(block);
    xfer_.LiveRead_Countdown = kRequestRepeatTicks;
}

void CommandSet::CMD_SYNC_BLOCK_READ(int block)
{
    const uint8_t p[] = {kRead, SyncBlock, uint8_t(block)};
    send(p, sizeof p);
    // Sync reads have their own record, so they do not disturb a live or stored read in flight.
    xfer_.Sync_Block = uint8_t(block);
    xfer_.Sync_Countdown = kRequestRepeatTicks;
}

} // namespace kx
