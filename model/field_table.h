// Every named field of the parameter image and of the console-side state
// beside it, as one constexpr table: name, byte offset, element width,
// dimensions, stored range, display encoding, the command that carries it
// and whether the machine changes it by itself. Every byte of the 4096-byte
// image is one field element or lies in a reserved range; both facts, and
// the offsets of param_image.h, are checked at compile time below.
//
// Addressing: a FieldRef is a field and up to three indices (channel, band,
// source page, input, ...). It maps to the byte offset of its element and
// back, reads and writes the stored value (clamped to the range on write),
// shows it in display units with a row label in English or Chinese, and two
// images can be compared field by field as they are shown.
#pragma once

#include "model/param_image.h"

#include <QString>

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace kx {

struct Store;

namespace fields {

// What an index of a field counts.
enum class Dim : uint8_t {
    Channel,     // output channel 0..9 (also the output of a matrix point)
    Band,        // EQ band 0..30
    Source,      // source page 0..4: HI, LOW, BT, OPT, COAX
    Input,       // matrix input row 0..7
    Sensitivity, // input-sensitivity setting 0..6 (image order)
    Group,       // channel-strip sync group 0..3
    Slot,        // scene slot index 0..8
    NameByte,    // byte 0..15 of a scene name
};

constexpr int dimCount(Dim d)
{
    switch (d) {
    case Dim::Channel: return kChannels;
    case Dim::Band: return kBands;
    case Dim::Source: return kSources;
    case Dim::Input: return kMatrixInputs;
    case Dim::Sensitivity: return 7;
    case Dim::Group: return 4;
    case Dim::Slot: return kSceneSlots;
    case Dim::NameByte: return 16;
    }
    return 0;
}

// Stored value to shown text (the formulas of model/encodings.h and the
// captions of model/captions.h).
enum class Encoding : uint8_t {
    Number,         // plain decimal
    VolumeDb,       // v/10 - 60 dB
    EqGainDb,       // (v - 150)/10 dB
    Q,              // Q v/10
    ShelfGainDb,    // v/10 - 12 dB
    Delay,          // cm of sound path, or ms
    FreqHz,         // whole Hz
    Role,           // output-role caption; above 27 the off role
    FilterType,     // Butterworth, Link, Bessel; above 2 Bessel
    Slope,          // -6 .. -48 dB/oct; above 7 -48
    OffFlag,        // nonzero: switched off (the crossovers' bypass flag)
    OnOff,          // nonzero: on
    Phase,          // nonzero: inverted
    SourceName,     // HI, LOW, BT, OPT, COAX
    MatrixLevel,    // 0..100 per cent; above 100 the point is off
    MixVolume,      // 0 off, else (v - 600)/10 dB
    MixStep,        // "L-" v + 1
    NoiseGateLevel, // 0 off, else the level
    Sensitivity,    // volts or dB by the setting's kind
    LinkMode,       // 0 EQ and filters, 1 EQ only, 2 filters only
    LinkBase,       // 0 left, 1 right, 0xFF none
    ChannelIndex,   // "CH" v + 1
    BandIndex,      // "band" v + 1
    EqDisplay,      // 1 PEQ, 0 GEQ
    DelayUnit,      // 1 cm, else ms
};

// The write commands that carry image fields; the values are their wire
// codes (checked against link/protocol.h in link/command_table.cpp). The
// names, payload layouts and send rules are link/command_table.h.
enum class CommandId : uint8_t {
    None = 0x00,
    SourceSelect = 0x02,
    InputGain = 0x03,
    ChannelVolume = 0x04,
    ChannelMute = 0x05,
    Hpf = 0x06,
    Lpf = 0x07,
    EqBand = 0x08,
    ChannelDelay = 0x09,
    ChannelPhase = 0x0A,
    EqBypass = 0x0B,
    MatrixPoint = 0x0C,
    MasterVolume = 0x0D,
    NoiseGate = 0x13,
    OutputRoles = 0x17,
    InputPhase = 0x20,
    HighShelf = 0x51,
    LowShelf = 0x52,
    MixVolume = 0x60,
    MixStep = 0x61,
    InputSensitivity = 0x62,
    AutoSourceSwitch = 0xB6,
};

enum class FieldId : uint8_t {
    // In the image, in image order.
    Firmware_Version,
    Input_Status,
    Source,
    Input_Gain,
    Master_Volume,
    Output_Role,
    CH_Volume,
    CH_Mute,
    CH_Delay,
    CH_Phase,
    EQ_Enable,
    NoiseGate_Level,
    NoiseGate_On,
    EQ_Freq,
    EQ_Gain,
    EQ_Q,
    HPF_Freq,
    HPF_Slope,
    HPF_Off,
    HPF_Type,
    HighShift_Freq,
    HighShift_Gain,
    LPF_Freq,
    LPF_Slope,
    LPF_Off,
    LPF_Type,
    LowShift_Freq,
    LowShift_Gain,
    Mix_Matrix,
    Input_Phase,
    Mix_Volume,
    Mix_Step,
    Input_Sensitivity,
    Auto_Source_Switch,
    // Console-side state of the Store, not part of the image.
    EQ_Saved_Gain,
    Link_Table,
    Link_Mode,
    Link_Base,
    Link_Applied,
    Sync_Groups,
    Solo_State,
    Master_Mute_On,
    Current_Channel,
    Current_Band,
    PEQ_Mode,
    Delay_Unit_Cm,
    Scene_Names,
    Scene_Name_Valid,
    Count
};

enum class Space : uint8_t { Image, Console };

struct Field {
    FieldId id;
    const char *name; // as the parameter memory's description writes it
    Space space;
    int offset;    // first byte in the image; -1 for console-side state
    uint8_t width; // bytes per element; 2 in the image is u16 little-endian
    uint8_t rank;  // number of indices, 0..3, last index fastest
    std::array<Dim, 3> dims;
    int min, max; // stored range (per setting for Input_Sensitivity: see range())
    Encoding enc;
    CommandId carrier;   // None: no command carries it
    uint8_t carrierArgs; // how many leading indices are the builder's arguments
    bool machineSet;     // the machine changes it by itself (knob, automatic switching, reports)
};

namespace detail {
constexpr std::array<Dim, 3> D(Dim a = Dim::Channel, Dim b = Dim::Channel, Dim c = Dim::Channel) { return {{a, b, c}}; }
using E = Encoding;
using C = CommandId;
using F = FieldId;
constexpr Dim Ch = Dim::Channel;
constexpr Space Img = Space::Image;
constexpr Space Con = Space::Console;

// clang-format off
inline constexpr Field kFields[] = {
    // id, name, space, offset, width, rank, dims, min, max, encoding, carrier, carrier arguments, set by the machine
    {F::Firmware_Version, "Firmware_Version", Img, 0x000, 1, 0, D(), 0, 255, E::Number, C::None, 0, true},
    {F::Input_Status, "Input_Status", Img, 0x001, 1, 0, D(), 0, 255, E::Number, C::None, 0, true},
    {F::Source, "Source", Img, 0x008, 1, 0, D(), 0, 4, E::SourceName, C::SourceSelect, 0, true},
    {F::Input_Gain, "Input_Gain", Img, 0x00A, 2, 1, D(Dim::Source), 0, 630, E::VolumeDb, C::InputGain, 1, false},
    {F::Master_Volume, "Master_Volume", Img, 0x01E, 2, 0, D(), 0, 600, E::VolumeDb, C::MasterVolume, 0, true},
    {F::Output_Role, "Output_Role", Img, 0x020, 1, 1, D(Ch), 0, 28, E::Role, C::OutputRoles, 0, false},
    {F::CH_Volume, "CH_Volume", Img, 0x02A, 2, 1, D(Ch), 0, 600, E::VolumeDb, C::ChannelVolume, 1, false},
    {F::CH_Mute, "CH_Mute", Img, 0x03E, 1, 1, D(Ch), 0, 1, E::OnOff, C::ChannelMute, 1, false},
    {F::CH_Delay, "CH_Delay", Img, 0x048, 2, 1, D(Ch), 0, 668, E::Delay, C::ChannelDelay, 1, false},
    {F::CH_Phase, "CH_Phase", Img, 0x05C, 1, 1, D(Ch), 0, 1, E::Phase, C::ChannelPhase, 1, false},
    {F::EQ_Enable, "EQ_Enable", Img, 0x066, 1, 1, D(Ch), 0, 1, E::OnOff, C::EqBypass, 1, false},
    {F::NoiseGate_Level, "NoiseGate_Level", Img, 0x070, 1, 0, D(), 0, 6, E::NoiseGateLevel, C::NoiseGate, 0, false},
    {F::NoiseGate_On, "NoiseGate_On", Img, 0x071, 1, 0, D(), 0, 1, E::OnOff, C::NoiseGate, 0, false},
    {F::EQ_Freq, "EQ_Freq", Img, 0x07C, 2, 2, D(Ch, Dim::Band), 20, 20000, E::FreqHz, C::EqBand, 2, false},
    {F::EQ_Gain, "EQ_Gain", Img, 0x2E8, 2, 2, D(Ch, Dim::Band), 0, 300, E::EqGainDb, C::EqBand, 2, false},
    {F::EQ_Q, "EQ_Q", Img, 0x554, 1, 2, D(Ch, Dim::Band), 4, 100, E::Q, C::EqBand, 2, false},
    {F::HPF_Freq, "HPF_Freq", Img, 0x68A, 2, 1, D(Ch), 20, 20000, E::FreqHz, C::Hpf, 1, false},
    {F::HPF_Slope, "HPF_Slope", Img, 0x69E, 1, 1, D(Ch), 0, 7, E::Slope, C::Hpf, 1, false},
    {F::HPF_Off, "HPF_Off", Img, 0x6A8, 1, 1, D(Ch), 0, 1, E::OffFlag, C::Hpf, 1, false},
    {F::HPF_Type, "HPF_Type", Img, 0x6B2, 1, 1, D(Ch), 0, 2, E::FilterType, C::Hpf, 1, false},
    {F::HighShift_Freq, "HighShift_Freq", Img, 0x6BC, 2, 1, D(Ch), 20, 20000, E::FreqHz, C::HighShelf, 1, false},
    {F::HighShift_Gain, "HighShift_Gain", Img, 0x6D0, 1, 1, D(Ch), 0, 240, E::ShelfGainDb, C::HighShelf, 1, false},
    {F::LPF_Freq, "LPF_Freq", Img, 0x6DA, 2, 1, D(Ch), 20, 20000, E::FreqHz, C::Lpf, 1, false},
    {F::LPF_Slope, "LPF_Slope", Img, 0x6EE, 1, 1, D(Ch), 0, 7, E::Slope, C::Lpf, 1, false},
    {F::LPF_Off, "LPF_Off", Img, 0x6F8, 1, 1, D(Ch), 0, 1, E::OffFlag, C::Lpf, 1, false},
    {F::LPF_Type, "LPF_Type", Img, 0x702, 1, 1, D(Ch), 0, 2, E::FilterType, C::Lpf, 1, false},
    {F::LowShift_Freq, "LowShift_Freq", Img, 0x70C, 2, 1, D(Ch), 20, 20000, E::FreqHz, C::LowShelf, 1, false},
    {F::LowShift_Gain, "LowShift_Gain", Img, 0x720, 1, 1, D(Ch), 0, 240, E::ShelfGainDb, C::LowShelf, 1, false},
    // 0..100 on at that level; the console writes 0x80 for off, so 0x80 is the top of the range.
    {F::Mix_Matrix, "Mix_Matrix", Img, 0x72A, 1, 3, D(Dim::Source, Dim::Input, Ch), 0, 0x80, E::MatrixLevel, C::MatrixPoint, 3, false},
    // The command sends the eight phases of one page without the page itself.
    {F::Input_Phase, "Input_Phase", Img, 0x8BA, 1, 2, D(Dim::Source, Dim::Input), 0, 1, E::Phase, C::InputPhase, 1, false},
    {F::Mix_Volume, "Mix_Volume", Img, 0x8F4, 2, 0, D(), 0, 600, E::MixVolume, C::MixVolume, 0, false},
    {F::Mix_Step, "Mix_Step", Img, 0x8F6, 1, 0, D(), 0, 5, E::MixStep, C::MixStep, 0, false},
    {F::Input_Sensitivity, "Input_Sensitivity", Img, 0x8F7, 1, 1, D(Dim::Sensitivity), 0, 120, E::Sensitivity, C::InputSensitivity, 0, false},
    {F::Auto_Source_Switch, "Auto_Source_Switch", Img, 0x8FE, 1, 0, D(), 0, 1, E::OnOff, C::AutoSourceSwitch, 0, false},

    {F::EQ_Saved_Gain, "EQ_Saved_Gain", Con, -1, 2, 2, D(Ch, Dim::Band), 0, 300, E::EqGainDb, C::None, 0, false},
    {F::Link_Table, "Link_Table", Con, -1, 1, 2, D(Ch, Ch), 0, 1, E::OnOff, C::None, 0, false},
    {F::Link_Mode, "Link_Mode", Con, -1, 1, 1, D(Ch), 0, 2, E::LinkMode, C::None, 0, false},
    {F::Link_Base, "Link_Base", Con, -1, 1, 0, D(), 0, 255, E::LinkBase, C::None, 0, false},
    {F::Link_Applied, "Link_Applied", Con, -1, 1, 0, D(), 0, 1, E::OnOff, C::None, 0, false},
    {F::Sync_Groups, "Sync_Groups", Con, -1, 1, 2, D(Ch, Dim::Group), 0, 1, E::OnOff, C::None, 0, false},
    {F::Solo_State, "Solo_State", Con, -1, 1, 1, D(Ch), 0, 1, E::OnOff, C::None, 0, false},
    {F::Master_Mute_On, "Master_Mute_On", Con, -1, 1, 0, D(), 0, 1, E::OnOff, C::None, 0, false},
    {F::Current_Channel, "Current_Channel", Con, -1, 1, 0, D(), 0, kChannels - 1, E::ChannelIndex, C::None, 0, false},
    {F::Current_Band, "Current_Band", Con, -1, 1, 0, D(), 0, kBands - 1, E::BandIndex, C::None, 0, false},
    {F::PEQ_Mode, "PEQ_Mode", Con, -1, 1, 0, D(), 0, 1, E::EqDisplay, C::None, 0, false},
    {F::Delay_Unit_Cm, "Delay_Unit_Cm", Con, -1, sizeof(int), 0, D(), 0, 1, E::DelayUnit, C::None, 0, false},
    {F::Scene_Names, "Scene_Names", Con, -1, 1, 2, D(Dim::Slot, Dim::NameByte), 0, 255, E::Number, C::None, 0, true},
    {F::Scene_Name_Valid, "Scene_Name_Valid", Con, -1, 1, 1, D(Dim::Slot), 0, 1, E::OnOff, C::None, 0, true},
};
// clang-format on
} // namespace detail
using detail::kFields;

constexpr int kFieldCount = int(sizeof kFields / sizeof kFields[0]);
constexpr int kImageFieldCount = int(FieldId::EQ_Saved_Gain);

// Bytes of the image that no field names: stored as received, not interpreted.
struct ReservedRange {
    int offset;
    int length;
};
inline constexpr ReservedRange kReserved[] = {
    {0x002, 6}, {0x009, 1}, {0x014, 10}, {0x072, 10}, {0x8E2, 18}, {0x8FF, 1793},
};
constexpr int kReservedCount = int(sizeof kReserved / sizeof kReserved[0]);

constexpr const Field &field(FieldId id) { return kFields[int(id)]; }

constexpr int elementCount(const Field &f)
{
    int n = 1;
    for (int k = 0; k < f.rank; ++k)
        n *= dimCount(f.dims[size_t(k)]);
    return n;
}

// Which field element or reserved range owns each image byte: a field index
// 0..kImageFieldCount-1, or -1 - k for reserved range k. kUnnamed and
// kTwice only appear while the map is built and make the checks below fail.
constexpr int16_t kUnnamed = -1000;
constexpr int16_t kTwice = -1001;
using ByteMap = std::array<int16_t, kImageSize>;

constexpr ByteMap buildByteMap()
{
    ByteMap map{};
    for (auto &b : map)
        b = kUnnamed;
    const auto claim = [&map](int from, int length, int16_t owner) {
        for (int i = from; i < from + length; ++i) {
            if (i < 0 || i >= kImageSize)
                continue; // counted as missing by byteMapComplete()
            map[size_t(i)] = map[size_t(i)] == kUnnamed ? owner : kTwice;
        }
    };
    for (int f = 0; f < kImageFieldCount; ++f)
        claim(kFields[f].offset, elementCount(kFields[f]) * kFields[f].width, int16_t(f));
    for (int r = 0; r < kReservedCount; ++r)
        claim(kReserved[r].offset, kReserved[r].length, int16_t(-1 - r));
    return map;
}

inline constexpr ByteMap kByteMap = buildByteMap();

constexpr bool byteMapComplete()
{
    int claimed = 0;
    for (int f = 0; f < kImageFieldCount; ++f)
        claimed += elementCount(kFields[f]) * kFields[f].width;
    for (int r = 0; r < kReservedCount; ++r)
        claimed += kReserved[r].length;
    if (claimed != kImageSize)
        return false; // a field or range reaches outside the image
    for (int16_t owner : kByteMap)
        if (owner == kUnnamed || owner == kTwice)
            return false;
    return true;
}

constexpr bool tableInOrder()
{
    for (int f = 0; f < kFieldCount; ++f) {
        const Field &x = kFields[f];
        if (int(x.id) != f || (x.space == Space::Image) != (f < kImageFieldCount))
            return false;
        if (x.min > x.max || x.carrierArgs > x.rank)
            return false;
        if (x.space == Space::Image && (x.width < 1 || x.width > 2 || x.max >= (1 << (8 * x.width))))
            return false;
    }
    return kFieldCount == int(FieldId::Count);
}

static_assert(tableInOrder(), "field table: rows out of order, a range outside the width, or bad arguments");
static_assert(byteMapComplete(), "field table: an image byte is unnamed or named twice");

// The named offsets of param_image.h are the table's, and its accessors have
// the table's widths (U16Ref for two bytes, uint8_t & for one).
#define KX_SAME_LAYOUT(name, ...)                                                                                \
    static_assert(field(FieldId::name).offset == off::name, "param_image.h: offset of " #name " is not the table's"); \
    static_assert(field(FieldId::name).width ==                                                                  \
                      (std::is_same<decltype(std::declval<ParamImage &>().name(__VA_ARGS__)), U16Ref>::value ? 2 : 1), \
                  "param_image.h: width of " #name " is not the table's")
KX_SAME_LAYOUT(Firmware_Version);
KX_SAME_LAYOUT(Input_Status);
KX_SAME_LAYOUT(Source);
KX_SAME_LAYOUT(Input_Gain, 0);
KX_SAME_LAYOUT(Master_Volume);
KX_SAME_LAYOUT(Output_Role, 0);
KX_SAME_LAYOUT(CH_Volume, 0);
KX_SAME_LAYOUT(CH_Mute, 0);
KX_SAME_LAYOUT(CH_Delay, 0);
KX_SAME_LAYOUT(CH_Phase, 0);
KX_SAME_LAYOUT(EQ_Enable, 0);
KX_SAME_LAYOUT(NoiseGate_Level);
KX_SAME_LAYOUT(NoiseGate_On);
KX_SAME_LAYOUT(EQ_Freq, 0, 0);
KX_SAME_LAYOUT(EQ_Gain, 0, 0);
KX_SAME_LAYOUT(EQ_Q, 0, 0);
KX_SAME_LAYOUT(HPF_Freq, 0);
KX_SAME_LAYOUT(HPF_Slope, 0);
KX_SAME_LAYOUT(HPF_Off, 0);
KX_SAME_LAYOUT(HPF_Type, 0);
KX_SAME_LAYOUT(HighShift_Freq, 0);
KX_SAME_LAYOUT(HighShift_Gain, 0);
KX_SAME_LAYOUT(LPF_Freq, 0);
KX_SAME_LAYOUT(LPF_Slope, 0);
KX_SAME_LAYOUT(LPF_Off, 0);
KX_SAME_LAYOUT(LPF_Type, 0);
KX_SAME_LAYOUT(LowShift_Freq, 0);
KX_SAME_LAYOUT(LowShift_Gain, 0);
KX_SAME_LAYOUT(Mix_Matrix, 0, 0, 0);
KX_SAME_LAYOUT(Input_Phase, 0, 0);
KX_SAME_LAYOUT(Mix_Volume);
KX_SAME_LAYOUT(Mix_Step);
KX_SAME_LAYOUT(Input_Sensitivity, 0);
KX_SAME_LAYOUT(Auto_Source_Switch);
#undef KX_SAME_LAYOUT

// One element of a field: the field and its indices (unused ones 0).
struct FieldRef {
    FieldId id = FieldId::Count;
    std::array<int8_t, 3> at{{0, 0, 0}};

    constexpr FieldRef() = default;
    // An index beyond every dimension is kept as -1, so the ref stays invalid.
    constexpr FieldRef(FieldId f, int i = 0, int j = 0, int k = 0) : id(f), at{{index(i), index(j), index(k)}} {}
    constexpr bool operator==(const FieldRef &o) const
    {
        return id == o.id && at[0] == o.at[0] && at[1] == o.at[1] && at[2] == o.at[2];
    }
    constexpr bool operator!=(const FieldRef &o) const { return !(*this == o); }
    // Field order, then indices: for image fields this is image order.
    constexpr bool operator<(const FieldRef &o) const
    {
        if (id != o.id)
            return id < o.id;
        for (size_t k = 0; k < 3; ++k)
            if (at[k] != o.at[k])
                return at[k] < o.at[k];
        return false;
    }

private:
    static constexpr int8_t index(int i) { return i >= 0 && i < 128 ? int8_t(i) : int8_t(-1); }
};

// The field of that name (FieldId::Count for none).
FieldId fieldNamed(const QString &name);

// Indices inside the field's dimensions and unused ones 0.
constexpr bool valid(const FieldRef &r)
{
    if (r.id >= FieldId::Count)
        return false;
    const Field &f = field(r.id);
    for (int k = 0; k < 3; ++k) {
        const int n = k < f.rank ? dimCount(f.dims[size_t(k)]) : 1;
        if (r.at[size_t(k)] < 0 || r.at[size_t(k)] >= n)
            return false;
    }
    return true;
}

// Row-major element number 0 .. elementCount-1 of a valid ref.
constexpr int linearIndex(const FieldRef &r)
{
    const Field &f = field(r.id);
    int n = 0;
    for (int k = 0; k < f.rank; ++k)
        n = n * dimCount(f.dims[size_t(k)]) + r.at[size_t(k)];
    return n;
}

// The element with row-major number n (0 <= n < elementCount).
constexpr FieldRef elementAt(FieldId id, int n)
{
    const Field &f = field(id);
    FieldRef r(id);
    for (int k = f.rank - 1; k >= 0; --k) {
        const int count = dimCount(f.dims[size_t(k)]);
        r.at[size_t(k)] = int8_t(n % count);
        n /= count;
    }
    return r;
}

// First image byte of the element (its width in bytes from there); -1 for
// an invalid ref or console-side state.
constexpr int offsetOf(const FieldRef &r)
{
    if (!valid(r) || field(r.id).space != Space::Image)
        return -1;
    const Field &f = field(r.id);
    return f.offset + f.width * linearIndex(r);
}

// Who owns an image byte.
struct ByteOwner {
    enum Kind { Outside, Element, Reserved } kind = Outside;
    FieldRef ref;      // Element: the field element
    int byteInElement = 0; // Element: 0, or 1 for the high byte of a u16
    int reserved = -1; // Reserved: index into kReserved
};

constexpr ByteOwner ownerOf(int offset)
{
    ByteOwner o;
    if (offset < 0 || offset >= kImageSize)
        return o;
    const int owner = kByteMap[size_t(offset)];
    if (owner < 0) {
        o.kind = ByteOwner::Reserved;
        o.reserved = -1 - owner;
        return o;
    }
    const Field &f = kFields[owner];
    const int rel = offset - f.offset;
    o.kind = ByteOwner::Element;
    o.ref = elementAt(f.id, rel / f.width);
    o.byteInElement = rel % f.width;
    return o;
}

// Every element of one field, or of every image field, in image order.
template <class Fn> void forEachElement(FieldId id, Fn &&fn)
{
    const int n = elementCount(field(id));
    for (int k = 0; k < n; ++k)
        fn(elementAt(id, k));
}
template <class Fn> void forEachImageElement(Fn &&fn)
{
    for (int f = 0; f < kImageFieldCount; ++f)
        forEachElement(FieldId(f), fn);
}

struct Range {
    int min, max;
};
// The stored range of one element (the seven sensitivity settings differ).
Range range(const FieldRef &r);

// The stored value of an image element; -1 for an invalid or console-side ref.
int read(const ParamImage &img, const FieldRef &r);
// Writes v clamped to the element's range; false (nothing written) for an
// invalid or console-side ref.
bool write(ParamImage &img, const FieldRef &r, int v);
// The same for any field, the image ones in s.Param_Image.
int read(const Store &s, const FieldRef &r);
bool write(Store &s, const FieldRef &r, int v);

// What the console reads a stored value as: the one repair of values
// outside what the editors can show (a read-back, a loaded file, a sheet, the
// response math, the compares all read through it). v itself where no repair
// applies; for a console-side or invalid ref, v.
int repaired(const FieldRef &r, int v);
// The stored value of an image element as the console reads it.
inline int readRepaired(const ParamImage &img, const FieldRef &r) { return repaired(r, read(img, r)); }

// The value the console shows for v, as a number: values that show the same
// text map to one value (every matrix point above 100 is off, a role of 28
// is the off role, a nonzero flag as on); a value the console repairs is its
// own (its text names the raw value). Equal shown values are equal texts.
int shown(const FieldRef &r, int v);

struct DisplayOptions {
    bool english = true;
    bool delayInCm = true;
};
// v in display units: "-3.0 dB", "1000 Hz", "Q 3.0", "Off", role captions;
// a value the console repairs shows both: "7 (read as Butterworth)".
QString valueText(const FieldRef &r, int v, const DisplayOptions &opt = {});
// The row label, channels named with their role in img:
// "CH3 FL-Woofer · EQ band 12 · gain".
QString rowLabel(const FieldRef &r, const ParamImage &img, bool english = true);
// Caption of one index of a dimension ("CH3" with the role of img, "EQ band 12", "HI", "input 3").
QString indexLabel(Dim d, int index, const ParamImage *img, bool english);

// Two images compared field by field as their values are shown, and the
// reserved bytes that differ.
struct ValueRow {
    FieldRef ref;
    int a, b; // stored values
};
struct ReservedRow {
    int offset;
    uint8_t a, b;
};
struct ImageDiff {
    std::vector<ValueRow> fields;
    std::vector<ReservedRow> reserved;
    bool empty() const { return fields.empty() && reserved.empty(); }
    void clear()
    {
        fields.clear();
        reserved.clear();
    }
};
// Rows in image order. The second form reuses the vectors of out.
ImageDiff diff(const ParamImage &a, const ParamImage &b);
void diff(const ParamImage &a, const ParamImage &b, ImageDiff &out);

} // namespace fields
} // namespace kx
