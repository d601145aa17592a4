/*
 * Maps changed offsets of the editable state back to their elements, then sends each command the
 * table plans for them. Each goes through ConsoleCore::send by its table send rule, Synchronised
 * when no entry is found.
 */
#include "link/command_table.h"
#include "link/console_core.h"

namespace kx {

int ConsoleCore::sendFields(const std::vector<uint16_t> &offsets)
{
    std::vector<fields::FieldRef> changed;
    for (uint16_t o : offsets) {
        if (o >= kImageSize)
            continue; // console-side state: no command carries it
        const fields::ByteOwner owner = fields::ownerOf(o);
        // Neighbouring bytes of one element, such as both bytes of a 16-bit field, collapse into
        // one entry.
        if (owner.kind == fields::ByteOwner::Element && (changed.empty() || changed.back() != owner.ref))
            changed.push_back(owner.ref);
    }
    const commands::Plan plan = commands::commandsFor(changed);
    for (const commands::Call &call : plan.calls) {
        const commands::CommandInfo *info = commands::info(call.id);
        send([&](CommandSet &cmd) { commands::invoke(cmd, store.Param_Image, call); },
             info ? info->when : SendWhen::Synchronised);
    }
    return int(plan.calls.size());
}

} // namespace kx
