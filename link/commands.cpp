#include "link/commands.h"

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
inline uint8_t lo(uint16_t v) { return uint8_t(v & 0xFF); }
inline uint8_t hi(uint16_t v) { return uint8_t(v >> 8); }

using fields::FieldId;
using fields::FieldRef;

// A stored value on its way to the wire, inside its field's range whatever
// the image holds: no path can send the machine a value it does not take.
// The store keeps its values in range, so a clamp that acts is a fault
// upstream, and is traced.
int wire(const ParamImage &img, const FieldRef &ref)
{
    const int v = fields::read(img, ref);
    const fields::Range r = fields::range(ref);
    if (v >= r.min && v <= r.max)
        return v;
    const int clamped = v < r.min ? r.min : r.max;
    KX_TRACE_AS("wire", fields::field(ref.id).name) << ref.at[0] << ref.at[1] << v << "->" << clamped;
    return clamped;
}
inline uint16_t wire16(const ParamImage &img, const FieldRef &ref) { return uint16_t(wire(img, ref)); }
inline uint8_t wire8(const ParamImage &img, const FieldRef &ref) { return uint8_t(wire(img, ref)); }
} // namespace

void CommandSet::send(const uint8_t *payload, int length) { writer_.send_frame(payload, length); }

void CommandSet::CMD_SYSTEM_RESET()
{
    const uint8_t p[] = {kWrite, SystemReset, 0x01};
    send(p, sizeof p);
}

void CommandSet::CMD_SOURCE_SELECT()
{
    const uint8_t p[] = {kWrite, SourceSelect, wire8(store_.Param_Image, FieldRef(FieldId::Source))};
    send(p, sizeof p);
}

void CommandSet::CMD_INPUT_GAIN(int input)
{
    const uint16_t v = wire16(store_.Param_Image, FieldRef(FieldId::Input_Gain, input));
    const uint8_t p[] = {kWrite, InputGain, uint8_t(input), lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_VOLUME(int ch)
{
    const uint16_t v = wire16(store_.Param_Image, FieldRef(FieldId::CH_Volume, ch));
    const uint8_t p[] = {kWrite, ChannelVolume, uint8_t(ch), lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_MUTE(int ch)
{
    const uint8_t p[] = {kWrite, ChannelMute, uint8_t(ch), wire8(store_.Param_Image, FieldRef(FieldId::CH_Mute, ch))};
    send(p, sizeof p);
}

void CommandSet::sendCrossover(uint8_t code, int ch, uint8_t type, uint16_t freq, uint8_t slope, uint8_t off)
{
    const uint8_t p[] = {kWrite, code, uint8_t(ch), type, lo(freq), hi(freq), slope, off};
    send(p, sizeof p);
}

void CommandSet::CMD_HPF(int ch)
{
    const ParamImage &img = store_.Param_Image;
    sendCrossover(Hpf, ch, wire8(img, FieldRef(FieldId::HPF_Type, ch)), wire16(img, FieldRef(FieldId::HPF_Freq, ch)),
                  wire8(img, FieldRef(FieldId::HPF_Slope, ch)), wire8(img, FieldRef(FieldId::HPF_Off, ch)));
}

void CommandSet::CMD_LPF(int ch)
{
    const ParamImage &img = store_.Param_Image;
    sendCrossover(Lpf, ch, wire8(img, FieldRef(FieldId::LPF_Type, ch)), wire16(img, FieldRef(FieldId::LPF_Freq, ch)),
                  wire8(img, FieldRef(FieldId::LPF_Slope, ch)), wire8(img, FieldRef(FieldId::LPF_Off, ch)));
}

void CommandSet::CMD_EQ_BAND(int ch, int band)
{
    const ParamImage &img = store_.Param_Image;
    const uint16_t f = wire16(img, FieldRef(FieldId::EQ_Freq, ch, band));
    const uint16_t g = wire16(img, FieldRef(FieldId::EQ_Gain, ch, band));
    const uint8_t q = wire8(img, FieldRef(FieldId::EQ_Q, ch, band));
    const uint8_t p[] = {kWrite, EqBand, uint8_t(ch), uint8_t(band), lo(f), hi(f), lo(g), hi(g), q};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_DELAY(int ch)
{
    const uint16_t d = wire16(store_.Param_Image, FieldRef(FieldId::CH_Delay, ch));
    const uint8_t p[] = {kWrite, ChannelDelay, uint8_t(ch), lo(d), hi(d)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_PHASE(int ch)
{
    const uint8_t p[] = {kWrite, ChannelPhase, uint8_t(ch), wire8(store_.Param_Image, FieldRef(FieldId::CH_Phase, ch))};
    send(p, sizeof p);
}

void CommandSet::CMD_EQ_BYPASS(int ch)
{
    const uint8_t p[] = {kWrite, EqBypass, uint8_t(ch), wire8(store_.Param_Image, FieldRef(FieldId::EQ_Enable, ch))};
    send(p, sizeof p);
}

void CommandSet::CMD_MATRIX_POINT(int page, int input, int output, uint8_t level)
{
    // 0..100 on at that level; bit 7 set switches the point off.
    if (!(level & 0x80) && level > 100) {
        KX_TRACE(level) << "->" << 100;
        level = 100;
    }
    const uint8_t p[] = {kWrite, MatrixPoint, uint8_t(page), uint8_t(input), uint8_t(output), level};
    send(p, sizeof p);
}

void CommandSet::CMD_MASTER_VOLUME()
{
    const uint16_t v = wire16(store_.Param_Image, FieldRef(FieldId::Master_Volume));
    const uint8_t p[] = {kWrite, MasterVolume, lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_SCENE_SAVE(int slot)
{
    if (slot < 1 || slot > kSceneSlots)
        return;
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
    const ParamImage &img = store_.Param_Image;
    const uint8_t p[] = {kWrite, NoiseGate, wire8(img, FieldRef(FieldId::NoiseGate_Level)),
                         wire8(img, FieldRef(FieldId::NoiseGate_On))};
    send(p, sizeof p);
}

void CommandSet::CMD_STORED_BLOCK_WRITE(int scene, int block, const uint8_t *data128)
{
    uint8_t p[4 + kBlockSize] = {kWrite, StoredBlock, uint8_t(scene), uint8_t(block)};
    std::memcpy(p + 4, data128, kBlockSize);
    send(p, sizeof p);
}

void CommandSet::CMD_OUTPUT_ROLES()
{
    uint8_t p[2 + kChannels] = {kWrite, OutputRoles};
    for (int c = 0; c < kChannels; ++c)
        p[2 + c] = wire8(store_.Param_Image, FieldRef(FieldId::Output_Role, c));
    send(p, sizeof p);
}

void CommandSet::CMD_INPUT_PHASE(int page)
{
    if (page < 0 || page >= kSources)
        return;
    uint8_t p[2 + kMatrixInputs] = {kWrite, InputPhase};
    for (int i = 0; i < kMatrixInputs; ++i)
        p[2 + i] = wire8(store_.Param_Image, FieldRef(FieldId::Input_Phase, page, i));
    send(p, sizeof p);
}

void CommandSet::CMD_LIVE_BLOCK_WRITE(int block, const uint8_t *data128)
{
    uint8_t p[3 + kBlockSize] = {kWrite, LiveBlock, uint8_t(block)};
    std::memcpy(p + 3, data128, kBlockSize);
    send(p, sizeof p);
}

void CommandSet::sendShelf(uint8_t code, int ch, uint16_t freq, uint8_t gain)
{
    const uint8_t p[] = {kWrite, code, uint8_t(ch), lo(freq), hi(freq), gain};
    send(p, sizeof p);
}

void CommandSet::CMD_HIGH_SHELF(int ch)
{
    const ParamImage &img = store_.Param_Image;
    sendShelf(HighShelf, ch, wire16(img, FieldRef(FieldId::HighShift_Freq, ch)),
              wire8(img, FieldRef(FieldId::HighShift_Gain, ch)));
}

void CommandSet::CMD_LOW_SHELF(int ch)
{
    const ParamImage &img = store_.Param_Image;
    sendShelf(LowShelf, ch, wire16(img, FieldRef(FieldId::LowShift_Freq, ch)),
              wire8(img, FieldRef(FieldId::LowShift_Gain, ch)));
}

void CommandSet::CMD_MIX_VOLUME()
{
    const uint16_t v = wire16(store_.Param_Image, FieldRef(FieldId::Mix_Volume));
    const uint8_t p[] = {kWrite, MixVolume, lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_MIX_STEP()
{
    const uint8_t p[] = {kWrite, MixStep, wire8(store_.Param_Image, FieldRef(FieldId::Mix_Step))};
    send(p, sizeof p);
}

void CommandSet::CMD_INPUT_SENSITIVITY()
{
    uint8_t p[9] = {kWrite, InputSensitivity};
    for (int k = 0; k < 7; ++k)
        p[2 + k] = wire8(store_.Param_Image, FieldRef(FieldId::Input_Sensitivity, k));
    send(p, sizeof p);
}

void CommandSet::CMD_FACTORY_RESET()
{
    const uint8_t p[] = {kWrite, FactoryReset, kFactoryResetConfirm};
    send(p, sizeof p);
}

void CommandSet::CMD_FIRMWARE_FRAME(uint16_t frame, const uint8_t *data512)
{
    uint8_t p[4 + kFirmwareChunk] = {kWrite, FirmwareFrame, hi(frame), lo(frame)}; // frame number big-endian
    std::memcpy(p + 4, data512, kFirmwareChunk);
    send(p, sizeof p);
}

void CommandSet::CMD_AUTO_SOURCE_SWITCH()
{
    const uint8_t p[] = {kWrite, AutoSourceSwitch, wire8(store_.Param_Image, FieldRef(FieldId::Auto_Source_Switch))};
    send(p, sizeof p);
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
    xfer_.LiveRead_Block = uint8_t(block);
    xfer_.LiveRead_Countdown = kRequestRepeatTicks;
}

void CommandSet::CMD_SYNC_BLOCK_READ(int block)
{
    const uint8_t p[] = {kRead, SyncBlock, uint8_t(block)};
    send(p, sizeof p);
    xfer_.Sync_Block = uint8_t(block);
    xfer_.Sync_Countdown = kRequestRepeatTicks;
}

} // namespace kx
