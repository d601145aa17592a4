// Firmware upgrade: checks a .Kestrix file and sends it in 512-byte frames,
// each answered by the machine (report 0xB0), the last one numbered 0xFFFF;
// then the machine installs it and the console reads everything back.
//
// Answers carry no frame number, and a machine may answer a frame twice, or
// answer a copy late, after the 600 ms resend put another copy in flight. So
// answers are attributed by when they arrived (answersCopyWrittenAt): an
// acceptance counts for the current frame only when it came in after the
// frame's first copy could have reached the machine, a refusal only when it
// came in after the latest copy could have; anything sooner answers an
// earlier copy and is ignored. The next frame goes out only after an
// acceptance of the current one, the last (0xFFFF) only after every earlier
// frame was accepted; a refusal sends the frame again at once. At most
// kMaxSends per frame (refusals and time-outs together), then the upgrade
// fails.
#pragma once

#include "link/protocol.h"
#include "scenes/firmware_file.h"
#include "scenes/transfer_job.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <optional>

namespace kx {

struct Console;
struct MainForm;
class LinkController;

class FirmwareUpgrade : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFrameBytes = kFirmwareFrameBytes;
    static constexpr int kResendTicks = 30;          // 600 ms at the 20 ms tick
    static constexpr int kMaxSends = 10;             // per frame, refusals and time-outs together

    enum class Phase { Idle, Sending, Ending };

    // Whether an answer whose last byte arrived at `arrivedNs` can answer a
    // copy written to the port at `writtenNs` (both monotonicNs()). The
    // machine answers a frame only once all of it is in, and its 522 bytes
    // take 45.3 ms on the line at 115200 baud after the write: an answer that
    // came in sooner answers something written before.
    static bool answersCopyWrittenAt(qint64 arrivedNs, qint64 writtenNs)
    {
        return arrivedNs - writtenNs >= proto::kFirmwareFrameWireNs;
    }

    FirmwareUpgrade(Console &con, MainForm &form, LinkController &link, QObject *parent = nullptr);

    // Entry point of the Option menu's firmware item: link and busy checks,
    // file choice and check, then frame 0.
    void Option_Sub5_Fun();
    // File choice, check and load; false when cancelled or refused.
    bool UpgradeFileOpen();
    // Sends frame `Frame` (the last one as 0xFFFF).
    void Upgrade_Process(uint16_t Frame);

    Phase phase() const { return phase_; }
    uint16_t Upgrade_Frame = 0;
    uint32_t Upgrade_Size = 0;
    // The file, padded with 0xFF to whole frames.
    const QByteArray &image() const { return Upgrade_Image; }

    // Stops the upgrade quietly (the window is closing).
    void abort();

signals:
    // The upgrade's progress for the window's progress bar.
    void progressChanged(int value);
    void progressShown(bool shown);
    // The upgrade ended: true after the success message, false on failure.
    void finished(bool ok);

private:
    void onAnswer(bool accepted, qint64 arrivedNs);
    void onResendDue();
    void resend();
    void advance();
    void fail();
    void finishAfterLastFrame();
    bool alive() const;
    int frameCount() const;

    Console &con;
    MainForm &form;
    LinkController &link;
    QByteArray Upgrade_Image;
    Phase phase_ = Phase::Idle;
    int sends = 0;             // copies of the current frame sent so far
    int acceptedFrames = 0;    // frames 0 .. acceptedFrames - 1 were accepted
    qint64 firstWrittenNs = 0; // when the current frame's first copy was written
    qint64 lastWrittenNs = 0;  // and its latest
    bool aborted = false;
    bool quietAbort = false;
    // Owns the link from the first frame until the machine has settled.
    std::optional<JobScope> job_;
};

} // namespace kx
