/*
 * Classifies output role codes and checks a car measurement plan against the store before it may
 * run. Role codes 0 to 15 and 20 to 27 come in groups of four, where role / 4 names the group and
 * role % 4 the way; codes 16 to 18 are subwoofers. planProblem checks the plan's own fields in a
 * fixed order and returns only the first problem. It runs safetyRefusal for each channel last,
 * which reads the high-pass fields through the field table and builds a two-language refusal that
 * offers the role's preset.
 */
#include "carmeasure/car_plan.h"

#include "edit/link_rules.h"
#include "model/captions.h"
#include "model/field_table.h"

#include <algorithm>
#include <cmath>

namespace kx::carmeasure {

namespace {

using fields::FieldId;
using fields::FieldRef;

// Example: role 13 is group 3, way 1, so it counts as a tweeter; role 17 falls outside both
// ranges, so it is no way of any group.
bool fourWay(int role) { return (role >= 0 && role <= 15) || (role >= 20 && role <= 27); }
int roleOf(const Store &s, int c) { return fields::read(s, FieldRef(FieldId::Output_Role, c)); }

QString presetText(const RolePreset &p, bool english)
{
    // With no preset high-pass, or one switched off, the text is empty and the refusal goes
    // without its preset clause.
    if (!p.hpf.set || p.hpf.off)
        return QString();
    // The slope code maps to 6 dB/oct per step above one: code 0 gives 6, code 1 gives 12, code 3
    // gives 24. Negative codes are clamped to 6.
    const int slopeDb = 6 * (std::max(0, p.hpf.slope) + 1);
    return english ? QStringLiteral("high-pass %1 Hz, %2 dB/oct").arg(p.hpf.freq).arg(slopeDb)
                   : QStringLiteral("高通 %1 Hz，%2 dB/倍频程").arg(p.hpf.freq).arg(slopeDb);
}

} // namespace

// role % 4 is the way inside a group: 1 is the tweeter and 2 the midrange, so roles 5 and 21 are
// tweeters and 6 is a midrange.
bool isTweeterRole(int role) { return fourWay(role) && role % 4 == 1; }
bool isMidrangeRole(int role) { return fourWay(role) && role % 4 == 2; }
bool isSubRole(int role) { return role >= 16 && role <= 18; }

// Linear search that matches either side of a pair; the first pair holding the role wins.
int mirrorRole(int role)
{
    for (const MirrorPair &p : kMirrorPairs) {
        if (p.left == role)
            return p.right;
        if (p.right == role)
            return p.left;
    }
    return -1;
}

// A role never crosses over with itself.
bool crossesOver(int a, int b)
{
    if (a == b)
        return false;
    // In one group, ways 1, 2 and 3 cross over with each other and way 0 with none of them: 1 and
    // 2 give true, 2 and 3 give true, 0 and 1 give false.
    if (fourWay(a) && fourWay(b) && a / 4 == b / 4)
        return a % 4 != 0 && b % 4 != 0;
    // Only roles 0, 3, 4 and 7 count as low ends, so crossesOver(16, 3) is true while
    // crossesOver(16, 11) is false.
    auto lowEnd = [](int r) { return fourWay(r) && (r % 4 == 0 || r % 4 == 3) && r < 8; };
    return (isSubRole(a) && lowEnd(b)) || (isSubRole(b) && lowEnd(a));
}

std::vector<int> defaultChannels(const Store &s)
{
    std::vector<int> out;
    // Roles at or above kRoleOff are left out. The list is filled in channel order, so the stable
    // sort keeps equal roles in ascending channel order.
    for (int c = 0; c < kChannels; ++c)
        if (roleOf(s, c) < kRoleOff)
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return roleOf(s, a) < roleOf(s, b); });
    return out;
}

SafetyRefusal safetyRefusal(const Store &s, int c)
{
    SafetyRefusal r;
    // An out-of-range channel gets the default refusal with channel -1, so refused() is false and
    // nothing is reported for it.
    if (c < 0 || c >= kChannels)
        return r;
    const int role = roleOf(s, c);
    const bool tweeter = isTweeterRole(role), mid = isMidrangeRole(role);
    if (!tweeter && !mid)
        return r;
    const int minHz = tweeter ? kTweeterMinHpfHz : kMidrangeMinHpfHz;
    // An HPF_Off value of zero means the high-pass is on.
    const bool on = fields::read(s, FieldRef(FieldId::HPF_Off, c)) == 0;
    const int hz = fields::read(s, FieldRef(FieldId::HPF_Freq, c));
    const int slope = fields::read(s, FieldRef(FieldId::HPF_Slope, c));
    // All three must hold. A tweeter with its high-pass on at 1200 and slope code 0 is refused
    // because its slope is below kMinSafeSlope.
    if (on && hz >= minHz && slope >= kMinSafeSlope)
        return r;
    r.channel = c;
    r.role = role;
    r.preset = rolePreset(role, c);
    // Channels are shown 1-based, so channel 0 reads CH1.
    const QString en = QStringLiteral("CH%1 %2 is not swept without a high-pass of at least %3 Hz at 12 dB/oct or steeper")
                           .arg(c + 1)
                           .arg(roleName(role, true))
                           .arg(minHz);
    const QString cn = QStringLiteral("通道%1 %2 没有至少 %3 Hz、12 dB/倍频程或更陡的高通，不扫频")
                           .arg(c + 1)
                           .arg(roleName(role, false))
                           .arg(minHz);
    const QString pEn = presetText(r.preset, true), pCn = presetText(r.preset, false);
    r.words.english = pEn.isEmpty() ? en : en + QStringLiteral("; the role's preset: ") + pEn;
    r.words.chinese = pCn.isEmpty() ? cn : cn + QStringLiteral("；角色预设：") + pCn;
    return r;
}

Words planProblem(const Store &s, const CarPlan &plan)
{
    auto words = [](const QString &en, const QString &cn) { return Words{en, cn}; };
    if (plan.channels.empty())
        return words(QStringLiteral("no channel to measure"), QStringLiteral("没有要测量的通道"));
    // The first channel that is out of range or listed twice is reported, shown 1-based.
    std::vector<bool> seen(kChannels, false);
    for (int c : plan.channels) {
        if (c < 0 || c >= kChannels || seen[size_t(c)])
            return words(QStringLiteral("channel %1: not a channel, or chosen twice").arg(c + 1),
                         QStringLiteral("通道 %1：不存在或重复").arg(c + 1));
        seen[size_t(c)] = true;
    }
    if (plan.positions < 1 || plan.positions > kMaxPositions)
        return words(QStringLiteral("%1 positions: 1 to 9").arg(plan.positions), QStringLiteral("位置数 %1：应为 1 到 9").arg(plan.positions));
    // The check is a negated range, so a NaN level fails it as well.
    if (!(plan.acceptedPeakDbfs >= acoustic::kMinSweepLevelDbfs && plan.acceptedPeakDbfs <= acoustic::kMaxSweepLevelDbfs))
        return words(QStringLiteral("accepted level %1 dBFS: not a level from -60 to 0 dBFS").arg(plan.acceptedPeakDbfs),
                     QStringLiteral("允许电平 %1 dBFS：应在 -60 到 0 dBFS").arg(plan.acceptedPeakDbfs));
    // The sweep's own problem text is used for both languages.
    const QString sweepWhy = acoustic::sweepSettingsProblem(plan.sweep);
    if (!sweepWhy.isEmpty())
        return words(sweepWhy, sweepWhy);
    // This check runs only after the sweep settings themselves passed.
    if (plan.sweep.levelDbfs > plan.acceptedPeakDbfs)
        return words(QStringLiteral("the sweep's level %1 dBFS is above the %2 dBFS accepted")
                         .arg(plan.sweep.levelDbfs, 0, 'f', 1)
                         .arg(plan.acceptedPeakDbfs, 0, 'f', 1),
                     QStringLiteral("扫频电平 %1 dBFS 高于允许的 %2 dBFS")
                         .arg(plan.sweep.levelDbfs, 0, 'f', 1)
                         .arg(plan.acceptedPeakDbfs, 0, 'f', 1));
    if (plan.source < 0 || plan.source >= kSources)
        return words(QStringLiteral("source %1: not a source").arg(plan.source), QStringLiteral("音源 %1 不存在").arg(plan.source));
    if (plan.masterCap < 0 || plan.masterCap > 600)
        return words(QStringLiteral("master cap %1: not a master volume").arg(plan.masterCap),
                     QStringLiteral("总音量上限 %1 无效").arg(plan.masterCap));
    if (plan.deviceOutputs.empty() || plan.microphoneInput < 0)
        return words(QStringLiteral("no device output or microphone input chosen"), QStringLiteral("没有选择声卡输出或话筒输入"));
    // The same negated form makes a NaN gap fail.
    if (!(plan.gapSeconds >= acoustic::kMinGapSeconds && plan.gapSeconds <= 5.0))
        return words(QStringLiteral("gap %1 s: 0.2 to 5 s").arg(plan.gapSeconds), QStringLiteral("间隔 %1 秒：应为 0.2 到 5 秒").arg(plan.gapSeconds));
    if (plan.settleMs < 0 || plan.settleMs > 5000)
        return words(QStringLiteral("settling time %1 ms: 0 to 5000 ms").arg(plan.settleMs),
                     QStringLiteral("稳定时间 %1 毫秒：应为 0 到 5000 毫秒").arg(plan.settleMs));
    // Safety is checked last, so a malformed plan is reported before any channel refusal; the
    // first refused channel in plan order wins.
    for (int c : plan.channels) {
        const SafetyRefusal r = safetyRefusal(s, c);
        if (r.refused())
            return r.words;
    }
    return {};
}

} // namespace kx::carmeasure
