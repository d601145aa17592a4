#include "link/console_core.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace kx {

namespace {
// A command with its arguments; ordered so that one command goes once.
struct Carrier {
    int kind;
    int a = 0, b = 0, c = 0;
    bool operator<(const Carrier &o) const { return std::tie(kind, a, b, c) < std::tie(o.kind, o.a, o.b, o.c); }
};

enum Kind {
    kSource, kInputGain, kMasterVolume, kRoles, kVolume, kMute, kDelay, kPhase, kBypass, kNoiseGate,
    kEqBand, kHpf, kHighShelf, kLpf, kLowShelf, kMatrix, kInputPhase, kMixVolume, kMixStep, kSensitivity,
    kAutoSwitch,
};

bool within(int offset, int start, int count, int width, int *index)
{
    if (offset < start || offset >= start + count * width)
        return false;
    *index = (offset - start) / width;
    return true;
}

// The command that carries the image byte at `offset`, if one does.
bool carrierOf(int offset, Carrier *out)
{
    int i = 0;
    const auto is = [&](int start, int count, int width, Kind kind) {
        if (!within(offset, start, count, width, &i))
            return false;
        *out = Carrier{kind, i};
        return true;
    };
    if (offset == off::Source)
        return *out = Carrier{kSource}, true;
    if (is(off::Input_Gain, kSources, 2, kInputGain) || is(off::Output_Role, kChannels, 1, kRoles) ||
        is(off::CH_Volume, kChannels, 2, kVolume) || is(off::CH_Mute, kChannels, 1, kMute) ||
        is(off::CH_Delay, kChannels, 2, kDelay) || is(off::CH_Phase, kChannels, 1, kPhase) ||
        is(off::EQ_Enable, kChannels, 1, kBypass))
        return out->kind == kRoles ? (out->a = 0, true) : true;
    if (offset == off::Master_Volume || offset == off::Master_Volume + 1)
        return *out = Carrier{kMasterVolume}, true;
    if (offset == off::NoiseGate_Level || offset == off::NoiseGate_On)
        return *out = Carrier{kNoiseGate}, true;
    if (within(offset, off::EQ_Freq, kChannels * kBands, 2, &i) || within(offset, off::EQ_Gain, kChannels * kBands, 2, &i) ||
        within(offset, off::EQ_Q, kChannels * kBands, 1, &i))
        return *out = Carrier{kEqBand, i / kBands, i % kBands}, true;
    for (int start : {off::HPF_Freq, off::HPF_Slope, off::HPF_Off, off::HPF_Type})
        if (within(offset, start, kChannels, start == off::HPF_Freq ? 2 : 1, &i))
            return *out = Carrier{kHpf, i}, true;
    for (int start : {off::LPF_Freq, off::LPF_Slope, off::LPF_Off, off::LPF_Type})
        if (within(offset, start, kChannels, start == off::LPF_Freq ? 2 : 1, &i))
            return *out = Carrier{kLpf, i}, true;
    if (within(offset, off::HighShift_Freq, kChannels, 2, &i) || within(offset, off::HighShift_Gain, kChannels, 1, &i))
        return *out = Carrier{kHighShelf, i}, true;
    if (within(offset, off::LowShift_Freq, kChannels, 2, &i) || within(offset, off::LowShift_Gain, kChannels, 1, &i))
        return *out = Carrier{kLowShelf, i}, true;
    if (within(offset, off::Mix_Matrix, kSources * kMatrixInputs * kChannels, 1, &i))
        return *out = Carrier{kMatrix, i / (kMatrixInputs * kChannels), (i / kChannels) % kMatrixInputs, i % kChannels},
               true;
    if (within(offset, off::Input_Phase, kSources * kMatrixInputs, 1, &i))
        return *out = Carrier{kInputPhase, i / kMatrixInputs}, true;
    if (offset == off::Mix_Volume || offset == off::Mix_Volume + 1)
        return *out = Carrier{kMixVolume}, true;
    if (offset == off::Mix_Step)
        return *out = Carrier{kMixStep}, true;
    if (within(offset, off::Input_Sensitivity, 7, 1, &i))
        return *out = Carrier{kSensitivity}, true;
    if (offset == off::Auto_Source_Switch)
        return *out = Carrier{kAutoSwitch}, true;
    return false;
}

void sendCarrier(ConsoleCore &core, const Carrier &k)
{
    const bool shelf = k.kind == kHighShelf || k.kind == kLowShelf;
    core.send(
        [&](CommandSet &cmd) {
            const ParamImage &img = core.store.Param_Image;
            switch (k.kind) {
            case kSource: cmd.CMD_SOURCE_SELECT(); break;
            case kInputGain: cmd.CMD_INPUT_GAIN(k.a); break;
            case kMasterVolume: cmd.CMD_MASTER_VOLUME(); break;
            case kRoles: cmd.CMD_OUTPUT_ROLES(); break;
            case kVolume: cmd.CMD_CHANNEL_VOLUME(k.a); break;
            case kMute: cmd.CMD_CHANNEL_MUTE(k.a); break;
            case kDelay: cmd.CMD_CHANNEL_DELAY(k.a); break;
            case kPhase: cmd.CMD_CHANNEL_PHASE(k.a); break;
            case kBypass: cmd.CMD_EQ_BYPASS(k.a); break;
            case kNoiseGate: cmd.CMD_NOISE_GATE(); break;
            case kEqBand: cmd.CMD_EQ_BAND(k.a, k.b); break;
            case kHpf: cmd.CMD_HPF(k.a); break;
            case kHighShelf: cmd.CMD_HIGH_SHELF(k.a); break;
            case kLpf: cmd.CMD_LPF(k.a); break;
            case kLowShelf: cmd.CMD_LOW_SHELF(k.a); break;
            case kMatrix: cmd.CMD_MATRIX_POINT(k.a, k.b, k.c, img.Mix_Matrix(k.a, k.b, k.c)); break;
            case kInputPhase: cmd.CMD_INPUT_PHASE(k.a); break;
            case kMixVolume: cmd.CMD_MIX_VOLUME(); break;
            case kMixStep: cmd.CMD_MIX_STEP(); break;
            case kSensitivity: cmd.CMD_INPUT_SENSITIVITY(); break;
            case kAutoSwitch: cmd.CMD_AUTO_SOURCE_SWITCH(); break;
            default: break;
            }
        },
        shelf ? SendWhen::PortOpen : SendWhen::Synchronised);
}
} // namespace

int ConsoleCore::sendFields(const std::vector<uint16_t> &offsets)
{
    std::set<Carrier> carriers;
    for (uint16_t o : offsets) {
        Carrier k{};
        if (o < kImageSize && carrierOf(o, &k))
            carriers.insert(k);
    }
    for (const Carrier &k : carriers)
        sendCarrier(*this, k);
    return int(carriers.size());
}

} // namespace kx
