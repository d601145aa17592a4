/*
 * Remembers and puts back the mutes, source and master around a measurement, writing every change
 * through notAnUndoStep. engage takes the snapshot before changing anything, then mutes every
 * channel, selects the source and caps the master. solo and silence both go through mutes().
 * restore writes the snapshot back once; while the link is down it stays pending, and the
 * destructor tries again.
 */
#include "carmeasure/machine_guard.h"

#include "link/field_changes.h"
#include "model/field_table.h"

#include <algorithm>

namespace kx::carmeasure {

namespace {

using fields::FieldId;
using fields::FieldRef;

bool up(const ConsoleCore &core) { return core.session.Link_State == 2 && core.writer.isOpen(); }

// Sets outside the user's undo history: the open transaction is closed
// first and the next one starts at what was set.
template <class Sets> void notAnUndoStep(ConsoleCore &core, Sets &&sets)
{
    core.edits.cut();
    {
        FieldChanges change(core);
        sets(change);
    }
    core.edits.rebase();
}

} // namespace

bool restoreSnapshot(ConsoleCore &core, const MachineSnapshot &snapshot)
{
    // An invalid snapshot (engage never ran) counts as restored, so callers have nothing to retry.
    if (!snapshot.valid)
        return true;
    if (!up(core))
        return false;
    notAnUndoStep(core, [&](FieldChanges &change) {
        change.set(FieldRef(FieldId::Source), snapshot.source);
        for (int c = 0; c < kChannels; ++c)
            change.set(FieldRef(FieldId::CH_Mute, c), snapshot.mutes[size_t(c)]);
        change.set(FieldRef(FieldId::Master_Volume), snapshot.master);
    });
    return true;
}

std::vector<int> channelsToUnmute(const MachineSnapshot &snapshot)
{
    std::vector<int> out;
    // An invalid snapshot yields no channels, and restoreAdvice then names none.
    if (!snapshot.valid)
        return out;
    for (int c = 0; c < kChannels; ++c)
        if (snapshot.mutes[size_t(c)] == 0)
            out.push_back(c);
    return out;
}

Words restoreAdvice(const MachineSnapshot &snapshot)
{
    const std::vector<int> chans = channelsToUnmute(snapshot);
    QStringList names;
    for (int c : chans)
        names << QStringLiteral("CH%1").arg(c + 1);
    const QString list = names.join(QStringLiteral(", "));
    const QString master = fields::valueText(FieldRef(FieldId::Master_Volume), snapshot.master);
    const QString source = fields::valueText(FieldRef(FieldId::Source), snapshot.source);
    Words w;
    w.english = QStringLiteral("The link to the machine was lost: %1 may still be muted. Unmute %1, select the source %2 "
                               "and set the master to %3, or connect again and the console puts them back.")
                    .arg(list, source, master);
    w.chinese = QStringLiteral("与设备的连接已断开：%1 可能仍被静音。请取消 %1 的静音，选择音源 %2，总音量设为 %3，"
                               "或重新联机由控制台恢复。")
                    .arg(names.join(QStringLiteral("、")), source, master);
    return w;
}

MachineGuard::~MachineGuard()
{
    if (pending())
        restore();
}

bool MachineGuard::linkUp() const { return up(core_); }

bool MachineGuard::engage(int source, int masterCap)
{
    // A second engage is refused, so the first snapshot cannot be overwritten by the run's own
    // mutes.
    if (engaged_ || !linkUp())
        return false;
    const Store &s = core_.store;
    before_.valid = true;
    for (int c = 0; c < kChannels; ++c)
        before_.mutes[size_t(c)] = fields::read(s, FieldRef(FieldId::CH_Mute, c));
    before_.source = fields::read(s, FieldRef(FieldId::Source));
    before_.master = fields::read(s, FieldRef(FieldId::Master_Volume));
    engaged_ = true;
    restored_ = false;
    notAnUndoStep(core_, [&](FieldChanges &change) {
        for (int c = 0; c < kChannels; ++c)
            change.set(FieldRef(FieldId::CH_Mute, c), 1);
        change.set(FieldRef(FieldId::Source), source);
        // min() only ever lowers the master and never raises it above what the user had.
        change.set(FieldRef(FieldId::Master_Volume), std::min(before_.master, masterCap));
    });
    return true;
}

bool MachineGuard::mutes(int soloed)
{
    if (!engaged_ || restored_ || !linkUp())
        return false;
    notAnUndoStep(core_, [&](FieldChanges &change) {
        // The channel that played is muted before the next one is heard.
        for (int c = 0; c < kChannels; ++c)
            if (c != soloed && fields::read(core_.store, FieldRef(FieldId::CH_Mute, c)) != 1)
                change.set(FieldRef(FieldId::CH_Mute, c), 1);
        if (soloed >= 0)
            change.set(FieldRef(FieldId::CH_Mute, soloed), 0);
    });
    return true;
}

// An out-of-range channel returns false without touching the machine.
bool MachineGuard::solo(int c) { return c >= 0 && c < kChannels && mutes(c); }
bool MachineGuard::silence() { return mutes(-1); }

bool MachineGuard::restore()
{
    if (!engaged_ || restored_)
        return true;
    // restored_ stays false on failure, so pending() holds and a later restore, or the destructor,
    // can retry.
    if (!restoreSnapshot(core_, before_))
        return false;
    restored_ = true;
    return true;
}

} // namespace kx::carmeasure
