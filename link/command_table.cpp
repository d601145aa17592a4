/*
 * Holds every command as a constexpr row: kind, code, name, send rule, argument kinds and a
 * payload layout of Items. Three static_asserts check at compile time that the rows agree with the
 * field table and fit the transmit buffer. On the sending side, commandsFor maps changed elements
 * to calls through carrierOf, ordered and deduplicated by orderKey. payloadOf and invoke then turn
 * each call into bytes or a builder call. On the reading side, decode walks the same Items to
 * rebuild arguments and values, which describe renders for a link log.
 */
#include "link/command_table.h"

#include "model/debug_trace.h"

#include "link/commands.h"
#include "link/protocol.h"

#include <QStringList>

#include <algorithm>

namespace kx::commands {

namespace {

using fields::FieldId;
using fields::FieldRef;
using namespace proto;
// Short aliases so each table row stays on one line.
constexpr SendWhen kSync = SendWhen::Synchronised;
constexpr SendWhen kOpen = SendWhen::PortOpen;

// Row helpers: A(n) is the byte of call argument n, V a run of count elements of a field, X a
// fixed byte, Bytes(n) n opaque bytes, FrameNo the two-byte frame number; FieldId::Count fills the
// field of items that name none.
constexpr Item A(uint8_t n) { return {Item::Argument, n, FieldId::Count, 1, 0}; }
constexpr Item V(FieldId f, uint16_t count = 1) { return {Item::Value, 0, f, count, 0}; }
constexpr Item X(uint8_t b) { return {Item::Fixed, 0, FieldId::Count, 1, b}; }
constexpr Item Bytes(uint16_t n) { return {Item::Data, 0, FieldId::Count, n, 0}; }
constexpr Item FrameNo() { return {Item::FrameNumber, 0, FieldId::Count, 1, 0}; }

// clang-format off
constexpr CommandInfo kCommands[] = {
    // Writes.
    {kWrite, SystemReset, "CMD_SYSTEM_RESET", kSync, 0, {}, 1, {{X(0x01)}}},
    {kWrite, SourceSelect, "CMD_SOURCE_SELECT", kSync, 0, {}, 1, {{V(FieldId::Source)}}},
    {kWrite, InputGain, "CMD_INPUT_GAIN", kSync, 1, {{Arg::Source}}, 2, {{A(0), V(FieldId::Input_Gain)}}},
    {kWrite, ChannelVolume, "CMD_CHANNEL_VOLUME", kSync, 1, {{Arg::Channel}}, 2, {{A(0), V(FieldId::CH_Volume)}}},
    {kWrite, ChannelMute, "CMD_CHANNEL_MUTE", kSync, 1, {{Arg::Channel}}, 2, {{A(0), V(FieldId::CH_Mute)}}},
    {kWrite, Hpf, "CMD_HPF", kSync, 1, {{Arg::Channel}}, 5,
     {{A(0), V(FieldId::HPF_Type), V(FieldId::HPF_Freq), V(FieldId::HPF_Slope), V(FieldId::HPF_Off)}}},
    {kWrite, Lpf, "CMD_LPF", kSync, 1, {{Arg::Channel}}, 5,
     {{A(0), V(FieldId::LPF_Type), V(FieldId::LPF_Freq), V(FieldId::LPF_Slope), V(FieldId::LPF_Off)}}},
    {kWrite, EqBand, "CMD_EQ_BAND", kSync, 2, {{Arg::Channel, Arg::Band}}, 5,
     {{A(0), A(1), V(FieldId::EQ_Freq), V(FieldId::EQ_Gain), V(FieldId::EQ_Q)}}},
    {kWrite, ChannelDelay, "CMD_CHANNEL_DELAY", kSync, 1, {{Arg::Channel}}, 2, {{A(0), V(FieldId::CH_Delay)}}},
    {kWrite, ChannelPhase, "CMD_CHANNEL_PHASE", kSync, 1, {{Arg::Channel}}, 2, {{A(0), V(FieldId::CH_Phase)}}},
    {kWrite, EqBypass, "CMD_EQ_BYPASS", kSync, 1, {{Arg::Channel}}, 2, {{A(0), V(FieldId::EQ_Enable)}}},
    {kWrite, MatrixPoint, "CMD_MATRIX_POINT", kSync, 3, {{Arg::Source, Arg::Input, Arg::Output}}, 4,
     {{A(0), A(1), A(2), V(FieldId::Mix_Matrix)}}},
    {kWrite, MasterVolume, "CMD_MASTER_VOLUME", kSync, 0, {}, 1, {{V(FieldId::Master_Volume)}}},
    {kWrite, SceneSave, "CMD_SCENE_SAVE", kSync, 1, {{Arg::Slot}}, 2, {{A(0), Bytes(16)}}},
    {kWrite, SceneRecall, "CMD_SCENE_RECALL", kSync, 1, {{Arg::Slot}}, 1, {{A(0)}}},
    {kWrite, SceneDelete, "CMD_SCENE_DELETE", kSync, 1, {{Arg::Slot}}, 1, {{A(0)}}},
    {kWrite, NoiseGate, "CMD_NOISE_GATE", kSync, 0, {}, 2, {{V(FieldId::NoiseGate_Level), V(FieldId::NoiseGate_On)}}},
    {kWrite, StoredBlock, "CMD_STORED_BLOCK_WRITE", kSync, 2, {{Arg::Scene, Arg::Block}}, 3, {{A(0), A(1), Bytes(kBlockSize)}}},
    {kWrite, OutputRoles, "CMD_OUTPUT_ROLES", kSync, 0, {}, 1, {{V(FieldId::Output_Role, kChannels)}}},
    // The source page is the builder's argument but is not in the payload.
    {kWrite, InputPhase, "CMD_INPUT_PHASE", kSync, 1, {{Arg::Source}}, 1, {{V(FieldId::Input_Phase, kMatrixInputs)}}},
    {kWrite, LiveBlock, "CMD_LIVE_BLOCK_WRITE", kSync, 1, {{Arg::Block}}, 2, {{A(0), Bytes(kBlockSize)}}},
    {kWrite, HighShelf, "CMD_HIGH_SHELF", kOpen, 1, {{Arg::Channel}}, 3,
     {{A(0), V(FieldId::HighShift_Freq), V(FieldId::HighShift_Gain)}}},
    {kWrite, LowShelf, "CMD_LOW_SHELF", kOpen, 1, {{Arg::Channel}}, 3,
     {{A(0), V(FieldId::LowShift_Freq), V(FieldId::LowShift_Gain)}}},
    {kWrite, MixVolume, "CMD_MIX_VOLUME", kSync, 0, {}, 1, {{V(FieldId::Mix_Volume)}}},
    {kWrite, MixStep, "CMD_MIX_STEP", kSync, 0, {}, 1, {{V(FieldId::Mix_Step)}}},
    {kWrite, InputSensitivity, "CMD_INPUT_SENSITIVITY", kSync, 0, {}, 1, {{V(FieldId::Input_Sensitivity, 7)}}},
    {kWrite, FactoryReset, "CMD_FACTORY_RESET", kOpen, 0, {}, 1, {{X(kFactoryResetConfirm)}}},
    {kWrite, FirmwareFrame, "CMD_FIRMWARE_FRAME", kSync, 0, {}, 2, {{FrameNo(), Bytes(kFirmwareChunk)}}},
    {kWrite, AutoSourceSwitch, "CMD_AUTO_SOURCE_SWITCH", kSync, 0, {}, 1, {{V(FieldId::Auto_Source_Switch)}}},
    // Read requests: sent by the connection and the transfers whenever the port is open.
    {kRead, SceneNames, "CMD_SCENE_NAMES_READ", kOpen, 0, {}, 0, {}},
    {kRead, StoredBlock, "CMD_STORED_BLOCK_READ", kOpen, 2, {{Arg::Scene, Arg::Block}}, 2, {{A(0), A(1)}}},
    {kRead, Identity, "CMD_IDENTITY_READ", kOpen, 0, {}, 0, {}},
    {kRead, LiveBlock, "CMD_LIVE_BLOCK_READ", kOpen, 1, {{Arg::Block}}, 1, {{A(0)}}},
    {kRead, SyncBlock, "CMD_SYNC_BLOCK_READ", kOpen, 1, {{Arg::Block}}, 1, {{A(0)}}},
};
// clang-format on
constexpr int kCommandCount = int(sizeof kCommands / sizeof kCommands[0]);

// Wire bytes of one item; a Value run takes its element width times its count, so a single
// two-byte field counts 2.
constexpr int itemBytes(const Item &it)
{
    switch (it.kind) {
    case Item::Argument:
    case Item::Fixed: return 1;
    case Item::Value: return it.count * fields::field(it.field).width;
    case Item::Data: return it.count;
    case Item::FrameNumber: return 2;
    }
    // Reached only for a kind outside the enum.
    return 0;
}

// Starts at 2 for the kind and code bytes; CMD_SCENE_SAVE is 2 + 1 argument + 16 data = 19 bytes,
// CMD_SCENE_RECALL is 3.
constexpr int lengthOf(const CommandInfo &c)
{
    int n = 2;
    for (int k = 0; k < c.itemCount; ++k)
        n += itemBytes(c.items[size_t(k)]);
    return n;
}

// Every Value item is a field whose carrier is this command, addressed by
// the command's arguments (and a whole row along the next index); every
// argument byte is one of the call's arguments.
constexpr bool itemsMatchFields()
{
    for (const CommandInfo &c : kCommands) {
        for (int k = 0; k < c.itemCount; ++k) {
            const Item &it = c.items[size_t(k)];
            // An Argument item must name one of the row's declared arguments, or payloadOf and
            // decode would index past them.
            if (it.kind == Item::Argument && it.arg >= c.argc)
                return false;
            if (it.kind != Item::Value)
                continue;
            const fields::Field &f = fields::field(it.field);
            // Only write commands carry fields, and the field must name this command as carrier
            // with the same argument count.
            if (c.kind != kWrite || uint8_t(f.carrier) != c.code || f.carrierArgs != c.argc)
                return false;
            const bool row = it.count > 1;
            // A single element is addressed by the arguments alone; a row needs one more index.
            // For CMD_OUTPUT_ROLES, argc is 0 and count is kChannels, so Output_Role must be rank
            // 1 with kChannels entries in its first dimension.
            if (f.rank != c.argc + (row ? 1 : 0))
                return false;
            if (row && it.count != fields::dimCount(f.dims[c.argc]))
                return false;
        }
    }
    return true;
}

// Every field with a carrier is in that command's payload.
constexpr bool fieldsCarried()
{
    for (const fields::Field &f : fields::kFields) {
        // Fields with no carrier are console-side; commandsFor lists them in plan.uncarried
        // instead.
        if (f.carrier == fields::CommandId::None)
            continue;
        bool found = false;
        for (const CommandInfo &c : kCommands)
            if (c.kind == kWrite && c.code == uint8_t(f.carrier))
                for (int k = 0; k < c.itemCount; ++k)
                    found = found || (c.items[size_t(k)].kind == Item::Value && c.items[size_t(k)].field == f.id);
        if (!found)
            return false;
    }
    return true;
}

constexpr bool fitTransmitBuffer()
{
    // The length compared includes the kind and code bytes.
    for (const CommandInfo &c : kCommands)
        if (lengthOf(c) > kMaxPayload)
            return false;
    return true;
}

// A mismatch between the table and the field table stops the build rather than sending a wrong
// layout.
static_assert(itemsMatchFields(), "command table: a carried field does not name this command or its arguments");
static_assert(fieldsCarried(), "command table: a field's carrier does not carry it");
static_assert(fitTransmitBuffer(), "command table: a payload longer than the transmit buffer");

// An argument byte in range for its kind.
bool argInRange(Arg a, int v)
{
    // Limits a decoded argument byte to what its kind counts; a kind outside the enum is rejected.
    switch (a) {
    case Arg::Channel:
    case Arg::Output: return v >= 0 && v < kChannels;
    case Arg::Band: return v >= 0 && v < kBands;
    case Arg::Source: return v >= 0 && v < kSources;
    case Arg::Input: return v >= 0 && v < kMatrixInputs;
    // Slot is counted from 1 while Scene is counted from 0, so the same scene is slot 1 and scene
    // 0.
    case Arg::Slot: return v >= 1 && v <= kSceneSlots;
    case Arg::Scene: return v >= 0 && v < kSceneSlots;
    case Arg::Block: return v >= 0 && v < kBlockCount;
    }
    return false;
}

// Channel, band and scene labels are shown from 1 (channel argument 2 reads "CH3"); slot and block
// numbers are shown as they are.
QString argText(Arg a, int v, bool en)
{
    switch (a) {
    case Arg::Channel:
    case Arg::Output: return QStringLiteral("CH%1").arg(v + 1);
    case Arg::Band: return (en ? QStringLiteral("band %1") : QStringLiteral("频段%1")).arg(v + 1);
    case Arg::Source: return fields::indexLabel(fields::Dim::Source, v, nullptr, en);
    case Arg::Input: return fields::indexLabel(fields::Dim::Input, v, nullptr, en);
    case Arg::Slot: return (en ? QStringLiteral("slot %1") : QStringLiteral("场景%1")).arg(v);
    case Arg::Scene: return (en ? QStringLiteral("scene %1") : QStringLiteral("场景%1")).arg(v + 1);
    case Arg::Block: return (en ? QStringLiteral("block %1") : QStringLiteral("数据块%1")).arg(v);
    }
    return QString::number(v);
}

// The element of a Value item's k-th value for the given arguments.
FieldRef elementOf(const Item &it, int argc, const std::array<int, 3> &args, int k)
{
    // A negative argument, as decode leaves for one not in the payload, addresses index 0. For
    // CMD_INPUT_PHASE's row, at[0] becomes 0 and the k-th phase goes in at[1].
    FieldRef r(it.field);
    for (int i = 0; i < argc; ++i)
        r.at[size_t(i)] = int8_t(args[size_t(i)] < 0 ? 0 : args[size_t(i)]);
    if (it.count > 1)
        r.at[size_t(argc)] = int8_t(k);
    return r;
}

// A stored value on its way to the wire, inside its field's range whatever
// the image holds: no path can send the machine a value it does not take.
// The store keeps its values in range, so a clamp that acts is a fault
// upstream, and is traced.
int wire(const ParamImage &img, const FieldRef &ref)
{
    // Out of range, the value goes to the nearest bound and the field name, its first two indices
    // and both values are traced.
    const int v = fields::read(img, ref);
    const fields::Range r = fields::range(ref);
    if (v >= r.min && v <= r.max)
        return v;
    const int clamped = v < r.min ? r.min : r.max;
    KX_TRACE_AS("wire", fields::field(ref.id).name) << ref.at[0] << ref.at[1] << v << "->" << clamped;
    return clamped;
}

// The byte a matrix point goes as: its level, bit 7 set when it is off.
inline int matrixWire(int v) { return v > 100 ? (v | 0x80) : v; }

// Image offset of the first field a call carries: the order of a plan.
int orderKey(const Call &c)
{
    // A call whose id has no row has no items and gets kImageSize, sorting after every carried
    // call.
    const CommandInfo *ci = info(c.id);
    const std::array<int, 3> args{{c.args[0], c.args[1], c.args[2]}};
    for (int k = 0; ci && k < ci->itemCount; ++k)
        if (ci->items[size_t(k)].kind == Item::Value)
            return fields::offsetOf(elementOf(ci->items[size_t(k)], c.argc, args, 0));
    return kImageSize;
}

} // namespace

int commandCount() { return kCommandCount; }
// An index outside the table is clamped to the first or last row rather than read past the array.
const CommandInfo &commandAt(int i) { return kCommands[std::clamp(i, 0, kCommandCount - 1)]; }

const CommandInfo *find(uint8_t kind, uint8_t code)
{
    for (const CommandInfo &c : kCommands)
        if (c.kind == kind && c.code == code)
            return &c;
    return nullptr;
}

const CommandInfo *info(fields::CommandId id)
{
    // Looks only among writes, since read requests carry no fields.
    return id == fields::CommandId::None ? nullptr : find(kWrite, uint8_t(id));
}

int payloadLength(const CommandInfo &c) { return lengthOf(c); }

Call carrierOf(const FieldRef &r)
{
    Call c;
    // An invalid ref or an uncarried field returns the default Call, whose id None sends it to
    // plan.uncarried.
    if (!fields::valid(r))
        return c;
    const fields::Field &f = fields::field(r.id);
    if (f.carrier == fields::CommandId::None)
        return c;
    c.id = f.carrier;
    c.argc = f.carrierArgs;
    // The carrier's arguments are the element's leading indices: an EQ element at channel 2, band
    // 11 gives the call EqBand(2, 11).
    for (int i = 0; i < c.argc; ++i)
        c.args[size_t(i)] = r.at[size_t(i)];
    return c;
}

SendWhen sendWhen(FieldId id)
{
    // An id at or past Count is not looked up and falls back to Synchronised.
    const CommandInfo *c = id < FieldId::Count ? info(fields::field(id).carrier) : nullptr;
    return c ? c->when : SendWhen::Synchronised;
}

Plan commandsFor(const std::vector<FieldRef> &changed)
{
    Plan plan;
    // Distinct calls carry distinct first elements, so the key alone orders
    // and deduplicates them.
    std::vector<std::pair<int, Call>> keyed;
    // One slot per changed element is the most that can be needed before deduplication.
    keyed.reserve(changed.size());
    for (const FieldRef &r : changed) {
        const Call c = carrierOf(r);
        if (c.id == fields::CommandId::None)
            plan.uncarried.push_back(r);
        else
            keyed.emplace_back(orderKey(c), c);
    }
    // After sorting, equal keys sit together, so unique keeps one call for several changed fields
    // of the same command and arguments, such as the frequency and gain of one EQ band.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
                keyed.end());
    plan.calls.reserve(keyed.size());
    for (const auto &k : keyed)
        plan.calls.push_back(k.second);
    // Uncarried elements are sorted and deduplicated too, so each is listed once whatever order
    // the changes came in.
    std::sort(plan.uncarried.begin(), plan.uncarried.end());
    plan.uncarried.erase(std::unique(plan.uncarried.begin(), plan.uncarried.end()), plan.uncarried.end());
    return plan;
}

QString callText(const Call &c)
{
    const CommandInfo *ci = info(c.id);
    if (!ci)
        return QString();
    QStringList args;
    for (int i = 0; i < c.argc; ++i)
        args << QString::number(c.args[size_t(i)]);
    return QString::fromLatin1(ci->name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QByteArray payloadOf(const Call &c, const ParamImage &img)
{
    const CommandInfo *ci = info(c.id);
    if (!ci)
        return QByteArray();
    const std::array<int, 3> args{{c.args[0], c.args[1], c.args[2]}};
    QByteArray p;
    // Kind and code go first, then the items in table order; Data and frame-number runs are zero
    // bytes here, and only field values come from img.
    p.append(char(ci->kind)).append(char(ci->code));
    for (int k = 0; k < ci->itemCount; ++k) {
        const Item &it = ci->items[size_t(k)];
        switch (it.kind) {
        case Item::Argument: p.append(char(args[it.arg])); break;
        case Item::Fixed: p.append(char(it.fixed)); break;
        case Item::Data: p.append(QByteArray(it.count, '\0')); break;
        case Item::FrameNumber: p.append(QByteArray(2, '\0')); break;
        case Item::Value:
            for (int e = 0; e < it.count; ++e) {
                const FieldRef ref = elementOf(it, c.argc, args, e);
                // A matrix point skips wire's clamp: a stored 100 goes as 100, while 101 gets bit
                // 7 and goes as 229.
                const int v = it.field == FieldId::Mix_Matrix ? matrixWire(fields::read(img, ref)) : wire(img, ref);
                // Little-endian: the low byte first, then the high byte for a two-byte field.
                p.append(char(v & 0xFF));
                if (fields::field(it.field).width == 2)
                    p.append(char(v >> 8));
            }
            break;
        }
    }
    return p;
}

void invoke(CommandSet &cmd, const ParamImage &img, const Call &c)
{
    using fields::CommandId;
    const int a = c.args[0], b = c.args[1], o = c.args[2];
    // An id with no case here, such as None, runs no builder.
    switch (c.id) {
    case CommandId::None: break;
    case CommandId::SourceSelect: cmd.CMD_SOURCE_SELECT(); break;
    case CommandId::InputGain: cmd.CMD_INPUT_GAIN(a); break;
    case CommandId::ChannelVolume: cmd.CMD_CHANNEL_VOLUME(a); break;
    case CommandId::ChannelMute: cmd.CMD_CHANNEL_MUTE(a); break;
    case CommandId::Hpf: cmd.CMD_HPF(a); break;
    case CommandId::Lpf: cmd.CMD_LPF(a); break;
    case CommandId::EqBand: cmd.CMD_EQ_BAND(a, b); break;
    case CommandId::ChannelDelay: cmd.CMD_CHANNEL_DELAY(a); break;
    case CommandId::ChannelPhase: cmd.CMD_CHANNEL_PHASE(a); break;
    case CommandId::EqBypass: cmd.CMD_EQ_BYPASS(a); break;
    case CommandId::MatrixPoint:
        // The matrix builder is handed its level byte, read from img at (source, input, output)
        // and passed through matrixWire like payloadOf does.
        cmd.CMD_MATRIX_POINT(a, b, o, uint8_t(matrixWire(fields::read(img, FieldRef(FieldId::Mix_Matrix, a, b, o)))));
        break;
    case CommandId::MasterVolume: cmd.CMD_MASTER_VOLUME(); break;
    case CommandId::NoiseGate: cmd.CMD_NOISE_GATE(); break;
    case CommandId::OutputRoles: cmd.CMD_OUTPUT_ROLES(); break;
    case CommandId::InputPhase: cmd.CMD_INPUT_PHASE(a); break;
    case CommandId::HighShelf: cmd.CMD_HIGH_SHELF(a); break;
    case CommandId::LowShelf: cmd.CMD_LOW_SHELF(a); break;
    case CommandId::MixVolume: cmd.CMD_MIX_VOLUME(); break;
    case CommandId::MixStep: cmd.CMD_MIX_STEP(); break;
    case CommandId::InputSensitivity: cmd.CMD_INPUT_SENSITIVITY(); break;
    case CommandId::AutoSourceSwitch: cmd.CMD_AUTO_SOURCE_SWITCH(); break;
    }
}

bool decode(const uint8_t *payload, int length, Decoded &out)
{
    // Out is reset first so nothing from an earlier decode remains in it.
    out = Decoded();
    if (!payload || length < 2)
        return false;
    const CommandInfo *ci = find(payload[0], payload[1]);
    // An exact length match means every item read below stays inside the payload, which is why the
    // loop checks no bounds.
    if (!ci || length != lengthOf(*ci))
        return false;
    out.info = ci;
    int at = 2;
    for (int k = 0; k < ci->itemCount; ++k) {
        const Item &it = ci->items[size_t(k)];
        switch (it.kind) {
        case Item::Argument:
            // A byte outside its argument's range, such as slot 0, rejects the whole payload.
            if (!argInRange(ci->args[it.arg], payload[at]))
                return false;
            out.args[it.arg] = payload[at++];
            break;
        case Item::Fixed:
            if (payload[at++] != it.fixed)
                return false;
            break;
        case Item::Data:
            // Opaque bytes are skipped and only counted for the log.
            out.dataLength += it.count;
            at += it.count;
            break;
        case Item::FrameNumber:
            // Big-endian, unlike the little-endian two-byte values.
            out.frame = (payload[at] << 8) | payload[at + 1];
            at += 2;
            break;
        case Item::Value: {
            // Every row puts its Argument items before its Value items, so the arguments are read
            // by now. An argument still at -1, like the source page that CMD_INPUT_PHASE does not
            // send, marks the values as not located.
            bool located = true;
            for (int i = 0; i < ci->argc; ++i)
                located = located && out.args[size_t(i)] >= 0;
            const int width = fields::field(it.field).width;
            for (int e = 0; e < it.count; ++e) {
                const int v = width == 2 ? (payload[at] | (payload[at + 1] << 8)) : payload[at];
                at += width;
                out.values.push_back({elementOf(it, ci->argc, out.args, e), v, located});
            }
            break;
        }
        }
    }
    return true;
}

QString describe(const Decoded &d, bool english)
{
    // Without a matched command there is nothing to describe.
    if (!d.info)
        return QString();
    const bool en = english;
    QStringList head;
    for (int i = 0; i < d.info->argc; ++i)
        if (d.args[size_t(i)] >= 0)
            head << argText(d.info->args[size_t(i)], d.args[size_t(i)], en);
    if (d.frame >= 0)
        head << (d.frame == kLastFirmwareFrame ? (en ? QStringLiteral("last frame") : QStringLiteral("最后一帧"))
                                               : (en ? QStringLiteral("frame %1") : QStringLiteral("帧%1")).arg(d.frame));
    if (d.dataLength > 0)
        head << (en ? QStringLiteral("(%1 bytes)") : QStringLiteral("(%1 字节)")).arg(d.dataLength);
    QStringList values;
    fields::DisplayOptions opt;
    opt.english = en;
    for (const Decoded::Value &v : d.values) {
        const QString text = fields::valueText(v.ref, v.value, opt);
        const fields::Field &f = fields::field(v.ref.id);
        // An element of a row is prefixed with its place along the index after the call's
        // arguments.
        if (f.rank > d.info->argc) // one of a row: name its place
            values << fields::indexLabel(f.dims[d.info->argc], v.ref.at[d.info->argc], nullptr, en) + QLatin1Char(' ') +
                          text;
        else
            values << text;
    }
    const QString h = head.join(QLatin1Char(' '));
    // With no values, only the heading is returned, as in "slot 1"; with no heading, only the
    // values.
    if (values.isEmpty())
        return h;
    const QString v = values.join(QStringLiteral(", "));
    return h.isEmpty() ? v : h + QStringLiteral(": ") + v;
}

} // namespace kx::commands
