/*
 * Finds console frames in a growing byte buffer and builds report frames in the same layout.
 * FrameParser keeps the stream in buf_ with a read position pos_. next() scans for the start byte,
 * reads the header, gets the payload length (the length byte for short frames, the command for
 * long ones), checks the sum and the end byte, and either returns the payload or resumes one byte
 * past the rejected start. compact() trims the consumed prefix, and dropped_ keeps the offsets
 * reported by appended() and lastFrameStart() counted from the first byte ever appended.
 */
#include "sim/sim_frames.h"

#include "link/protocol.h"

namespace kx::sim {

using namespace proto;

namespace {
// start, type, sequence, length
constexpr int kHeader = 4;
// Keep the consumed prefix until it is this large, then drop it in one move.
constexpr int kCompactAt = 4096;

inline uint8_t byteAt(const QByteArray &b, int i) { return uint8_t(b[i]); }
} // namespace

int FrameParser::longPayloadLength(uint8_t kind, uint8_t code)
{
    if (kind == kWrite && code == FirmwareFrame)
        return 4 + kFirmwareChunk; // 05 B0, frame number, 512 data bytes
    return 0;
}

void FrameParser::append(const QByteArray &bytes) { buf_.append(bytes); }

void FrameParser::discard()
{
    pos_ = buf_.size();
    compact();
}

// Once everything is consumed, the buffer is cleared outright. Otherwise the prefix is removed
// only when it reaches 4096 bytes, so the copy inside remove() happens once per several frames
// rather than once per frame.
void FrameParser::compact()
{
    if (pos_ >= buf_.size()) {
        dropped_ += buf_.size();
        buf_.clear();
        pos_ = 0;
    } else if (pos_ >= kCompactAt) {
        dropped_ += pos_;
        buf_.remove(0, pos_);
        pos_ = 0;
    }
}

bool FrameParser::next(QByteArray *payload)
{
    for (;;) {
        const int start = buf_.indexOf(char(kStart), pos_);
        if (start < 0) {
            pos_ = buf_.size();
            compact();
            return false;
        }
        pos_ = start;
        const int have = buf_.size() - start;
        // With an incomplete header, pos_ stays on the start byte, so the same frame is examined
        // again once more bytes arrive.
        if (have < kHeader) {
            compact();
            return false;
        }

        const uint8_t type = byteAt(buf_, start + 1);
        const uint8_t lengthByte = byteAt(buf_, start + 3);
        int n = 0;
        if (type == kTypeShort) {
            n = lengthByte;
        } else if (type == kTypeLong) {
            // A long frame needs two payload bytes after the header to know its command, and so
            // its length.
            if (have < kHeader + 2) {
                compact();
                return false;
            }
            n = lengthByte == kLongLength
                    ? longPayloadLength(byteAt(buf_, start + 4), byteAt(buf_, start + 5))
                    : 0;
            if (n == 0) {
                ++badFrames_;
                pos_ = start + 1;
                continue;
            }
        } else {
            // Noise that happens to be 0xFA; not a frame start.
            pos_ = start + 1;
            continue;
        }

        // The frame is not judged until all of it is present: header, payload, sum and end byte. A
        // short frame announcing 200 bytes waits until they arrive.
        if (have < n + kFrameOverhead) {
            compact();
            return false;
        }
        // The checksum is the 8-bit wrapping sum of every byte from the start byte through the
        // last payload byte.
        uint8_t sum = 0;
        for (int k = 0; k < kHeader + n; ++k)
            sum = uint8_t(sum + byteAt(buf_, start + k));
        if (byteAt(buf_, start + kHeader + n) != sum || byteAt(buf_, start + kHeader + n + 1) != kEnd) {
            ++badFrames_;
            pos_ = start + 1;
            continue;
        }
        *payload = buf_.mid(start + kHeader, n);
        // lastStart_ is a stream offset: buf_ indices plus the bytes already removed from the
        // front.
        lastStart_ = dropped_ + start;
        pos_ = start + n + kFrameOverhead;
        compact();
        return true;
    }
}

QByteArray buildReport(uint8_t seq, const QByteArray &payload)
{
    // The length field is one byte, so a payload over 255 bytes is cut to its first 255.
    const int n = qMin(payload.size(), 255);
    QByteArray f;
    f.reserve(n + kFrameOverhead);
    f.append(char(kStart));
    f.append(char(kTypeReport));
    f.append(char(seq));
    f.append(char(n));
    f.append(payload.constData(), n);
    uint8_t sum = 0;
    // The sum covers the same bytes the parser sums: start, type, sequence, length and payload.
    for (char c : f)
        sum = uint8_t(sum + uint8_t(c));
    f.append(char(sum));
    f.append(char(kEnd));
    return f;
}

} // namespace kx::sim
