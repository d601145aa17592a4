// Wire constants shared by the console and the machine.
#pragma once

#include <cstdint>

namespace kx::proto {

constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kEnd = 0xF5;
constexpr uint8_t kTypeShort = 0xA2;  // console frame, length byte = payload length
constexpr uint8_t kTypeLong = 0xA3;   // console frame, length byte 0xFF, payload > 256 bytes
constexpr uint8_t kTypeReport = 0x2A; // machine frame
constexpr uint8_t kLongLength = 0xFF;
constexpr int kFrameOverhead = 6;     // start, type, sequence, length, checksum, end
constexpr int kMaxPayload = 1020;     // the transmit buffer holds 1026 bytes
constexpr int kShortMax = 256;        // longer payloads go as long frames

constexpr uint8_t kWrite = 0x05;
constexpr uint8_t kRead = 0x06;
constexpr uint8_t kReportMark = 0x01; // first payload byte of every report

// Command and report codes.
enum Code : uint8_t {
    SystemReset = 0x01,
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
    SceneSave = 0x0E,
    SceneRecall = 0x0F,
    SceneNames = 0x10,
    SceneDelete = 0x11,
    NoiseGate = 0x13,
    StoredBlock = 0x15,
    Identity = 0x16,
    OutputRoles = 0x17,
    InputPhase = 0x20,
    LiveBlock = 0x41,
    HighShelf = 0x51,
    LowShelf = 0x52,
    MixVolume = 0x60,
    MixStep = 0x61,
    InputSensitivity = 0x62,
    FactoryReset = 0xA5,
    SyncBlock = 0xAA,
    FirmwareFrame = 0xB0,
    AutoSourceSwitch = 0xB6,
};

// Confirmation byte of the factory reset command.
constexpr uint8_t kFactoryResetConfirm = 0x5A;
// Firmware frame number that marks the last frame.
constexpr uint16_t kLastFirmwareFrame = 0xFFFF;
constexpr int kFirmwareChunk = 512;
// One firmware frame on the line: 05 B0, frame number, 512 data bytes and the
// framing, 522 bytes.
constexpr int kFirmwareFrameBytes = 4 + kFirmwareChunk + kFrameOverhead;
// Line time of one byte at 115200 baud, 10 bits (start, 8 data, stop).
constexpr int64_t kLineByteNs = 86806;
// A firmware frame's time on the line: 45.3 ms. The machine has the whole
// frame, and can answer it, no sooner than this after its first byte.
constexpr int64_t kFirmwareFrameWireNs = kFirmwareFrameBytes * kLineByteNs;

// Identity report layout (offsets into the data after the report code).
constexpr int kIdentityNameLen = 16;
constexpr int kIdentityTagOffset = 16;
constexpr int kIdentityPasswordOffset = 24;
constexpr int kPasswordLen = 6;
constexpr char kPasswordTag[] = "PASSWORD";
// What a machine whose password was never set reports: three bytes of one
// value, then three of another.
constexpr uint8_t kPasswordNeverSet[kPasswordLen] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
// The factory reset code, one digit six times.
constexpr char kResetCodeDigit = '8';

constexpr int kRequestRepeatTicks = 10; // 200 ms at the 20 ms poll tick

} // namespace kx::proto
