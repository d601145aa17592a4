// The one way an editor changes the store: `set(field, value)` inside a
// change. A set clamps the value to the field's range, stores it and runs
// the field's rule (the link copies of a band, a crossover or a shelf:
// installed by edit/ through `installFieldRules`); when the outermost change
// of a gesture ends, every command that carries a field set in it goes out
// once, in the order its first field was set (a rule's copies before the
// field that caused them), each by its send rule, and the edit core tells
// the views which fields changed (`EditCore::fieldsChanged`). Changes nest:
// a change opened while another is open joins it, so a handler that calls
// another handler (a typed gain that moves its slider) still sends each
// command once. The undo record is the edit core's: it sees the store.
#pragma once

#include "link/command_table.h"
#include "link/console_core.h"
#include "model/field_table.h"

#include <vector>

namespace kx {

// A field's rule (ConsoleCore::fieldRules) runs after the element is
// stored and before its command is queued.
class FieldChanges
{
public:
    explicit FieldChanges(ConsoleCore &core);
    ~FieldChanges();
    FieldChanges(const FieldChanges &) = delete;
    FieldChanges &operator=(const FieldChanges &) = delete;

    ConsoleCore &core() { return core_; }
    const Store &store() const { return core_.store; }

    // Stores v clamped to the element's range (an invalid ref is ignored:
    // -1), runs the field's rule, queues the command that carries the
    // element. Returns the value stored. The command is queued even when the
    // value was already stored: the user asked for it, and the machine may
    // hold another value.
    int set(const fields::FieldRef &ref, int v);
    // The same without the field's rule (what a rule itself sets).
    int setPlain(const fields::FieldRef &ref, int v);
    // Stores v clamped, with no rule and no command: a value the machine
    // gets with a later command of the same change or gesture (a matrix
    // point switched off before its column's shares are sent).
    int setQuietly(const fields::FieldRef &ref, int v);
    // Queues the element's command without changing it (re-sending what is
    // stored, as a selection does for a band its slider moved).
    void resend(const fields::FieldRef &ref);

    // The elements set so far in this change (the outermost one), in order.
    const std::vector<fields::FieldRef> &touched() const { return root_->touched_; }

private:
    void queue(const fields::FieldRef &ref);
    void finish();

    ConsoleCore &core_;
    FieldChanges *root_;
    std::vector<commands::Call> calls_;
    std::vector<fields::FieldRef> touched_;
};

} // namespace kx
