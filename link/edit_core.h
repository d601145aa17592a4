// The one record of what the user changed. Every gesture (a typed Return, a
// wheel notch, a held key's repeat, a drag from press to release, a menu
// choice, a dialog action) is a transaction over the store's editable state
// (model/edit_state.h): `cut()` closes the open one and records the bytes it
// changed, before and after, then opens the next. What the machine writes by
// itself (reports, read-backs) goes through `machineWrite()` and is never
// part of a user's transaction. Undo and redo put recorded bytes back with
// `apply()`, which the caller follows with the commands that carry them.
#pragma once

#include "model/edit_state.h"
#include "model/field_table.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace kx {

struct EditRecord {
    QString label;                 // names the gesture when it set one ("Flat reset")
    std::vector<uint16_t> offsets; // changed bytes of the editable state, rising
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    bool empty() const { return offsets.empty(); }
};

class EditCore : public QObject
{
    Q_OBJECT

public:
    explicit EditCore(Store &store);

    // Closes the open transaction (recording it when it changed a byte: the
    // `recorded` signal) and opens the next at the store as it is now.
    void cut();
    // Names the open transaction; the first name given wins.
    void name(const QString &label);
    // Bytes the open transaction changed so far (no record is made).
    EditRecord pending() const;

    // Runs `write`, a change the user did not make (a report, a read-back's
    // block, a repair): the open transaction does not count it.
    template <class Write> void machineWrite(Write &&write)
    {
        EditState before;
        captureEditState(store_, before);
        write();
        absorb(before);
    }
    // The whole state was replaced (read-back, scene load, reset): nothing of
    // the open transaction is kept.
    void rebase();

    // Writes the record's before (undo) or after (redo) bytes into the store,
    // outside any transaction, and tells the views.
    void apply(const EditRecord &record, bool undo);

signals:
    void recorded(const kx::EditRecord &record);
    // The store's editable bytes at these offsets were changed by an undo or
    // a redo: the views show them.
    void applied(const std::vector<uint16_t> &offsets);
    // These elements were set by a change (link/field_changes.h) and their
    // commands sent: the response tables and the views that show them follow.
    void fieldsChanged(const std::vector<kx::fields::FieldRef> &refs);

private:
    void absorb(const EditState &before);

    Store &store_;
    EditState base_{};
    EditState scratch_{};
    QString label_;
};

} // namespace kx
