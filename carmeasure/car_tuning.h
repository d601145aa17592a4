// What a measurement of the car turns into: aligned delays, matched levels,
// flipped polarity and the automatic EQ of every measured channel. Each is
// worked out first (a plan the dialog can show) and applied as one undo step
// of the edit core, named for the undo menu, through FieldChanges::set with
// the fields' rules, so its commands go to the machine once. Verify compares
// a second run with the first.
#pragma once

#include "carmeasure/car_run.h"
#include "link/console_core.h"
#include "measure/auto_eq.h"
#include "measure/target.h"

#include <array>
#include <vector>

namespace kx::carmeasure {

// ---- Delays
struct DelayPlan {
    bool ok = false;
    Words why;                            // when !ok
    std::array<int, kChannels> before{};  // delay steps (1 cm of path each)
    std::array<int, kChannels> after{};
    std::array<bool, kChannels> changed{};
    double spreadBeforeMs = 0.0;          // arrival spread of the measured channels
    double spreadAfterMs = 0.0;           // as predicted from the new delays
    QStringList notes;                    // clamped delays, groups moved together
};
// From the main position's arrivals: every channel with sound arrives with
// the latest, which gets the least delay; whole delay steps; members of a
// lit sync group keep their distances (the group moves by its first measured
// member's change).
DelayPlan planDelays(const Store &s, const CarResult &result);

// ---- Levels
struct LevelRelations {
    double front = 0.0, rear = -3.0, centre = -3.0, sub = 0.0; // dB re the front
    double headroomDb = 3.0; // the target sits this far below what the quietest channel reaches at 0 dB
};
struct LevelPlan {
    bool ok = false;
    Words why;
    std::array<int, kChannels> before{}, after{}; // CH_Volume (0.1 dB steps, 600 = 0 dB)
    std::array<bool, kChannels> changed{};
    std::array<double, kChannels> targetDb{};     // passband level each channel is set to
    QStringList notes;
};
// Relation of a role: front (left = right: one target for both sides), rear,
// centre, sub.
double relationDb(const LevelRelations &rel, int role);
LevelPlan planLevels(const Store &s, const CarResult &result, const LevelRelations &rel = {});

// ---- Polarity
struct PolarityPlan {
    std::vector<int> flip; // channels flagged opposite to their mirror or crossover partner
};
PolarityPlan planPolarity(const CarResult &result);

// ---- Auto EQ
struct EqChannelPlan {
    int channel = 0;
    bool ok = false;
    QString why;
    measure::FitResult fit;
    double lo = 20, hi = 20000;     // fit range: the measured passband
    double rmsStart = 0.0;          // the measurement against the target as it was measured
    double rmsPredicted = 0.0;      // the same predicted with the fitted bands
    int volumeAfter = 0;            // the level kept where it was
    bool linkedCopy = false;        // gets its linked partner's bands by the link rule
};
struct EqPlan {
    std::vector<EqChannelPlan> channels;
    measure::Target target;
};
EqPlan planAutoEq(const Store &s, const CarResult &result, const measure::Target &target = {});
// The figures of a measurement against the target over lo..hi as the fit
// sees them (smoothed as the fit, its level removed), with `image`'s
// settings replacing those of measuring time.
double rmsError(const ChannelOutcome &o, const ParamImage &image, const measure::Target &target, double lo, double hi);

// ---- Applying: each one undo step named in the language chosen; false
// (nothing stored) when there is nothing to do or the link is down.
bool applyDelays(ConsoleCore &core, const DelayPlan &plan, bool english);
bool applyLevels(ConsoleCore &core, const LevelPlan &plan, bool english);
bool applyPolarity(ConsoleCore &core, const PolarityPlan &plan, bool english);
bool applyAutoEq(ConsoleCore &core, const EqPlan &plan, bool english);

// ---- Verify
struct VerifyChannel {
    int channel = 0;
    double levelDeviationBefore = 0.0, levelDeviationAfter = 0.0; // dB from the target
    double rmsBefore = 0.0, rmsAfter = 0.0, rmsPredicted = 0.0;
};
struct VerifyReport {
    double spreadBeforeMs = 0.0, spreadAfterMs = 0.0;
    std::vector<VerifyChannel> channels;
};
// Arrival spread of the channels with sound at the main position.
double arrivalSpreadMs(const CarResult &result);
VerifyReport verify(const CarResult &before, const CarResult &after, const LevelPlan &levels, const EqPlan &eq);

} // namespace kx::carmeasure
