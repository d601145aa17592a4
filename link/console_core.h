// The part of one console instance that needs no widget: the parameter store,
// the frame writer and receive ring, the request chains, the connection state
// and the one path by which every editor sends what it stored. The link
// controller works on this; the window's state (app/console.h) extends it.
#pragma once

#include "link/commands.h"
#include "link/edit_core.h"
#include "link/frame_codec.h"
#include "link/session.h"
#include "link/transfers.h"
#include "link/wait.h"
#include "model/field_table.h"
#include "model/store.h"

#include <array>

namespace kx {

class FieldChanges;
// What else changes when a user sets one element of a field (link/field_changes.h).
using FieldRule = void (*)(FieldChanges &change, const fields::FieldRef &ref);

// When an edit's command may leave: most commands only once the machine is
// read back (Link_State 2); the shelf commands whenever the port is open.
enum class SendWhen { Synchronised, PortOpen };

struct ConsoleCore {
    Store store;
    // Every frame written and parsed (see link_log.h).
    LinkLog log;
    FrameWriter writer;
    RxRing rx;
    Transfers xfer;
    LinkSession session;
    CommandSet cmd{store, writer, xfer};
    Waiter waiter;
    // The user's transactions over the store (undo records, what changed).
    EditCore edits{store};

    // Set while a scene-file load or a firmware upgrade owns the link: the
    // editors keep storing but send nothing, so no frame of theirs lands
    // between the blocks or frames of the transfer.
    bool Editors_Held = false;
    // Above 0 while the views are rewritten from the store (after an undo or
    // a redo): a refresh that would otherwise send a moved value sends nothing.
    int Quiet_Views = 0;

    // The rule of each field, run by FieldChanges::set (edit/field_rules.h
    // installs them); null: none.
    std::array<FieldRule, size_t(fields::FieldId::Count)> fieldRules{};
    // The outermost change of the gesture running now, or null.
    FieldChanges *openChange = nullptr;

    ConsoleCore()
    {
        writer.setLog(&log);
        rx.setLog(&log);
    }
    ConsoleCore(const ConsoleCore &) = delete;
    ConsoleCore &operator=(const ConsoleCore &) = delete;

    void wait_ms(int ms) const { waiter.wait_ms(ms); }

    bool maySend(SendWhen when) const
    {
        if (Editors_Held || Quiet_Views > 0)
            return false;
        return when == SendWhen::PortOpen ? writer.isOpen() : session.Link_State == 2;
    }

    // The one store-then-send path of the editors. `write` puts the new
    // values into the store (Param_Image and its companions); `command` then
    // calls the CMD_... builder that carries them, when the link allows it.
    // Returns whether the command went out.
    template <class Write, class Command>
    bool edit(Write &&write, Command &&command, SendWhen when = SendWhen::Synchronised)
    {
        write(store);
        return send(command, when);
    }

    // Sends the commands that carry these bytes of the editable state (image
    // offsets; console-side bytes have none), each once, in a fixed order,
    // as the link allows each. Returns how many commands there were.
    int sendFields(const std::vector<uint16_t> &offsets);

    // The sending half alone, for editors whose store step is spread over
    // several fields and refreshes (and for re-sending what is stored).
    template <class Command> bool send(Command &&command, SendWhen when = SendWhen::Synchronised)
    {
        if (!maySend(when))
            return false;
        command(cmd);
        return true;
    }
};

} // namespace kx
