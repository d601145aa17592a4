// The machine's parameter memory as the console mirrors it: 4096 bytes in the
// machine's own layout (32 blocks of 128 bytes). The same bytes travel over the
// wire (block reads and writes) and into scene files, so every offset below is a
// fixed format. Multi-byte fields are unsigned 16-bit little-endian; arrays are
// stored row by row with the last index fastest.
#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx {

constexpr int kImageSize = 4096;
constexpr int kBlockSize = 128;
constexpr int kBlockCount = 32;
constexpr int kChannels = 10;
constexpr int kBands = 31;
constexpr int kSources = 5;
constexpr int kMatrixInputs = 8;
constexpr int kSceneSlots = 9;

// Byte offsets of the named fields. The field table (model/field_table.h)
// checks them, and the accessors' widths, against its own at compile time.
namespace off {
constexpr int Firmware_Version = 0x000;  // u8
constexpr int Input_Status = 0x001;      // u8, kept as reported with the source
constexpr int Source = 0x008;            // u8, 0 HI, 1 LOW, 2 BT, 3 OPT, 4 COAX
constexpr int Input_Gain = 0x00A;        // u16 x5, 0..630, dB = v/10 - 60
constexpr int Master_Volume = 0x01E;     // u16, 0..600, dB = v/10 - 60
constexpr int Output_Role = 0x020;       // u8 x10
constexpr int CH_Volume = 0x02A;         // u16 x10, 0..600
constexpr int CH_Mute = 0x03E;           // u8 x10
constexpr int CH_Delay = 0x048;          // u16 x10, 0..668 cm of sound path
constexpr int CH_Phase = 0x05C;          // u8 x10
constexpr int EQ_Enable = 0x066;         // u8 x10
constexpr int NoiseGate_Level = 0x070;   // u8, 0..6
constexpr int NoiseGate_On = 0x071;      // u8
constexpr int EQ_Freq = 0x07C;           // u16 [10][31], Hz
constexpr int EQ_Gain = 0x2E8;           // u16 [10][31], 0..300, dB = (v-150)/10
constexpr int EQ_Q = 0x554;              // u8 [10][31], Q x 10, 4..100
constexpr int HPF_Freq = 0x68A;          // u16 x10
constexpr int HPF_Slope = 0x69E;         // u8 x10, 0..7 = -6..-48 dB/oct
constexpr int HPF_Off = 0x6A8;           // u8 x10, 1 = switched off
constexpr int HPF_Type = 0x6B2;          // u8 x10, 0 Butterworth, 1 Linkwitz, 2 Bessel
constexpr int HighShift_Freq = 0x6BC;    // u16 x10
constexpr int HighShift_Gain = 0x6D0;    // u8 x10, 0..240, dB = v/10 - 12
constexpr int LPF_Freq = 0x6DA;          // u16 x10
constexpr int LPF_Slope = 0x6EE;         // u8 x10
constexpr int LPF_Off = 0x6F8;           // u8 x10
constexpr int LPF_Type = 0x702;          // u8 x10
constexpr int LowShift_Freq = 0x70C;     // u16 x10
constexpr int LowShift_Gain = 0x720;     // u8 x10
constexpr int Mix_Matrix = 0x72A;        // u8 [5][8][10], 0..100 on, >100 off (0x80)
constexpr int Input_Phase = 0x8BA;       // u8 [5][8]
constexpr int Mix_Volume = 0x8F4;        // u16, 0..600
constexpr int Mix_Step = 0x8F6;          // u8, 0..5
constexpr int Input_Sensitivity = 0x8F7; // u8 x7
constexpr int Auto_Source_Switch = 0x8FE; // u8
} // namespace off

// A little-endian 16-bit field inside the image, usable as a value and as an
// assignment target: `img.EQ_Freq(2, 30) = 1000;`.
class U16Ref
{
public:
    explicit U16Ref(uint8_t *p) : p_(p) {}
    operator uint16_t() const { return uint16_t(p_[0] | (p_[1] << 8)); }
    U16Ref &operator=(uint16_t v)
    {
        p_[0] = uint8_t(v & 0xFF);
        p_[1] = uint8_t(v >> 8);
        return *this;
    }
    U16Ref &operator=(const U16Ref &o) { return *this = uint16_t(o); }

private:
    uint8_t *p_;
};

class ParamImage
{
public:
    ParamImage() { bytes_.fill(0); }

    uint8_t *data() { return bytes_.data(); }
    const uint8_t *data() const { return bytes_.data(); }
    static constexpr int size() { return kImageSize; }
    uint8_t &operator[](int i) { return bytes_[size_t(i)]; }
    uint8_t operator[](int i) const { return bytes_[size_t(i)]; }
    bool operator==(const ParamImage &o) const { return bytes_ == o.bytes_; }
    bool operator!=(const ParamImage &o) const { return !(*this == o); }
    void clear() { bytes_.fill(0); }

    // Block b is bytes 128*b .. 128*b+127. The caller checks b < 32.
    uint8_t *block(int b) { return bytes_.data() + kBlockSize * b; }
    const uint8_t *block(int b) const { return bytes_.data() + kBlockSize * b; }
    void setBlock(int b, const uint8_t *src);

    uint16_t u16(int offset) const { return uint16_t(bytes_[size_t(offset)] | (bytes_[size_t(offset) + 1] << 8)); }
    U16Ref u16(int offset) { return U16Ref(bytes_.data() + offset); }

    // Named fields. Channel c 0..9, band b 0..30, source page s 0..4, input i 0..7.
    uint8_t &Firmware_Version() { return at(off::Firmware_Version); }
    uint8_t &Input_Status() { return at(off::Input_Status); }
    uint8_t &Source() { return at(off::Source); }
    U16Ref Input_Gain(int input)
    {
        Q_ASSERT(input >= 0 && input < kSources);
        return u16(off::Input_Gain + 2 * input);
    }
    U16Ref Master_Volume() { return u16(off::Master_Volume); }
    uint8_t &Output_Role(int c) { return at(off::Output_Role + c); }
    U16Ref CH_Volume(int c) { return u16(off::CH_Volume + 2 * c); }
    uint8_t &CH_Mute(int c) { return at(off::CH_Mute + c); }
    U16Ref CH_Delay(int c) { return u16(off::CH_Delay + 2 * c); }
    uint8_t &CH_Phase(int c) { return at(off::CH_Phase + c); }
    uint8_t &EQ_Enable(int c) { return at(off::EQ_Enable + c); }
    uint8_t &NoiseGate_Level() { return at(off::NoiseGate_Level); }
    uint8_t &NoiseGate_On() { return at(off::NoiseGate_On); }
    U16Ref EQ_Freq(int c, int b) { return u16(off::EQ_Freq + 2 * (kBands * c + b)); }
    U16Ref EQ_Gain(int c, int b) { return u16(off::EQ_Gain + 2 * (kBands * c + b)); }
    uint8_t &EQ_Q(int c, int b) { return at(off::EQ_Q + kBands * c + b); }
    U16Ref HPF_Freq(int c) { return u16(off::HPF_Freq + 2 * c); }
    uint8_t &HPF_Slope(int c) { return at(off::HPF_Slope + c); }
    uint8_t &HPF_Off(int c) { return at(off::HPF_Off + c); }
    uint8_t &HPF_Type(int c) { return at(off::HPF_Type + c); }
    U16Ref HighShift_Freq(int c) { return u16(off::HighShift_Freq + 2 * c); }
    uint8_t &HighShift_Gain(int c) { return at(off::HighShift_Gain + c); }
    U16Ref LPF_Freq(int c) { return u16(off::LPF_Freq + 2 * c); }
    uint8_t &LPF_Slope(int c) { return at(off::LPF_Slope + c); }
    uint8_t &LPF_Off(int c) { return at(off::LPF_Off + c); }
    uint8_t &LPF_Type(int c) { return at(off::LPF_Type + c); }
    U16Ref LowShift_Freq(int c) { return u16(off::LowShift_Freq + 2 * c); }
    uint8_t &LowShift_Gain(int c) { return at(off::LowShift_Gain + c); }
    uint8_t &Mix_Matrix(int s, int i, int o)
    {
        Q_ASSERT(validPoint(s, i, o));
        return at(off::Mix_Matrix + (kMatrixInputs * s + i) * kChannels + o);
    }
    uint8_t &Input_Phase(int s, int i)
    {
        Q_ASSERT(validPoint(s, i, 0));
        return at(off::Input_Phase + kMatrixInputs * s + i);
    }
    U16Ref Mix_Volume() { return u16(off::Mix_Volume); }
    uint8_t &Mix_Step() { return at(off::Mix_Step); }
    uint8_t &Input_Sensitivity(int k) { return at(off::Input_Sensitivity + k); }
    uint8_t &Auto_Source_Switch() { return at(off::Auto_Source_Switch); }

    // Read-only views of the same fields, for code holding a const image.
    uint8_t Source() const { return bytes_[off::Source]; }
    uint16_t Master_Volume() const { return u16(off::Master_Volume); }
    uint8_t Output_Role(int c) const { return bytes_[size_t(off::Output_Role + c)]; }
    uint16_t CH_Volume(int c) const { return u16(off::CH_Volume + 2 * c); }
    uint8_t CH_Mute(int c) const { return bytes_[size_t(off::CH_Mute + c)]; }
    uint16_t CH_Delay(int c) const { return u16(off::CH_Delay + 2 * c); }
    uint8_t CH_Phase(int c) const { return bytes_[size_t(off::CH_Phase + c)]; }
    uint8_t EQ_Enable(int c) const { return bytes_[size_t(off::EQ_Enable + c)]; }
    uint16_t EQ_Freq(int c, int b) const { return u16(off::EQ_Freq + 2 * (kBands * c + b)); }
    uint16_t EQ_Gain(int c, int b) const { return u16(off::EQ_Gain + 2 * (kBands * c + b)); }
    uint8_t EQ_Q(int c, int b) const { return bytes_[size_t(off::EQ_Q + kBands * c + b)]; }
    uint16_t HPF_Freq(int c) const { return u16(off::HPF_Freq + 2 * c); }
    uint8_t HPF_Slope(int c) const { return bytes_[size_t(off::HPF_Slope + c)]; }
    uint8_t HPF_Off(int c) const { return bytes_[size_t(off::HPF_Off + c)]; }
    uint8_t HPF_Type(int c) const { return bytes_[size_t(off::HPF_Type + c)]; }
    uint16_t HighShift_Freq(int c) const { return u16(off::HighShift_Freq + 2 * c); }
    uint8_t HighShift_Gain(int c) const { return bytes_[size_t(off::HighShift_Gain + c)]; }
    uint16_t LPF_Freq(int c) const { return u16(off::LPF_Freq + 2 * c); }
    uint8_t LPF_Slope(int c) const { return bytes_[size_t(off::LPF_Slope + c)]; }
    uint8_t LPF_Off(int c) const { return bytes_[size_t(off::LPF_Off + c)]; }
    uint8_t LPF_Type(int c) const { return bytes_[size_t(off::LPF_Type + c)]; }
    uint16_t LowShift_Freq(int c) const { return u16(off::LowShift_Freq + 2 * c); }
    uint8_t LowShift_Gain(int c) const { return bytes_[size_t(off::LowShift_Gain + c)]; }
    uint8_t Mix_Matrix(int s, int i, int o) const
    {
        Q_ASSERT(validPoint(s, i, o));
        return bytes_[size_t(off::Mix_Matrix + (kMatrixInputs * s + i) * kChannels + o)];
    }
    uint8_t Input_Phase(int s, int i) const
    {
        Q_ASSERT(validPoint(s, i, 0));
        return bytes_[size_t(off::Input_Phase + kMatrixInputs * s + i)];
    }

    // Sets every field to its default (fields without one are left as they are;
    // on a fresh image they stay 0).
    void loadDefaults();

private:
    // Debug builds stop on an index outside the field (a source page above 4
    // would otherwise land in the next field).
    static constexpr bool validPoint(int s, int i, int o)
    {
        return s >= 0 && s < kSources && i >= 0 && i < kMatrixInputs && o >= 0 && o < kChannels;
    }
    uint8_t &at(int offset)
    {
        Q_ASSERT(offset >= 0 && offset < kImageSize);
        return bytes_[size_t(offset)];
    }
    std::array<uint8_t, kImageSize> bytes_;
};

// Band centre frequencies of a fresh channel, band 1..31 (32 Hz, not 31.5, for band 3).
extern const std::array<uint16_t, kBands> kDefaultEqFreq;
// Speaker role of each output channel on a fresh image.
extern const std::array<uint8_t, kChannels> kDefaultRoles;

} // namespace kx
