/*
 * Builds four plans from a complete CarResult and the console's Store: delays, levels, polarity
 * flips and an automatic EQ for each measured channel. Building a plan never touches the machine.
 * Each plan is applied through undoStep, so its sets form one named undo step. A plan reports
 * ok=false with a reason when the result is incomplete or too few channels were heard. An apply
 * function returns false when its plan has nothing to change or the link is not up. verify scores
 * a second run against the first, using the level plan's targets and the EQ plan's fit ranges.
 */
#include "carmeasure/car_tuning.h"

#include "edit/group_rules.h"
#include "edit/link_rules.h"
#include "link/field_changes.h"
#include "model/captions.h"
#include "model/encodings.h"
#include "model/field_table.h"

#include <algorithm>
#include <cmath>

namespace kx::carmeasure {

namespace {

using fields::FieldId;
using fields::FieldRef;

int readField(const Store &s, FieldId id, int c) { return fields::read(s, FieldRef(id, c)); }
// The link counts as up only when Link_State is 2 and the writer is open; every apply function
// refuses otherwise.
bool up(const ConsoleCore &core) { return core.session.Link_State == 2 && core.writer.isOpen(); }

// One undo step: the user's open transaction is closed, the step named, its
// sets made in one change (its commands leave once), and the step recorded.
template <class Sets> void undoStep(ConsoleCore &core, const QString &label, Sets &&sets)
{
    // Closing the open transaction first keeps the user's pending edits out of this step, and the
    // closing cut after the block makes the user's next edit start a new one.
    core.edits.cut();
    core.edits.name(label);
    {
        // The change is scoped so that it ends before the step is closed.
        FieldChanges change(core);
        sets(change);
    }
    core.edits.cut();
}

// Rejects NaN and infinities as well as values outside lo..hi, both bounds inclusive.
bool finiteIn(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Mean power over lo..hi as the run's analysis takes a passband level, dB.
double passbandLevel(const measure::Curve &c, double lo, double hi)
{
    // Averages linear power, not dB: points at 0 dB and 10 dB give powers 1 and 10, a mean of 5.5,
    // and 10·log10(5.5) ≈ 7.4 dB rather than 5 dB. With no point in range, or a zero power sum,
    // the result is 0.
    double p = 0;
    int n = 0;
    for (size_t i = 0; i < c.freq.size(); ++i)
        if (c.freq[i] >= lo && c.freq[i] <= hi) {
            p += std::pow(10.0, c.db[i] / 10.0);
            ++n;
        }
    return n > 0 && p > 0 ? 10.0 * std::log10(p / n) : 0.0;
}

} // namespace

double arrivalSpreadMs(const CarResult &result)
{
    // The first qualifying channel seeds both lo and hi. Channels without sound or with a
    // non-finite arrival are skipped. For example, arrivals of 3.1, 4.0 and 3.5 ms give 0.9 ms;
    // with no qualifying channel the spread is 0.
    double lo = 0, hi = 0;
    bool any = false;
    for (const ChannelOutcome &o : result.channels) {
        if (!o.sound || !std::isfinite(o.arrivalMs))
            continue;
        lo = any ? std::min(lo, o.arrivalMs) : o.arrivalMs;
        hi = any ? std::max(hi, o.arrivalMs) : o.arrivalMs;
        any = true;
    }
    return any ? hi - lo : 0.0;
}

DelayPlan planDelays(const Store &s, const CarResult &result)
{
    DelayPlan p;
    // before and after both start at the console's current CH_Delay, so a refused plan shows every
    // channel unchanged.
    for (int c = 0; c < kChannels; ++c)
        p.before[size_t(c)] = p.after[size_t(c)] = readField(s, FieldId::CH_Delay, c);
    if (!result.complete) {
        p.why = {QStringLiteral("no complete measurement"), QStringLiteral("没有完整的测量")};
        return p;
    }
    // The acoustic arrival of each channel: what was measured less the delay
    // the machine added then.
    std::array<double, kChannels> acoustic{};
    std::array<bool, kChannels> has{};
    // Seeded far below any real arrival so that the first heard channel sets it. Arrivals outside
    // ±10 000 ms are ignored like silent channels.
    double latest = -1e300;
    for (const ChannelOutcome &o : result.channels) {
        if (!o.sound || !finiteIn(o.arrivalMs, -1e4, 1e4))
            continue;
        // Removes the delay the machine added at measuring time, which leaves the path-only
        // arrival the new delays are built on.
        const double a = o.arrivalMs - delayMs(o.delaySteps);
        acoustic[size_t(o.channel)] = a;
        has[size_t(o.channel)] = true;
        latest = std::max(latest, a);
    }
    int count = int(std::count(has.begin(), has.end(), true));
    // A single heard channel has nothing to align against, so the plan is refused and no delay
    // changes.
    if (count < 2) {
        p.why = {QStringLiteral("fewer than two channels were heard: nothing to align"), QStringLiteral("听到的通道少于两个：无需对齐")};
        return p;
    }
    std::array<int, kChannels> want = p.after;
    for (int c = 0; c < kChannels; ++c)
        if (has[size_t(c)]) {
            // An earlier channel needs more delay to meet the latest one, and the latest gets 0.
            // The gap is rounded to whole steps and clamped to 0..kDelayMax. Anything beyond the
            // maximum is noted, with steps reported as cm.
            const long steps = std::lround((latest - acoustic[size_t(c)]) / kMsPerDelayStep);
            want[size_t(c)] = int(std::clamp<long>(steps, 0, kDelayMax));
            if (steps > kDelayMax)
                p.notes << QStringLiteral("CH%1: %2 cm needed, %3 cm is the most").arg(c + 1).arg(steps).arg(kDelayMax);
        }
    // A lit sync group moves together: by its first measured member's change.
    std::array<bool, kChannels> done{};
    for (int c = 0; c < kChannels; ++c) {
        if (!has[size_t(c)] || done[size_t(c)])
            continue;
        done[size_t(c)] = true;
        p.after[size_t(c)] = want[size_t(c)];
        const int diff = want[size_t(c)] - p.before[size_t(c)];
        for (int j : groupMembers(s, c)) {
            if (done[size_t(j)])
                continue;
            done[size_t(j)] = true;
            p.after[size_t(j)] = std::clamp(p.before[size_t(j)] + diff, 0, kDelayMax);
            if (has[size_t(j)] && p.after[size_t(j)] != want[size_t(j)])
                p.notes << QStringLiteral("CH%1 moves with CH%2's group").arg(j + 1).arg(c + 1);
        }
    }
    for (int c = 0; c < kChannels; ++c)
        p.changed[size_t(c)] = p.after[size_t(c)] != p.before[size_t(c)];
    // The spread before comes from the raw measured arrivals. The spread after is predicted from
    // the path-only arrivals plus the new delays, so rounding, clamping and group moves can leave
    // it above zero.
    p.spreadBeforeMs = arrivalSpreadMs(result);
    double lo = 1e300, hi = -1e300;
    for (int c = 0; c < kChannels; ++c)
        if (has[size_t(c)]) {
            const double a = acoustic[size_t(c)] + delayMs(p.after[size_t(c)]);
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
    p.spreadAfterMs = hi - lo;
    p.ok = true;
    return p;
}

// The sub check comes first, so a sub role inside the rear ranges still gets the sub relation.
// Every role not matched here falls back to front.
double relationDb(const LevelRelations &rel, int role)
{
    if (isSubRole(role))
        return rel.sub;
    if (role == 19)
        return rel.centre;
    if ((role >= 8 && role <= 15) || (role >= 20 && role <= 27))
        return rel.rear;
    return rel.front;
}

LevelPlan planLevels(const Store &s, const CarResult &result, const LevelRelations &rel)
{
    LevelPlan p;
    for (int c = 0; c < kChannels; ++c)
        p.before[size_t(c)] = p.after[size_t(c)] = readField(s, FieldId::CH_Volume, c);
    if (!result.complete) {
        p.why = {QStringLiteral("no complete measurement"), QStringLiteral("没有完整的测量")};
        return p;
    }
    // Each channel's level with its volume at 0 dB, less its relation: the
    // common target is the lowest of them, less the headroom.
    std::array<double, kChannels> atZero{};
    std::array<bool, kChannels> has{};
    double common = 1e300;
    for (const ChannelOutcome &o : result.channels) {
        if (!o.sound || !finiteIn(o.levelDb, -300, 300))
            continue;
        // Removes the volume's gain, where 600 is 0 dB. For example, volume 540 is −6 dB, so a
        // level of 80 dB becomes 86 dB at 0 dB.
        const double z = o.levelDb - (o.volume / 10.0 - 60.0);
        atZero[size_t(o.channel)] = z;
        has[size_t(o.channel)] = true;
        // The common target is the lowest relation-corrected level, so the quietest channel,
        // relative to its role, decides how far everyone comes down.
        common = std::min(common, z - relationDb(rel, o.role));
    }
    if (std::count(has.begin(), has.end(), true) == 0) {
        p.why = {QStringLiteral("no channel was heard"), QStringLiteral("没有听到任何通道")};
        return p;
    }
    // Because common ≤ z − relation − headroom, every target lies at least the headroom below the
    // channel's own 0 dB level, and the new volume can never exceed 600. Only the low end can
    // clip.
    common -= std::max(0.0, rel.headroomDb);
    for (const ChannelOutcome &o : result.channels) {
        const size_t c = size_t(o.channel);
        if (!has[c])
            continue;
        p.targetDb[c] = common + relationDb(rel, o.role);
        // Worked example: target 77 dB with z 86 dB gives (77 − 86 + 60)·10 = 510. A negative
        // result is clamped to 0 and noted.
        const long v = std::lround((p.targetDb[c] - atZero[c] + 60.0) * 10.0);
        p.after[c] = int(std::clamp<long>(v, 0, 600));
        if (v < 0)
            p.notes << QStringLiteral("CH%1 cannot go that low").arg(o.channel + 1);
        p.changed[c] = p.after[c] != p.before[c];
    }
    p.ok = true;
    return p;
}

// Only copies the run's polarityOpposite flags; an incomplete result gives an empty list.
PolarityPlan planPolarity(const CarResult &result)
{
    PolarityPlan p;
    if (!result.complete)
        return p;
    for (const ChannelOutcome &o : result.channels)
        if (o.polarityOpposite)
            p.flip.push_back(o.channel);
    return p;
}

double rmsError(const ChannelOutcome &o, const ParamImage &image, const measure::Target &target, double lo, double hi)
{
    // Takes the rms figure of the whole-range row from the prediction figures.
    return measure::predictionFigures(o.measurement, image, o.channel, target, lo, hi, measure::kFitSmoothing)[measure::WholeRange].rms;
}

// Plan order matters. A channel whose EQ partner was already fitted earlier in the plan becomes a
// linked copy. If the partner comes later, this channel is fitted itself and the partner becomes
// the copy. Every channel gets an entry, but only fitted ones are ok.
EqPlan planAutoEq(const Store &s, const CarResult &result, const measure::Target &target)
{
    EqPlan plan;
    plan.target = target;
    if (!result.complete)
        return plan;
    std::vector<int> fitted;
    for (const ChannelOutcome &o : result.channels) {
        EqChannelPlan e;
        e.channel = o.channel;
        e.volumeAfter = readField(s, FieldId::CH_Volume, o.channel);
        const int partner = eqPartnerOf(s, o.channel);
        if (partner >= 0 && std::find(fitted.begin(), fitted.end(), partner) != fitted.end()) {
            e.linkedCopy = true;
            e.why = QStringLiteral("gets CH%1's bands by its link").arg(partner + 1);
            plan.channels.push_back(e);
            continue;
        }
        // A channel with fewer than 10 measured points is treated as not heard.
        if (!o.sound || o.measurement.measured.size() < 10) {
            e.why = QStringLiteral("not heard");
            plan.channels.push_back(e);
            continue;
        }
        // The default fit range is narrowed to the measured passband, rounded inward to whole Hz.
        // It must span more than a third of an octave: for example, lo = 100 Hz needs hi above
        // about 126 Hz.
        double lo = 20, hi = 20000;
        measure::defaultFitRange(s.Param_Image, o.channel, &lo, &hi);
        lo = std::max(lo, std::ceil(o.passLowHz));
        hi = std::min(hi, std::floor(o.passHighHz));
        if (!(hi > lo * std::pow(2.0, 1.0 / 3.0))) {
            e.why = QStringLiteral("passband too narrow to fit");
            plan.channels.push_back(e);
            continue;
        }
        e.lo = lo;
        e.hi = hi;
        measure::FitSettings settings;
        settings.lo = lo;
        settings.hi = hi;
        e.fit = measure::fitBands(measure::problemFor(o.measurement, s.Param_Image, o.channel, target, settings, measure::kFitSmoothing));
        if (!e.fit.ok) {
            e.why = e.fit.why;
            plan.channels.push_back(e);
            continue;
        }
        // A copy of the current image with the EQ switched in and the fitted bands stored; it is
        // used only for prediction and is never sent.
        ParamImage after = s.Param_Image;
        measure::switchEqIn(after, o.channel);
        measure::storeBands(after, o.channel, e.fit.bands);
        // rmsStart uses the image at measuring time, while rmsPredicted starts from the current
        // Store, so settings changed since the run also count in the prediction.
        e.rmsStart = rmsError(o, result.imageAtMeasuring, target, lo, hi);
        e.rmsPredicted = rmsError(o, after, target, lo, hi);
        // The passband level stays where it is: the volume takes back what
        // the bands add or remove on average.
        const double was = passbandLevel(measure::predicted(o.measurement, s.Param_Image, o.channel), o.passLowHz, o.passHighHz);
        const double will = passbandLevel(measure::predicted(o.measurement, after, o.channel), o.passLowHz, o.passHighHz);
        // Volume steps are 0.1 dB. If the bands raise the passband by 1.5 dB, a volume of 600
        // becomes 585; the result is clamped to 0..600.
        const long v = std::lround(e.volumeAfter - (will - was) * 10.0);
        e.volumeAfter = int(std::clamp<long>(v, 0, 600));
        e.ok = true;
        fitted.push_back(o.channel);
        plan.channels.push_back(e);
    }
    return plan;
}

bool applyDelays(ConsoleCore &core, const DelayPlan &plan, bool english)
{
    // Only channels whose delay actually changes are set, so an all-unchanged plan stores nothing
    // and returns false.
    if (!plan.ok || !up(core) || std::none_of(plan.changed.begin(), plan.changed.end(), [](bool b) { return b; }))
        return false;
    undoStep(core, english ? QStringLiteral("Align delays") : QStringLiteral("对齐延时"), [&](FieldChanges &change) {
        for (int c = 0; c < kChannels; ++c)
            if (plan.changed[size_t(c)])
                change.set(FieldRef(FieldId::CH_Delay, c), plan.after[size_t(c)]);
    });
    return true;
}

bool applyLevels(ConsoleCore &core, const LevelPlan &plan, bool english)
{
    if (!plan.ok || !up(core) || std::none_of(plan.changed.begin(), plan.changed.end(), [](bool b) { return b; }))
        return false;
    undoStep(core, english ? QStringLiteral("Match levels") : QStringLiteral("匹配电平"), [&](FieldChanges &change) {
        for (int c = 0; c < kChannels; ++c)
            if (plan.changed[size_t(c)])
                change.set(FieldRef(FieldId::CH_Volume, c), plan.after[size_t(c)]);
    });
    return true;
}

bool applyPolarity(ConsoleCore &core, const PolarityPlan &plan, bool english)
{
    if (plan.flip.empty() || !up(core))
        return false;
    undoStep(core, english ? QStringLiteral("Polarity") : QStringLiteral("极性"), [&](FieldChanges &change) {
        for (int c : plan.flip)
            change.set(FieldRef(FieldId::CH_Phase, c), fields::read(core.store, FieldRef(FieldId::CH_Phase, c)) ? 0 : 1);
    });
    return true;
}

bool applyAutoEq(ConsoleCore &core, const EqPlan &plan, bool english)
{
    // At least one ok entry is needed. Entries that are not ok, linked copies included, are
    // skipped by the loop below.
    if (!up(core) || std::none_of(plan.channels.begin(), plan.channels.end(), [](const EqChannelPlan &e) { return e.ok; }))
        return false;
    undoStep(core, english ? QStringLiteral("Auto EQ all") : QStringLiteral("全部自动均衡"), [&](FieldChanges &change) {
        for (const EqChannelPlan &e : plan.channels) {
            if (!e.ok)
                continue;
            const int c = e.channel;
            // The EQ is enabled only when it is bypassed, so an already enabled EQ gets no extra
            // set.
            if (measure::eqBypassed(core.store.Param_Image, c))
                change.set(FieldRef(FieldId::EQ_Enable, c), 1);
            for (int b = 0; b < kBands; ++b) {
                const measure::BandValue &v = e.fit.bands[size_t(b)];
                change.set(FieldRef(FieldId::EQ_Freq, c, b), v.freq);
                change.set(FieldRef(FieldId::EQ_Q, c, b), v.q);
                change.set(FieldRef(FieldId::EQ_Gain, c, b), v.gain);
            }
            // volumeAfter was computed from the Store at planning time, so a volume changed since
            // then is overwritten here.
            change.set(FieldRef(FieldId::CH_Volume, c), e.volumeAfter);
        }
    });
    return true;
}

// Only channels present in both runs are reported. Level deviations use the level plan's targets.
// The rms figures are filled only for channels with an ok EQ entry, and the after figure uses the
// same target and fit range applied to the second run's image.
VerifyReport verify(const CarResult &before, const CarResult &after, const LevelPlan &levels, const EqPlan &eq)
{
    VerifyReport r;
    r.spreadBeforeMs = arrivalSpreadMs(before);
    r.spreadAfterMs = arrivalSpreadMs(after);
    for (const ChannelOutcome &a : after.channels) {
        const ChannelOutcome *b = before.find(a.channel);
        if (!b)
            continue;
        VerifyChannel v;
        v.channel = a.channel;
        const double t = levels.targetDb[size_t(a.channel)];
        v.levelDeviationBefore = b->levelDb - t;
        v.levelDeviationAfter = a.levelDb - t;
        for (const EqChannelPlan &e : eq.channels)
            if (e.channel == a.channel && e.ok) {
                v.rmsBefore = e.rmsStart;
                v.rmsPredicted = e.rmsPredicted;
                v.rmsAfter = rmsError(a, after.imageAtMeasuring, eq.target, e.lo, e.hi);
            }
        r.channels.push_back(v);
    }
    return r;
}

} // namespace kx::carmeasure
