/*
 * Provides helpers for delays that move with sync groups: groupMembers lists the channels sharing
 * any group flag with c, typedDelay turns typed text into delay steps, and moveDelay shifts c and
 * its members by one common difference after groupCanMove approves the move.
 */
#include "edit/group_rules.h"

#include "link/field_changes.h"

#include "model/encodings.h"
#include "model/typed_value.h"

#include <algorithm>
#include <limits>

namespace kx {

QVector<int> groupMembers(const Store &s, int c)
{
    QVector<int> members;
    if (c < 0 || c >= kChannels)
        return members;
    for (int j = 0; j < kChannels; ++j) {
        if (j == c)
            continue;
        // Any one of the four shared group flags is enough; the break lists each member only once,
        // and c itself is never listed.
        for (int k = 0; k < 4; ++k)
            if (s.Sync_Groups[c][k] && s.Sync_Groups[j][k]) {
                members.append(j);
                break;
            }
    }
    return members;
}

bool typedDelay(QString text, bool inCm, int *steps)
{
    // Two trailing characters are chopped whenever either suffix appears anywhere in the text.
    if (text.contains(QLatin1String("cm")) || text.contains(QLatin1String("ms")))
        text.chop(2);
    double x = 0;
    if (!typed::decimal(text, 0.0, std::numeric_limits<double>::max(), &x))
        return false;
    if (!inCm)
        x = delayStepsFromMs(x);
    if (x > kDelayMax)
        return false;
    *steps = std::min(int(x + 0.5), kDelayMax);
    return true;
}

bool moveDelay(ConsoleCore &core, int c, int t)
{
    if (c < 0 || c >= kChannels)
        return false;
    const ParamImage &img = core.store.Param_Image;
    t = std::clamp(t, 0, kDelayMax);
    // diff is measured from c's current delay and is applied unchanged to every member.
    const int diff = t - img.CH_Delay(c);
    const auto delay = [&](int j) { return int(img.CH_Delay(j)); };
    if (!groupCanMove(core.store, c, diff, delay, kDelayMax))
        return false;
    // The members' commands leave first, then c's.
    FieldChanges change(core);
    for (int j : groupMembers(core.store, c))
        change.set(fields::FieldRef(fields::FieldId::CH_Delay, j), delay(j) + diff);
    // c is set last, after its group members.
    change.set(fields::FieldRef(fields::FieldId::CH_Delay, c), t);
    return true;
}

} // namespace kx
