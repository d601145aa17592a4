// The machine's own controls during a measurement: every mute, the source
// and the master are remembered before the run; the run selects the source
// the laptop is wired to, caps the master, and solos one channel at a time
// with the machine's mutes. Everything goes through FieldChanges::set, and
// none of it becomes an undo step: each change closes the user's open
// transaction first (cut) and starts the next one at the result (rebase).
// restore() puts back exactly what was before, also as no undo step; while
// the link is down it cannot, and says which channels may still be muted;
// the snapshot can be restored on the next connection.
#pragma once

#include "carmeasure/car_plan.h"
#include "link/console_core.h"

#include <array>
#include <vector>

namespace kx::carmeasure {

// What the run changes, as it was before.
struct MachineSnapshot {
    bool valid = false;
    std::array<int, kChannels> mutes{};
    int source = 0;
    int master = 0;
};

// Puts the snapshot back through FieldChanges::set as no undo step. False
// (nothing stored) when the link is not up.
bool restoreSnapshot(ConsoleCore &core, const MachineSnapshot &snapshot);
// The channels the snapshot had unmuted (the run may have left them muted).
std::vector<int> channelsToUnmute(const MachineSnapshot &snapshot);
// "CH2, CH5 may still be muted; the source ..., the master ..." in both languages.
Words restoreAdvice(const MachineSnapshot &snapshot);

class MachineGuard
{
public:
    explicit MachineGuard(ConsoleCore &core) : core_(core) {}
    // Restores when still engaged and the link is up.
    ~MachineGuard();
    MachineGuard(const MachineGuard &) = delete;
    MachineGuard &operator=(const MachineGuard &) = delete;

    bool linkUp() const;
    // Remembers the mutes, the source and the master, then mutes every
    // channel, selects `source` and caps the master at `masterCap`. False
    // (nothing changed) when the link is not up.
    bool engage(int source, int masterCap);
    // Channel c alone unmuted (every other muted). False when the link is down.
    bool solo(int c);
    // Every channel muted.
    bool silence();
    // Puts back what engage() found; true when done (or nothing to do).
    // False while the link is down: then pending() and the advice.
    bool restore();

    bool engaged() const { return engaged_; }
    bool pending() const { return engaged_ && !restored_; }
    const MachineSnapshot &snapshot() const { return before_; }

private:
    bool mutes(int soloed);
    ConsoleCore &core_;
    MachineSnapshot before_;
    bool engaged_ = false;
    bool restored_ = false;
};

} // namespace kx::carmeasure
