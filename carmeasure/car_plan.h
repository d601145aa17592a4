// What a measurement of the car covers and whether it may start: the
// channels (by default every channel with a role, in role order), the sweep,
// the microphone positions, the level the user accepted and the wiring of
// the laptop to the machine. A tweeter is not swept without a high-pass of
// at least 1 kHz at 12 dB/oct or steeper, a midrange not without one of at
// least 60 Hz: the refusal names the channel in both languages and offers
// the role's preset. Plain functions over the store, no widgets.
#pragma once

#include "acoustic/analysis.h"
#include "acoustic/sweep.h"
#include "edit/role_presets.h"
#include "model/store.h"

#include <QString>
#include <vector>

namespace kx::carmeasure {

constexpr int kMaxPositions = 9;
constexpr int kTweeterMinHpfHz = 1000;
constexpr int kMidrangeMinHpfHz = 60;
constexpr int kMinSafeSlope = 1; // slope code 1: -12 dB/oct

// One line in both languages; empty when there is nothing to say.
struct Words {
    QString english, chinese;
    bool empty() const { return english.isEmpty(); }
    QString in(bool english_) const { return english_ ? english : chinese; }
};

struct CarPlan {
    std::vector<int> channels;          // 0-based outputs, in the order swept
    acoustic::SweepSettings sweep;      // its level at most acceptedPeakDbfs
    int positions = 1;                  // 1..9; the first is the main one
    double acceptedPeakDbfs = -12.0;    // the device's level cap the user accepted
    int source = 0;                     // the source page the laptop is wired to
    int masterCap = 500;                // Master_Volume during the run at most this (stored value)
    QString outputDevice, inputDevice;
    std::vector<int> deviceOutputs{0};  // device outputs that carry the sweep into the source
    int microphoneInput = 0;            // device input of the measurement microphone
    double gapSeconds = 0.5;            // recorded after each sweep
    int settleMs = 300;                 // after the machine's mutes are sent, before a sweep
};

// Every channel whose Output_Role is not off, by role code (front left
// first), then by channel.
std::vector<int> defaultChannels(const Store &s);

// Why channel c may not be swept as it is set now (empty when it may), with
// the preset of its role to offer.
struct SafetyRefusal {
    int channel = -1;
    int role = 28;
    Words words;
    RolePreset preset;
    bool refused() const { return channel >= 0; }
};
SafetyRefusal safetyRefusal(const Store &s, int c);

// What is wrong with the plan (the first problem), or empty. The channels'
// safety is part of it.
Words planProblem(const Store &s, const CarPlan &plan);

// Roles as the run's flags read them.
bool isTweeterRole(int role);
bool isMidrangeRole(int role);
bool isSubRole(int role);
// The mirror role of `role` (kMirrorPairs) or -1.
int mirrorRole(int role);
// Whether two roles cross over with each other (two ways of one corner, or
// a woofer or full-range channel and a subwoofer).
bool crossesOver(int a, int b);

} // namespace kx::carmeasure
