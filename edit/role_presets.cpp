/*
 * Maps output role codes to crossover presets and menu texts. fourWay picks out the four-way
 * groups, whose code modulo 4 gives the speaker kind, and rolePreset builds a high-pass and a
 * low-pass FilterPreset from that kind, the role and, in some cases, the channel. storeRolePreset
 * hands each side that is set to storeCrossover, always keeping the channel's filter type and, for
 * slope -1, its slope.
 */
#include "edit/role_presets.h"


namespace kx {

namespace {

// Kinds of the four-way groups (FL, FR, SL, SR, BL, BR): code % 4.
enum Way { Full = 0, High = 1, Mid = 2, Low = 3 };

constexpr int kSlope24 = 3; // -24 dB/oct

// The side is stored but bypassed (off 1), and slope -1 keeps the channel's slope.
constexpr FilterPreset switchedOff(int freq) { return {true, freq, 1, -1}; }
constexpr FilterPreset on24(int freq) { return {true, freq, 0, kSlope24}; }

// Roles 0..15 and 20..27; for example, role 22 gives 22 % 4 = 2, a midrange.
bool fourWay(int role) { return (role >= 0 && role <= 15) || (role >= 20 && role <= 27); }

} // namespace

// In the centre and subwoofer groups, the zeros after count only fill the four-entry array.
const std::array<RoleGroup, kRoleGroups> kRoleMenu = {{
    {"前左", "FL", 4, {0, 1, 2, 3}},
    {"前右", "FR", 4, {4, 5, 6, 7}},
    {"后左", "SL", 4, {8, 9, 10, 11}},
    {"后右", "SR", 4, {12, 13, 14, 15}},
    {"中置", "CEN", 1, {19, 0, 0, 0}},
    {"超低", "SUB", 3, {16, 17, 18, 0}},
    // The surround groups keep their Chinese titles in English too.
    {"环绕左", "环绕左", 4, {20, 21, 22, 23}},
    {"环绕右", "环绕右", 4, {24, 25, 26, 27}},
}};

const char *roleItemText(int role, bool english)
{
    if (fourWay(role)) {
        static const char *const cn[4] = {"全频", "高频", "中频", "低频"};
        static const char *const en[4] = {"FULL", "Tweeter", "Midrange", "Woofer"};
        return english ? en[role % 4] : cn[role % 4];
    }
    // Codes outside the four-way groups and 16..19, such as 28 or negative codes, read as off.
    switch (role) {
    case 16: return english ? "L-Subwoofer" : "左超低";
    case 17: return english ? "R-Subwoofer" : "右超低";
    case 18: return english ? "Subwoofer" : "单通道超低";
    case 19: return english ? "CEN FULL" : "中置";
    default: return english ? "OFF" : "关闭";
    }
}

RolePreset rolePreset(int role, int ch)
{
    RolePreset p;
    if (fourWay(role)) {
        switch (role % 4) {
        case Full:
            p.hpf = switchedOff(20);
            p.lpf = switchedOff(20000);
            break;
        case High:
            p.hpf = on24(3000);
            p.lpf = switchedOff(20000);
            break;
        case Mid:
            // FL midrange on channels 1 and 6 starts higher up the low end.
            p.hpf = on24(role == 2 && (ch == 0 || ch == 5) ? 150 : 300);
            p.lpf = on24(3000);
            break;
        case Low: {
            // Example: role 7 gets 150 Hz on channel index 2 and 1500 Hz on index 8, while role 11
            // keeps 300 Hz on any channel.
            int lpf = 300;
            if (role == 3)
                lpf = 150;
            else if (role == 7 && ch >= 1 && ch <= 4)
                lpf = 150;
            else if (role == 7 && ch == 8)
                lpf = 1500;
            p.hpf = switchedOff(20);
            p.lpf = on24(lpf);
            break;
        }
        }
        return p;
    }
    switch (role) {
    case 16:
    case 17:
        p.hpf = switchedOff(20);
        p.lpf = on24(300);
        break;
    case kRoleSingleSub:
        p.hpf = switchedOff(20);
        p.lpf = on24(150);
        break;
    case 19:
        p.hpf = {true, 300, 0, -1}; // centre: slope as it was
        p.lpf = on24(3000);
        break;
    default: // off, and codes the console does not know
        break;
    }
    return p;
}

void storeRolePreset(ConsoleCore &core, ResponseMath &response, int ch, int role)
{
    if (ch < 0 || ch >= kChannels)
        return;
    // img refers to the live image, so the low-pass type and slope are read after the high-pass
    // side has been stored.
    const ParamImage &img = core.store.Param_Image;
    const RolePreset preset = rolePreset(role, ch);
    if (preset.hpf.set)
        storeCrossover(core, response, ch, FilterSide::High, img.HPF_Type(ch), preset.hpf.freq,
                       preset.hpf.slope < 0 ? img.HPF_Slope(ch) : preset.hpf.slope, preset.hpf.off);
    if (preset.lpf.set)
        storeCrossover(core, response, ch, FilterSide::Low, img.LPF_Type(ch), preset.lpf.freq,
                       preset.lpf.slope < 0 ? img.LPF_Slope(ch) : preset.lpf.slope, preset.lpf.off);
}

} // namespace kx
