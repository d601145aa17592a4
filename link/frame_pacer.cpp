/*
 * Gates the writer's frames during a drag. holds() either charges a frame to an estimate of when
 * the line is free and lets it through, or keeps it by target and arms a single-shot timer.
 * onTimer and finish send the kept frames in order through writeHeld, charging each to the
 * estimate as it goes.
 */
#include "link/frame_pacer.h"

#include <QIODevice>
#include <algorithm>

namespace kx {

FramePacer::FramePacer(FrameWriter &writer, QObject *parent) : QObject(parent), writer_(writer)
{
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FramePacer::onTimer);
    writer_.setGate(this);
}

FramePacer::~FramePacer()
{
    // The gate is cleared only if it is still this pacer, so a gate installed later is left alone.
    if (writer_.gate() == this)
        writer_.setGate(nullptr);
}

uint32_t FramePacer::targetOf(const uint8_t *payload, int length)
{
    // Write commands carry code, channel and (EQ band) band first.
    uint32_t t = 0;
    // Bytes 0 to 2 fill the low 24 bits, and byte 3 only for an EQ band. So two high-pass frames
    // for one channel share a target whatever follows.
    for (int k = 0; k < 4 && k < length; ++k)
        if (k < 3 || payload[1] == proto::EqBand)
            t |= uint32_t(payload[k]) << (8 * k);
    return t;
}

bool FramePacer::paced(const uint8_t *payload, int length)
{
    if (length < 3 || payload[0] != proto::kWrite)
        return false;
    return payload[1] == proto::EqBand || payload[1] == proto::Hpf || payload[1] == proto::Lpf;
}

bool FramePacer::lineBusy() const
{
    const QIODevice *d = writer_.device();
    return (d && d->bytesToWrite() > 0) || clock_.nsecsElapsed() < lineFreeNs_;
}

void FramePacer::account(int payloadLength)
{
    const qint64 now = clock_.nsecsElapsed();
    // An idle line starts counting from now, not from a past free time; each payload byte plus
    // kFrameOverhead costs kByteTimeNs.
    lineFreeNs_ = std::max(now, lineFreeNs_) + qint64(payloadLength + proto::kFrameOverhead) * kByteTimeNs;
}

bool FramePacer::holds(const uint8_t *payload, int length)
{
    // Once a frame is held, every paced frame is held too, so none overtakes the held ones.
    if (!active_ || !paced(payload, length) || (held_.empty() && !lineBusy())) {
        account(length);
        return false;
    }
    const uint32_t target = targetOf(payload, length);
    const QByteArray bytes(reinterpret_cast<const char *>(payload), length);
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held &h) { return h.target == target; });
    if (LinkLog *log = writer_.log()) {
        if (it != held_.end())
            log->add(LinkLog::Kind::Replaced, reinterpret_cast<const uint8_t *>(it->payload.constData()),
                     int(it->payload.size()));
        log->add(LinkLog::Kind::Held, payload, length);
    }
    if (it != held_.end())
        it->payload = bytes;
    else
        held_.push_back(Held{target, bytes});
    schedule();
    return true;
}

void FramePacer::schedule()
{
    if (timer_.isActive())
        return;
    const qint64 waitNs = lineFreeNs_ - clock_.nsecsElapsed();
    // Rounds up to whole milliseconds, at least 1. For example, 1.3 ms waits 2 ms, and a past free
    // time waits 1 ms.
    timer_.start(int(std::max<qint64>(1, (waitNs + 999999) / 1000000)));
}

void FramePacer::onTimer()
{
    if (held_.empty())
        return;
    // The port may still hold bytes after the estimate has passed.
    if (lineBusy()) {
        schedule();
        return;
    }
    writeHeld();
}

void FramePacer::writeHeld()
{
    std::vector<Held> out;
    // held_ is already empty when the writes begin.
    out.swap(held_);
    for (const Held &h : out) {
        account(h.payload.size());
        writer_.writeFrame(reinterpret_cast<const uint8_t *>(h.payload.constData()), h.payload.size());
    }
}

void FramePacer::begin() { active_ = true; }

void FramePacer::finish()
{
    // Sends regardless of whether the line is busy.
    timer_.stop();
    writeHeld();
    active_ = false;
}

} // namespace kx
