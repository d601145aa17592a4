// The machine's side of the framing: it reads console frames (0xFA 0xA2/0xA3)
// and writes reports (0xFA 0x2A). Written apart from the console's codec on
// purpose, so that the two ends check each other.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace kx::sim {

// Reassembles console frames from a byte stream. Unlike the console's parser it
// waits for a frame's missing bytes, as a UART receiver does; a frame with a
// wrong checksum or end byte is dropped and the search for the next start byte
// resumes one byte after the dropped frame's start, so a good frame hidden
// behind a bad header is still found.
class FrameParser
{
public:
    void append(const QByteArray &bytes);

    // Takes the next good frame's payload out of the stream. Returns false when
    // no complete good frame is buffered yet.
    bool next(QByteArray *payload);

    // Frames whose header was found but whose checksum, end byte or long-frame
    // command was wrong.
    int badFrames() const { return badFrames_; }
    // Forgets the bytes buffered: a frame cut by the line going down is not
    // completed by the bytes of the next connection.
    void discard();
    // Bytes buffered but not yet part of a returned frame.
    int pending() const { return buf_.size() - pos_; }
    // Bytes appended since construction.
    qint64 appended() const { return dropped_ + buf_.size(); }
    // Place in the stream (counted from the first byte ever appended) of the
    // first byte of the frame next() returned last.
    qint64 lastFrameStart() const { return lastStart_; }

    // A long frame's length byte is 0xFF and carries no length: the payload
    // length follows from its command. Only the firmware frame (05 B0, 516
    // bytes) is long; any other long frame gives 0 and is dropped.
    static int longPayloadLength(uint8_t kind, uint8_t code);

private:
    void compact();
    QByteArray buf_;
    int pos_ = 0;
    int badFrames_ = 0;
    qint64 dropped_ = 0; // bytes removed from the front of buf_
    qint64 lastStart_ = -1;
};

// One report frame: FA 2A seq N payload sum F5. The payload starts with the
// report mark 0x01 and the report code; at most 255 bytes.
QByteArray buildReport(uint8_t seq, const QByteArray &payload);

} // namespace kx::sim
