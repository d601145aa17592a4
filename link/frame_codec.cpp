#include "link/frame_codec.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace kx {

int FrameWriter::buildFrame(uint8_t seq, const uint8_t *payload, int length, uint8_t *out)
{
    const bool longFrame = length > proto::kShortMax;
    out[0] = proto::kStart;
    out[1] = longFrame ? proto::kTypeLong : proto::kTypeShort;
    out[2] = seq;
    // A payload of exactly 256 bytes reads 0 here; no command uses that length.
    out[3] = longFrame ? proto::kLongLength : uint8_t(length);
    if (length > 0)
        std::memcpy(out + 4, payload, size_t(length));
    uint8_t sum = 0;
    for (int k = 0; k < 4 + length; ++k)
        sum = uint8_t(sum + out[k]);
    out[4 + length] = sum;
    out[5 + length] = proto::kEnd;
    return length + proto::kFrameOverhead;
}

bool FrameWriter::isOpen() const { return device_ && device_->isOpen(); }

void FrameWriter::send_frame(const uint8_t *payload, int length)
{
    if (gate_ && isOpen() && gate_->holds(payload, length))
        return;
    writeFrame(payload, length);
}

void FrameWriter::writeFrame(const uint8_t *payload, int length)
{
    if (!device_ || !device_->isOpen())
        return;
    if (length < 0 || length > proto::kMaxPayload)
        return;
    const int n = buildFrame(Tx_Sequence, payload, length, tx_);
    ++Tx_Sequence;
    device_->write(reinterpret_cast<const char *>(tx_), n);
    if (log_)
        log_->add(LinkLog::Kind::Sent, payload, length);
}

void RxRing::reset()
{
    Rx_Write_Index = Rx_Read_Index = 0;
    stamps_.clear();
    received_ = 0;
}

void RxRing::append(const char *bytes, qint64 count, qint64 arrivedNs)
{
    if (count <= 0)
        return;
    // Stamps of bytes consumed (or overwritten) are of no further use.
    const qint64 consumed = std::max(received_ - available(), received_ - kSize);
    while (!stamps_.empty() && stamps_.front().end <= consumed)
        stamps_.pop_front();
    for (qint64 k = 0; k < count; ++k)
        Rx_Ring[Rx_Write_Index++] = uint8_t(bytes[k]);
    received_ += count;
    stamps_.push_back({received_, arrivedNs});
}

qint64 RxRing::arrivalOf(uint16_t pos) const
{
    const qint64 index = received_ - uint16_t(Rx_Write_Index - pos); // counted from the first byte received
    const auto it = std::upper_bound(stamps_.begin(), stamps_.end(), index,
                                     [](qint64 i, const Stamp &s) { return i < s.end; });
    return it != stamps_.end() ? it->ns : (stamps_.empty() ? 0 : stamps_.back().ns);
}

void RxRing::logSkipped(uint16_t from, uint16_t to)
{
    if (log_ && from != to) {
        uint8_t first[LinkLog::kKept];
        const int n = uint16_t(to - from);
        for (int k = 0; k < n && k < LinkLog::kKept; ++k)
            first[k] = Rx_Ring[uint16_t(from + k)];
        log_->add(LinkLog::Kind::Skipped, first, n);
    }
}

void RxRing::logFrame(LinkLog::Kind kind, int length)
{
    if (log_)
        log_->add(kind, Rx_Payload, length);
}

bool RxRing::parseOne()
{
    const uint16_t w = Rx_Write_Index;
    if (available() < 7)
        return false;

    // Skip to the next start byte.
    uint16_t i = Rx_Read_Index;
    while (Rx_Ring[i] != proto::kStart) {
        ++i;
        if (i == w) {
            logSkipped(Rx_Read_Index, i);
            Rx_Read_Index = i;
            return false;
        }
    }
    // From here on, running out of received bytes leaves the frame from its
    // start byte on for a later run: a 138-byte report takes 12 ms at
    // 115200 baud, so a poll tick often lands while one is still arriving.
    logSkipped(Rx_Read_Index, i);
    Rx_Read_Index = i;
    if (uint16_t(i + 1) == w)
        return false;
    if (Rx_Ring[uint16_t(i + 1)] != proto::kTypeReport) {
        logSkipped(i, uint16_t(i + 2));
        Rx_Read_Index = uint16_t(i + 2);
        return false;
    }
    // Sequence, length, n payload bytes, checksum and end byte follow.
    if (uint16_t(w - i) < 4)
        return false;
    const uint8_t seq = Rx_Ring[uint16_t(i + 2)];
    const int n = Rx_Ring[uint16_t(i + 3)];
    const uint16_t have = uint16_t(w - i);
    if (have < 5 + n)
        return false; // checksum not here yet

    uint8_t sum = uint8_t(seq + n + 0x24);
    for (int k = 0; k < n; ++k) {
        const uint8_t b = Rx_Ring[uint16_t(i + 4 + k)];
        Rx_Payload[k] = b;
        sum = uint8_t(sum + b);
    }

    const uint8_t check = Rx_Ring[uint16_t(i + 4 + n)];
    if (check != sum) {
        Rx_Read_Index = uint16_t(i + 5 + n);
        logFrame(LinkLog::Kind::BadChecksum, n);
        return false;
    }
    if (have < 6 + n)
        return false; // end byte not here yet
    Rx_Read_Index = uint16_t(i + 6 + n);
    if (Rx_Ring[uint16_t(i + 5 + n)] != proto::kEnd) {
        logFrame(LinkLog::Kind::BadEnd, n);
        return false;
    }
    // A report carries at least its mark and its code; shorter payloads would
    // leave the previous report's bytes in Rx_Payload to be dispatched again.
    if (n < 2 || Rx_Payload[0] != proto::kReportMark) {
        logFrame(LinkLog::Kind::NotReport, n);
        return false;
    }
    logFrame(LinkLog::Kind::Received, n);
    Rx_Payload_Length = n;
    Rx_Payload_Arrived_Ns = arrivalOf(uint16_t(i + 5 + n));
    return true;
}

} // namespace kx
