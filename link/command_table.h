// The command set as data: for every command its kind and code, its name
// (CMD_EQ_BAND ...), its send rule, its arguments and the layout of its
// payload, naming the image fields it carries. With it a set of changed
// fields becomes the list of commands that carry them, and a payload read
// off the wire becomes fields and values for a link log
// ("CH3 band 12: 1000 Hz, -3.0 dB, Q 3.0").
#pragma once

#include "link/console_core.h"
#include "model/field_table.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kx {

class CommandSet;

namespace commands {

// What a command argument counts.
enum class Arg : uint8_t {
    Channel, // 0..9
    Band,    // 0..30
    Source,  // source page 0..4
    Input,   // matrix input 0..7
    Output,  // output channel 0..9
    Slot,    // scene slot number 1..9
    Scene,   // scene index 0..8
    Block,   // image block 0..31
};

// One run of payload bytes after the code.
struct Item {
    enum Kind : uint8_t {
        Argument,    // one byte: call argument `arg`
        Value,       // `count` elements of `field` (see below), each 1 or 2 bytes (u16 little-endian)
        Fixed,       // the byte `fixed`
        Data,        // `count` opaque bytes (a block, a name, a firmware chunk)
        FrameNumber, // u16 big-endian
    } kind;
    uint8_t arg;
    fields::FieldId field;
    uint16_t count;
    uint8_t fixed;
};
// A Value item names the element whose leading indices are the call's
// arguments; with count > 1 it is the row of `count` elements along the next
// index (the ten roles, the eight phases of one source page). A matrix point
// goes as its stored value, with bit 7 set when the point is off.

struct CommandInfo {
    uint8_t kind; // proto::kWrite or proto::kRead
    uint8_t code;
    const char *name;
    SendWhen when;
    uint8_t argc;
    std::array<Arg, 3> args;
    uint8_t itemCount;
    std::array<Item, 6> items;
};

// Every command, writes then reads, in code order.
int commandCount();
const CommandInfo &commandAt(int i);
// Null when no command has that kind and code.
const CommandInfo *find(uint8_t kind, uint8_t code);
// The write command that carries fields; null for CommandId::None.
const CommandInfo *info(fields::CommandId id);
// Payload bytes, kind and code included.
int payloadLength(const CommandInfo &c);

// One builder call: the command and its arguments.
struct Call {
    fields::CommandId id = fields::CommandId::None;
    std::array<int8_t, 3> args{{0, 0, 0}};
    uint8_t argc = 0;
    bool operator==(const Call &o) const { return id == o.id && argc == o.argc && args == o.args; }
    bool operator!=(const Call &o) const { return !(*this == o); }
};

// The call that carries one element; id None when no command carries it.
Call carrierOf(const fields::FieldRef &r);
// The send rule of the command that carries the field (Synchronised for a
// field no command carries: it is never sent on its own).
SendWhen sendWhen(fields::FieldId id);

// The commands that carry a set of changed elements: one call per command
// and arguments, ordered by the image offset of the first field each call
// carries (so roles go before the crossovers they preset); elements no
// command carries (console-side state, the firmware version, the input
// status) are listed apart.
struct Plan {
    std::vector<Call> calls;
    std::vector<fields::FieldRef> uncarried;
};
Plan commandsFor(const std::vector<fields::FieldRef> &changed);

// "CMD_EQ_BAND(2, 11)".
QString callText(const Call &c);
// The payload of the call with the values of img, each inside its field's
// range (a clamp that acts is traced; a matrix point goes as stored, bit 7
// set when off): the one layout of every command that carries fields, which
// its CMD_... builder sends.
QByteArray payloadOf(const Call &c, const ParamImage &img);
// Runs the call's builder (which reads the store of cmd); a matrix point's
// level byte is taken from img.
void invoke(CommandSet &cmd, const ParamImage &img, const Call &c);

// A payload read back into fields and values.
struct Decoded {
    struct Value {
        fields::FieldRef ref;
        int value;
        bool located; // false when an index is not in the payload (the page of CMD_INPUT_PHASE)
    };
    const CommandInfo *info = nullptr;
    std::array<int, 3> args{{-1, -1, -1}};
    std::vector<Value> values;
    int frame = -1;      // CMD_FIRMWARE_FRAME's frame number
    int dataLength = 0;  // opaque bytes carried
};
// False for an unknown command, a length that is not the command's, or an
// argument out of range.
bool decode(const uint8_t *payload, int length, Decoded &out);
// "CH3 band 12: 1000 Hz, -3.0 dB, Q 3.0"; "slot 1"; "block 5 (128 bytes)".
QString describe(const Decoded &d, bool english = true);

} // namespace commands
} // namespace kx
