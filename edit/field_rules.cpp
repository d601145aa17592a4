/*
 * Installs the link rules into core.fieldRules, indexed by FieldId; each rule copies the edited
 * channel's whole group of fields to its link partners. The copies use setPlain, so a copy never
 * starts a rule again. followFields gathers dirty bits per channel across all refs and then
 * recomputes each affected table once, followed by one curve update per channel.
 */
#include "edit/field_rules.h"

#include "edit/crossover_rules.h"
#include "link/field_changes.h"

#include <array>

namespace kx {

using fields::FieldId;
using fields::FieldRef;

namespace {

// filters selects which modes pass: mode 2 passes for filters but not for the EQ (mode > 1), and
// mode 1 passes for the EQ only.
template <class Fn> void forPartners(const Store &s, int ch, bool filters, Fn &&fn)
{
    if (ch < 0 || ch >= kChannels)
        return;
    const int mode = s.Link_Mode[ch];
    // Link_Mode 0 carries both, 1 the equaliser only, 2 the filters only.
    if (filters ? (mode != 0 && mode != 2) : mode > 1)
        return;
    for (int k = 0; k < kChannels; ++k)
        if (k != ch && s.Link_Table[ch][k] != 0)
            fn(k);
}

// band < 0 marks a per-channel field; otherwise the band index is a second coordinate, and the
// same band is copied on both sides.
void copyFields(FieldChanges &change, int dst, int src, std::initializer_list<FieldId> ids, int band = -1)
{
    for (FieldId id : ids) {
        const FieldRef from = band < 0 ? FieldRef(id, src) : FieldRef(id, src, band);
        const FieldRef to = band < 0 ? FieldRef(id, dst) : FieldRef(id, dst, band);
        // The value is read from the change's store, so the copy takes what was just set on src
        // within the same change.
        change.setPlain(to, fields::read(change.store(), from));
    }
}

void bandRule(FieldChanges &change, const FieldRef &r)
{
    // at[0] is the channel and at[1] the band.
    const int c = r.at[0], b = r.at[1];
    forPartners(change.store(), c, false, [&](int k) {
        copyFields(change, k, c, {FieldId::EQ_Freq, FieldId::EQ_Gain, FieldId::EQ_Q}, b);
    });
}

void highPassRule(FieldChanges &change, const FieldRef &r)
{
    const int c = r.at[0];
    forPartners(change.store(), c, true, [&](int k) {
        // All four crossover fields are copied whichever one was edited, so a partner ends up with
        // the whole crossover.
        copyFields(change, k, c, {FieldId::HPF_Off, FieldId::HPF_Type, FieldId::HPF_Freq, FieldId::HPF_Slope});
    });
}

void lowPassRule(FieldChanges &change, const FieldRef &r)
{
    const int c = r.at[0];
    forPartners(change.store(), c, true, [&](int k) {
        copyFields(change, k, c, {FieldId::LPF_Off, FieldId::LPF_Type, FieldId::LPF_Freq, FieldId::LPF_Slope});
    });
}

void shelfRule(FieldChanges &change, const FieldRef &r)
{
    const int c = r.at[0];
    // Any shelf id that is not a high-shift field is treated as the low shelf.
    const bool high = r.id == FieldId::HighShift_Freq || r.id == FieldId::HighShift_Gain;
    // The channel's own shelf command leaves before the copies'.
    change.resend(r);
    forPartners(change.store(), c, true, [&](int k) {
        if (high)
            copyFields(change, k, c, {FieldId::HighShift_Freq, FieldId::HighShift_Gain});
        else
            copyFields(change, k, c, {FieldId::LowShift_Freq, FieldId::LowShift_Gain});
    });
}

} // namespace

void installFieldRules(ConsoleCore &core)
{
    auto &rules = core.fieldRules;
    // A later put for the same id replaces the earlier rule.
    const auto put = [&rules](std::initializer_list<FieldId> ids, FieldRule rule) {
        for (FieldId id : ids)
            rules[size_t(id)] = rule;
    };
    put({FieldId::EQ_Freq, FieldId::EQ_Gain, FieldId::EQ_Q}, bandRule);
    put({FieldId::HPF_Freq, FieldId::HPF_Slope, FieldId::HPF_Off, FieldId::HPF_Type}, highPassRule);
    put({FieldId::LPF_Freq, FieldId::LPF_Slope, FieldId::LPF_Off, FieldId::LPF_Type}, lowPassRule);
    put({FieldId::HighShift_Freq, FieldId::HighShift_Gain, FieldId::LowShift_Freq, FieldId::LowShift_Gain}, shelfRule);
}

void followFields(ResponseMath &response, const std::vector<FieldRef> &refs)
{
    // Bit 0: EQ, bit 1: high pass and high shelf, bit 2: low pass and low shelf.
    std::array<uint8_t, kChannels> dirty{};
    // Refs whose channel is out of range are skipped; duplicate refs only set the same bit again.
    for (const FieldRef &r : refs) {
        const int c = r.at[0];
        if (c < 0 || c >= kChannels)
            continue;
        switch (r.id) {
        case FieldId::EQ_Freq:
        case FieldId::EQ_Gain:
        case FieldId::EQ_Q: dirty[size_t(c)] |= 1; break;
        case FieldId::HPF_Freq:
        case FieldId::HPF_Slope:
        case FieldId::HPF_Off:
        case FieldId::HPF_Type:
        case FieldId::HighShift_Freq:
        case FieldId::HighShift_Gain: dirty[size_t(c)] |= 2; break;
        case FieldId::LPF_Freq:
        case FieldId::LPF_Slope:
        case FieldId::LPF_Off:
        case FieldId::LPF_Type:
        case FieldId::LowShift_Freq:
        case FieldId::LowShift_Gain: dirty[size_t(c)] |= 4; break;
        default: break;
        }
    }
    // Example: EQ_Gain and HPF_Freq on channel 2 give dirty[2] = 3, which runs the EQ and HPF
    // updates followed by one curve-point update.
    for (int c = 0; c < kChannels; ++c) {
        const uint8_t d = dirty[size_t(c)];
        if (!d)
            continue;
        if (d & 1)
            response.EQ_Response_Update(c);
        if (d & 2)
            response.HPF_Response_Update(c);
        if (d & 4)
            response.LPF_Response_Update(c);
        response.Curve_Points_Update(c);
    }
}

} // namespace kx
