// The state a simulated machine starts in.
#include "link/protocol.h"
#include "sim/machine_bytes.h"
#include "sim/simulated_machine.h"

namespace kx {

using namespace proto;
using namespace sim::bytes;

// A two-way front stage with rear fill, two subwoofers and a centre, tuned
// for a left-hand-drive car: what an installer finds on a machine that has
// been in use.
void SimulatedMachine::loadDemoState()
{
    live_ = defaultImage();
    ParamImage &m = live_;
    m.Source() = 0;
    for (int i = 0; i < kSources; ++i)
        m.Input_Gain(i) = 600; // 0 dB
    m.Master_Volume() = 480;   // -12 dB

    // FL tweeter, FL woofer, FR tweeter, FR woofer, rear L/R full range,
    // L/R subwoofer, centre, and one output switched off.
    const uint8_t roles[kChannels] = {1, 3, 5, 7, 8, 12, 16, 17, 19, 28};
    for (int c = 0; c < kChannels; ++c)
        m.Output_Role(c) = roles[c];
    for (int c : {0, 2}) { // tweeters: Linkwitz high-pass at 3.5 kHz, -24 dB/oct
        m.HPF_Type(c) = 1;
        m.HPF_Freq(c) = 3500;
        m.HPF_Slope(c) = 3;
        m.HPF_Off(c) = 0;
    }
    for (int c : {1, 3}) { // woofers: 60 Hz high-pass, 3.5 kHz low-pass
        m.HPF_Freq(c) = 60;
        m.HPF_Slope(c) = 1;
        m.HPF_Off(c) = 0;
        m.LPF_Type(c) = 1;
        m.LPF_Freq(c) = 3500;
        m.LPF_Slope(c) = 3;
        m.LPF_Off(c) = 0;
    }
    for (int c : {6, 7}) { // subwoofers: 80 Hz low-pass, -24 dB/oct
        m.LPF_Type(c) = 1;
        m.LPF_Freq(c) = 80;
        m.LPF_Slope(c) = 3;
        m.LPF_Off(c) = 0;
    }
    // The driver sits left: the near left speakers wait for the far right ones.
    m.CH_Delay(0) = 152;
    m.CH_Delay(1) = 148;
    m.CH_Delay(4) = 40;
    m.CH_Delay(6) = 60;
    m.CH_Volume(0) = 570; // tweeters 3 dB down
    m.CH_Volume(2) = 570;
    m.CH_Mute(9) = 1;
    for (int c = 0; c < kChannels; ++c)
        m.EQ_Enable(c) = 1;
    // A door resonance cut at 125 Hz, a presence dip at 2.5 kHz.
    for (int c : {1, 3}) {
        m.EQ_Gain(c, 8) = 120; // -3 dB
        m.EQ_Q(c, 8) = 20;
    }
    for (int c : {0, 2}) {
        m.EQ_Gain(c, 21) = 130; // -2 dB
        m.EQ_Q(c, 21) = 45;
        m.EQ_Freq(c, 21) = 2700;
    }
    m.EQ_Gain(6, 2) = 190; // +4 dB at 32 Hz for the subwoofers
    m.EQ_Gain(7, 2) = 190;
    m.HighShift_Freq(8) = 8000;
    m.HighShift_Gain(8) = 100; // -2 dB

    // Left input to the left outputs, right input to the right, both halves
    // to the centre; the other six inputs are switched off.
    for (int s = 0; s < kSources; ++s) {
        for (int i = 0; i < kMatrixInputs; ++i)
            for (int o = 0; o < kChannels; ++o)
                m.Mix_Matrix(s, i, o) = 0x80;
        for (int o : {0, 1, 4, 6})
            m.Mix_Matrix(s, 0, o) = 100;
        for (int o : {2, 3, 5, 7})
            m.Mix_Matrix(s, 1, o) = 100;
        m.Mix_Matrix(s, 0, 8) = 50;
        m.Mix_Matrix(s, 1, 8) = 50;
    }
    m.Mix_Volume() = 600;
    m.Mix_Step() = 2;
    const uint8_t sens[7] = {100, 24, 35, 35, 35, 100, 100};
    for (int k = 0; k < 7; ++k)
        m.Input_Sensitivity(k) = sens[k];
    m.NoiseGate_Level() = 2;
    m.NoiseGate_On() = 1;

    for (int k = 0; k < kSceneSlots; ++k) {
        scenes_[size_t(k)] = defaultImage();
        sceneNames_[size_t(k)] = emptyName();
    }
    scenes_[0] = live_;
    sceneNames_[0] = paddedName("Daily");
    scenes_[1] = live_;
    scenes_[1].CH_Volume(6) = 600;
    scenes_[1].CH_Volume(7) = 600;
    scenes_[1].EQ_Gain(6, 2) = 230; // +8 dB
    scenes_[1].EQ_Gain(7, 2) = 230;
    sceneNames_[1] = paddedName("Bass Boost");
    scenes_[4] = live_;
    for (int c = 0; c < kChannels; ++c)
        scenes_[4].CH_Delay(c) = 0;
    sceneNames_[4] = paddedName("Show");
}

} // namespace kx
