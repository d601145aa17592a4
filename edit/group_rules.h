// The sync groups' rules shared by the main window's level editor and the
// car map: who moves with a channel, whether a move keeps every member in
// range, and the delay entry (typed in the delay unit, rounded to a step,
// moving the group by the same amount). Plain functions over the store.
#pragma once

#include "link/console_core.h"

#include <QString>
#include <QVector>

namespace kx {

// Channels sharing a lit group with c, ascending; c itself never.
QVector<int> groupMembers(const Store &s, int c);

// Whether every member of c's groups stays within 0..max when moved by diff;
// get(j) reads member j's value.
template <class Get> bool groupCanMove(const Store &s, int c, int diff, Get get, int max)
{
    for (int j : groupMembers(s, c)) {
        const int v = get(j) + diff;
        if (v < 0 || v > max)
            return false;
    }
    return true;
}

// A typed delay, in cm (inCm) or ms, to delay steps 0..668: a trailing "cm"
// or "ms" is dropped, the rest must parse as a finite number; ms are turned
// into steps, and the steps rounded to the nearest. False when refused.
bool typedDelay(QString text, bool inCm, int *steps);

// Moves channel c's delay to t (clamped to 0..668) with its group members
// following by the same amount: refused (false, nothing stored) when a member
// would leave the range. Sets each member ascending, then c: the members'
// CMD_CHANNEL_DELAY leave first, then c's.
bool moveDelay(ConsoleCore &core, int c, int t);

} // namespace kx
