#include "link/edit_core.h"

namespace kx {

EditCore::EditCore(Store &store) : QObject(nullptr), store_(store) { captureEditState(store_, base_); }

EditRecord EditCore::pending() const
{
    EditRecord r;
    r.label = label_;
    EditState now;
    captureEditState(store_, now);
    for (int k = 0; k < kEditStateSize; ++k) {
        if (now[size_t(k)] == base_[size_t(k)])
            continue;
        r.offsets.push_back(uint16_t(k));
        r.before.push_back(base_[size_t(k)]);
        r.after.push_back(now[size_t(k)]);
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
    // A byte the machine changed is taken as the open transaction's start,
    // so the transaction records only what the user did around it.
    for (size_t k = 0; k < scratch_.size(); ++k)
        if (scratch_[k] != before[k])
            base_[k] = scratch_[k];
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
