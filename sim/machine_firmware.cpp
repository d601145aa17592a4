// The simulated machine's firmware receive: frames in order, answers no
// sooner than a frame's wire time, the scripted refusals and slow or doubled
// answers, and the install at the last frame.
#include "link/protocol.h"
#include "sim/machine_bytes.h"
#include "sim/simulated_machine.h"

namespace kx {

namespace {
constexpr int kFirmwareMax = 1024 * 1024; // the console's firmware buffer
}

using namespace proto;
using namespace sim::bytes;

void SimulatedMachine::handleFirmware(const QByteArray &p)
{
    const int frame = (b(p, 2) << 8) | b(p, 3); // big-endian
    const QByteArray data = p.mid(4, kFirmwareChunk);

    if (fwRefusals_ != 0) {
        if (fwRefusals_ > 0)
            --fwRefusals_;
        if (frame != kLastFirmwareFrame)
            answerFirmware(frame, false);
        return;
    }

    if (frame == kLastFirmwareFrame) {
        // Not acknowledged: the machine is busy installing. An acknowledgement
        // here would make the console send a "next" frame after the last one.
        fwBuffer_.truncate(fwNextFrame_ * kFirmwareChunk);
        fwBuffer_.append(data);
        if (fwBuffer_.startsWith("MVO")) {
            installedFirmware_ = fwBuffer_;
            firmwareVersion_ = uint8_t(firmwareVersion_ + 1 == 0 ? 1 : firmwareVersion_ + 1);
            live_.Firmware_Version() = firmwareVersion_;
            emit firmwareInstalled(installedFirmware_);
        }
        fwBuffer_.clear();
        fwNextFrame_ = 0;
        return;
    }

    // Frame 0 starts a transfer; the expected frame continues it; the one
    // before it is a repeat whose acknowledgement was lost. A gap is refused.
    const bool accept = (frame == 0 || frame == fwNextFrame_ || frame == fwNextFrame_ - 1) &&
                        (frame + 2) * kFirmwareChunk <= kFirmwareMax;
    const int refuse = fwRefuseFrame_.value(frame);
    if (!accept || refuse > 0) {
        if (refuse > 0)
            fwRefuseFrame_[frame] = refuse - 1;
        answerFirmware(frame, false);
        return;
    }
    if (frame == 0)
        fwBuffer_.clear();
    fwBuffer_.truncate(frame * kFirmwareChunk);
    fwBuffer_.append(data);
    fwNextFrame_ = frame + 1;
    const int delay = fwSlowFrame_.take(frame);
    answerFirmware(frame, true, frame == fwTwiceFrame_ ? 2 : 1, delay > 0 ? delay : -1);
}

void SimulatedMachine::answerFirmware(int frame, bool accepted, int copies, int delayMs)
{
    Outgoing how;
    how.copies = copies;
    how.delayMs = delayMs;
    how.notBeforeNs = frameArrivedNs_ + kFirmwareFrameWireNs;
    how.firmwareFrame = frame;
    how.accepted = accepted;
    report(QByteArray::fromHex(accepted ? "01b001" : "01b000"), how);
}

} // namespace kx
