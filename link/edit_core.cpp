#include "link/edit_core.h"

namespace kx {

EditCore::EditCore(Store &store) : QObject(nullptr), store_(store) { captureEditState(store_, base_); }

EditRecord EditCore::pending() const
{
    EditRecord r;
    r.label = label_;
    EditState now;
    captureEditState(store_, now);
    // Whole elements: a 16-bit field of which one byte changed is recorded
    // with both, so undo and redo write values that were really set.
    for (int k = 0; k < kEditStateSize; ++k) {
        if (now[size_t(k)] == base_[size_t(k)])
            continue;
        const EditSpan span = editSpanOf(k);
        for (int b = span.first; b < span.first + span.width; ++b) {
            if (!r.offsets.empty() && r.offsets.back() >= b)
                continue;
            r.offsets.push_back(uint16_t(b));
            r.before.push_back(base_[size_t(b)]);
            r.after.push_back(now[size_t(b)]);
        }
        k = span.first + span.width - 1;
    }
    return r;
}

void EditCore::cut()
{
    EditRecord r = pending();
    captureEditState(store_, base_);
    label_.clear();
    if (!r.empty())
        emit recorded(r);
}

void EditCore::name(const QString &label)
{
    if (label_.isEmpty())
        label_ = label;
}

void EditCore::rebase()
{
    captureEditState(store_, base_);
    label_.clear();
}

void EditCore::absorb(const EditState &before)
{
    captureEditState(store_, scratch_);
    // A field the machine changed (any byte of it) is the machine's: the
    // whole element is taken as the open transaction's start, so the
    // transaction records only what the user did around it, and never half
    // of a 16-bit value.
    for (int k = 0; k < kEditStateSize; ++k) {
        if (scratch_[size_t(k)] == before[size_t(k)])
            continue;
        const EditSpan span = editSpanOf(k);
        for (int b = span.first; b < span.first + span.width; ++b)
            base_[size_t(b)] = scratch_[size_t(b)];
        k = span.first + span.width - 1;
    }
}

void EditCore::apply(const EditRecord &record, bool undo)
{
    const std::vector<uint8_t> &bytes = undo ? record.before : record.after;
    for (size_t k = 0; k < record.offsets.size(); ++k) {
        const int offset = record.offsets[k];
        writeEditByte(store_, offset, bytes[k]);
        base_[size_t(offset)] = bytes[k];
    }
    emit applied(record.offsets);
}

} // namespace kx
