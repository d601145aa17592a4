#include "link/commands.h"

#include "link/frame_codec.h"
#include "link/protocol.h"
#include "link/transfers.h"
#include "model/store.h"

#include <cstring>

namespace kx {

using namespace proto;

namespace {
inline uint8_t lo(uint16_t v) { return uint8_t(v & 0xFF); }
inline uint8_t hi(uint16_t v) { return uint8_t(v >> 8); }
} // namespace

void CommandSet::send(const uint8_t *payload, int length) { writer_.send_frame(payload, length); }

void CommandSet::CMD_SYSTEM_RESET()
{
    const uint8_t p[] = {kWrite, SystemReset, 0x01};
    send(p, sizeof p);
}

void CommandSet::CMD_SOURCE_SELECT()
{
    const uint8_t p[] = {kWrite, SourceSelect, store_.Param_Image.Source()};
    send(p, sizeof p);
}

void CommandSet::CMD_INPUT_GAIN(int input)
{
    const uint16_t v = store_.Param_Image.Input_Gain(input);
    const uint8_t p[] = {kWrite, InputGain, uint8_t(input), lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_VOLUME(int ch)
{
    const uint16_t v = store_.Param_Image.CH_Volume(ch);
    const uint8_t p[] = {kWrite, ChannelVolume, uint8_t(ch), lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_MUTE(int ch)
{
    const uint8_t p[] = {kWrite, ChannelMute, uint8_t(ch), store_.Param_Image.CH_Mute(ch)};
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
    sendCrossover(Hpf, ch, img.HPF_Type(ch), img.HPF_Freq(ch), img.HPF_Slope(ch), img.HPF_Off(ch));
}

void CommandSet::CMD_LPF(int ch)
{
    const ParamImage &img = store_.Param_Image;
    sendCrossover(Lpf, ch, img.LPF_Type(ch), img.LPF_Freq(ch), img.LPF_Slope(ch), img.LPF_Off(ch));
}

void CommandSet::CMD_EQ_BAND(int ch, int band)
{
    ParamImage &img = store_.Param_Image;
    const uint16_t f = img.EQ_Freq(ch, band);
    const uint16_t g = img.EQ_Gain(ch, band);
    const uint8_t p[] = {kWrite, EqBand, uint8_t(ch), uint8_t(band), lo(f), hi(f), lo(g), hi(g), img.EQ_Q(ch, band)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_DELAY(int ch)
{
    const uint16_t d = store_.Param_Image.CH_Delay(ch);
    const uint8_t p[] = {kWrite, ChannelDelay, uint8_t(ch), lo(d), hi(d)};
    send(p, sizeof p);
}

void CommandSet::CMD_CHANNEL_PHASE(int ch)
{
    const uint8_t p[] = {kWrite, ChannelPhase, uint8_t(ch), store_.Param_Image.CH_Phase(ch)};
    send(p, sizeof p);
}

void CommandSet::CMD_EQ_BYPASS(int ch)
{
    const uint8_t p[] = {kWrite, EqBypass, uint8_t(ch), store_.Param_Image.EQ_Enable(ch)};
    send(p, sizeof p);
}

void CommandSet::CMD_MATRIX_POINT(int page, int input, int output, uint8_t level)
{
    const uint8_t p[] = {kWrite, MatrixPoint, uint8_t(page), uint8_t(input), uint8_t(output), level};
    send(p, sizeof p);
}

void CommandSet::CMD_MASTER_VOLUME()
{
    const uint16_t v = store_.Param_Image.Master_Volume();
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
    ParamImage &img = store_.Param_Image;
    const uint8_t p[] = {kWrite, NoiseGate, img.NoiseGate_Level(), img.NoiseGate_On()};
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
        p[2 + c] = store_.Param_Image.Output_Role(c);
    send(p, sizeof p);
}

void CommandSet::CMD_INPUT_PHASE(int page)
{
    if (page < 0 || page >= kSources)
        return;
    uint8_t p[2 + kMatrixInputs] = {kWrite, InputPhase};
    for (int i = 0; i < kMatrixInputs; ++i)
        p[2 + i] = store_.Param_Image.Input_Phase(page, i);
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
    sendShelf(HighShelf, ch, img.HighShift_Freq(ch), img.HighShift_Gain(ch));
}

void CommandSet::CMD_LOW_SHELF(int ch)
{
    const ParamImage &img = store_.Param_Image;
    sendShelf(LowShelf, ch, img.LowShift_Freq(ch), img.LowShift_Gain(ch));
}

void CommandSet::CMD_MIX_VOLUME()
{
    const uint16_t v = store_.Param_Image.Mix_Volume();
    const uint8_t p[] = {kWrite, MixVolume, lo(v), hi(v)};
    send(p, sizeof p);
}

void CommandSet::CMD_MIX_STEP()
{
    const uint8_t p[] = {kWrite, MixStep, store_.Param_Image.Mix_Step()};
    send(p, sizeof p);
}

void CommandSet::CMD_INPUT_SENSITIVITY()
{
    uint8_t p[9] = {kWrite, InputSensitivity};
    for (int k = 0; k < 7; ++k)
        p[2 + k] = store_.Param_Image.Input_Sensitivity(k);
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
    const uint8_t p[] = {kWrite, AutoSourceSwitch, store_.Param_Image.Auto_Source_Switch()};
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
