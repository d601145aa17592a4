// Framing of the serial link: the console's frame writer and the receive ring
// with its report parser. No widget code; the writer writes to any QIODevice.
#pragma once

#include "link/clock.h"
#include "link/link_log.h"
#include "link/protocol.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <deque>

class QIODevice;

namespace kx {

// Sees every frame before it is written and may hold it back to write it
// later itself (through FrameWriter::writeFrame); see FramePacer.
class FrameGate
{
public:
    virtual ~FrameGate() = default;
    // True when the gate keeps the frame; false lets it go now.
    virtual bool holds(const uint8_t *payload, int length) = 0;
};

// Builds console frames and writes each in one call.
class FrameWriter
{
public:
    void setDevice(QIODevice *device) { device_ = device; }
    QIODevice *device() const { return device_; }
    // True when there is a device and it is open: frames would leave.
    bool isOpen() const;

    // Sequence byte of the next frame; advances by one per frame sent, wrapping 255 -> 0.
    uint8_t Tx_Sequence = 0;

    // Wraps the payload in a frame and writes it with one QIODevice::write.
    // Does nothing at all (no sequence step) when the device is missing or
    // closed, or when the payload does not fit the transmit buffer.
    void send_frame(const uint8_t *payload, int length);
    // The same without asking the gate.
    void writeFrame(const uint8_t *payload, int length);
    // Optional, not owned; null for none.
    void setGate(FrameGate *gate) { gate_ = gate; }
    FrameGate *gate() const { return gate_; }
    // Where written frames are logged; not owned, null for none.
    void setLog(LinkLog *log) { log_ = log; }
    LinkLog *log() const { return log_; }

    // The frame for `payload` with sequence `seq`, written to `out` (room for
    // length + 6 bytes). Returns the frame length. A payload of more than 256
    // bytes uses the long form (type 0xA3, length byte 0xFF).
    static int buildFrame(uint8_t seq, const uint8_t *payload, int length, uint8_t *out);

private:
    QIODevice *device_ = nullptr;
    FrameGate *gate_ = nullptr;
    LinkLog *log_ = nullptr;
    uint8_t tx_[proto::kMaxPayload + proto::kFrameOverhead];
};

// Received bytes in arrival order, and the parser that takes one report out
// of them per run. readData appends; the poll tick parses. Every append is
// stamped with the time it arrived, so a report parsed ticks later still
// says when it came in.
class RxRing
{
public:
    static constexpr int kSize = 65536;
    static constexpr int kPayloadSize = 255;

    // Both indices wrap at 65,536 by their type.
    uint16_t Rx_Write_Index = 0; // where the next received byte goes
    uint16_t Rx_Read_Index = 0;  // first byte the parser has not consumed
    uint8_t Rx_Payload[kPayloadSize] = {};
    // Payload length of the report last accepted by parseOne().
    int Rx_Payload_Length = 0;
    // When the last byte of that report arrived (monotonicNs()).
    qint64 Rx_Payload_Arrived_Ns = 0;

    void reset();
    // Bytes the parser has not consumed yet.
    uint16_t available() const { return uint16_t(Rx_Write_Index - Rx_Read_Index); }
    // Bytes that arrived at `arrivedNs` (monotonicNs()); without it, now.
    void append(const char *bytes, qint64 count, qint64 arrivedNs);
    void append(const char *bytes, qint64 count) { append(bytes, count, monotonicNs()); }
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size(), monotonicNs()); }

    // One run of the parser. Consumes what it looks at and returns true when a
    // good report (checksum and end byte right, first payload byte 1, and a
    // report code present) now stands in Rx_Payload[0 .. Rx_Payload_Length-1].
    // A frame begun with FA 2A (or a start byte as the last byte received)
    // whose remaining bytes have not all arrived is left in the ring from its
    // start byte on, for a later run to parse whole.
    bool parseOne();

    uint8_t at(uint16_t pos) const { return Rx_Ring[pos]; }
    // Where parsed frames and skipped bytes are logged; not owned, null for none.
    void setLog(LinkLog *log) { log_ = log; }


private:
    // When the byte at ring position `pos` arrived: one of the bytes still
    // unconsumed at the latest append, or appended since.
    qint64 arrivalOf(uint16_t pos) const;

    std::array<uint8_t, kSize> Rx_Ring{};
    // One per append whose bytes are not all consumed: the count of bytes
    // received up to the end of that append, and when it arrived.
    struct Stamp {
        qint64 end;
        qint64 ns;
    };
    std::deque<Stamp> stamps_;
    qint64 received_ = 0; // bytes appended since the last reset
    LinkLog *log_ = nullptr;
    void logSkipped(uint16_t from, uint16_t to);
    void logFrame(LinkLog::Kind kind, int length);
};

} // namespace kx
