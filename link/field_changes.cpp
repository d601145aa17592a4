/*
 * Implements the nestable change. The first FieldChanges built while ConsoleCore::openChange is
 * null becomes the root, and each one built inside it forwards its touched elements and queued
 * commands to that root. Each set stores a clamped value and may run the field's rule; the element
 * and the command that carries it are listed once each. When the root is destroyed it sends those
 * commands in first-queued order and emits fieldsChanged.
 */
#include "link/field_changes.h"

#include <algorithm>

namespace kx {

FieldChanges::FieldChanges(ConsoleCore &core) : core_(core), root_(core.openChange ? core.openChange : this)
{
    // Only the root registers itself, so openChange keeps pointing at the outermost change.
    if (root_ == this)
        core_.openChange = this;
}

FieldChanges::~FieldChanges()
{
    // A nested change sends nothing; its work already sits in the root's lists.
    if (root_ != this)
        return;
    // openChange is cleared before sending, so a change opened during finish becomes a new root
    // rather than joining this one.
    core_.openChange = nullptr;
    finish();
}

int FieldChanges::setPlain(const fields::FieldRef &ref, int v)
{
    if (!fields::write(core_.store, ref, v))
        return -1;
    queue(ref);
    return fields::read(core_.store, ref);
}

int FieldChanges::set(const fields::FieldRef &ref, int v)
{
    if (!fields::write(core_.store, ref, v))
        return -1;
    // The rule gets the root, so what it sets is queued before this field's own command.
    if (FieldRule rule = core_.fieldRules[size_t(ref.id)])
        rule(*root_, ref);
    queue(ref);
    return fields::read(core_.store, ref);
}

int FieldChanges::setQuietly(const fields::FieldRef &ref, int v)
{
    if (!fields::write(core_.store, ref, v))
        return -1;
    FieldChanges &root = *root_;
    // The element is listed as touched, but no command is queued for it.
    if (std::find(root.touched_.begin(), root.touched_.end(), ref) == root.touched_.end())
        root.touched_.push_back(ref);
    return fields::read(core_.store, ref);
}

void FieldChanges::resend(const fields::FieldRef &ref)
{
    if (fields::valid(ref))
        queue(ref);
}

void FieldChanges::queue(const fields::FieldRef &ref)
{
    FieldChanges &root = *root_;
    if (std::find(root.touched_.begin(), root.touched_.end(), ref) == root.touched_.end())
        root.touched_.push_back(ref);
    // Elements that no command carries give CommandId::None and are only listed as touched; a call
    // that is already queued is not added again.
    const commands::Call call = commands::carrierOf(ref);
    if (call.id != fields::CommandId::None &&
        std::find(root.calls_.begin(), root.calls_.end(), call) == root.calls_.end())
        root.calls_.push_back(call);
}

void FieldChanges::finish()
{
    for (const commands::Call &call : calls_) {
        const commands::CommandInfo *info = commands::info(call.id);
        core_.send([&](CommandSet &cmd) { commands::invoke(cmd, core_.store.Param_Image, call); },
                   info ? info->when : SendWhen::Synchronised);
    }
    if (!touched_.empty())
        emit core_.edits.fieldsChanged(touched_);
}

} // namespace kx
