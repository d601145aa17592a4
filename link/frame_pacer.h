// Keeps a drag from queueing frames faster than the serial line carries them.
//
// A marker drag produces a frame per mouse move for the band or filter it
// edits (and as many again for linked channels), far more than the line at
// 115200 baud carries: an EQ band frame is 15 bytes, 1.3 ms on the wire.
// Queued frames would reach the machine long after the mouse stopped. While
// pacing, a frame that finds the line busy (bytes still in the port's
// buffer, or the frames written earlier not yet through at the line rate) is
// held instead; a later frame for the same target (command, channel and, for
// EQ bands, band) replaces the held one in its place, so held frames keep
// their order. The held frames leave together once the line is free, and
// finish() writes them at once: the released marker's value always goes.
// Only the frames a drag produces are paced (EQ band, high-pass, low-pass);
// every other frame goes at once.
#pragma once

#include "link/frame_codec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

namespace kx {

class FramePacer : public QObject, public FrameGate
{
    Q_OBJECT

public:
    // Installs itself as the writer's gate; the writer must outlive it.
    explicit FramePacer(FrameWriter &writer, QObject *parent = nullptr);
    ~FramePacer() override;

    // 10 bits a byte at 115200 baud.
    static constexpr qint64 kByteTimeNs = 86806;

    // Start holding frames that find the line busy (a drag begins).
    void begin();
    // Write every held frame now and stop holding (the drag ends).
    void finish();
    bool active() const { return active_; }
    int heldCount() const { return int(held_.size()); }

    bool holds(const uint8_t *payload, int length) override;

private:
    struct Held {
        uint32_t target;
        QByteArray payload;
    };
    static uint32_t targetOf(const uint8_t *payload, int length);
    static bool paced(const uint8_t *payload, int length);
    bool lineBusy() const;
    void account(int payloadLength);
    void writeHeld();
    void onTimer();
    void schedule();

    FrameWriter &writer_;
    bool active_ = false;
    std::vector<Held> held_;
    QElapsedTimer clock_;
    qint64 lineFreeNs_ = 0; // when the frames written so far are through, at the line rate
    QTimer timer_;
};

} // namespace kx
