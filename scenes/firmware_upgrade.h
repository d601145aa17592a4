// Firmware upgrade: checks a .Kestrix file and sends it in 512-byte frames,
// each answered by the machine (report 0xB0), the last one numbered 0xFFFF;
// then the machine installs it and the console reads everything back.
//
// Acknowledgements carry no frame number, and the 600 ms resend can put a
// second copy of a frame in flight, so the copies in flight are counted: the
// next frame goes out once every copy of the current one was answered or
// timed out and one was accepted; a refusal resends only when no copy was
// accepted. At most kMaxSends per frame, then the upgrade fails.
#pragma once

#include "scenes/firmware_file.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>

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
    // The upgrade ended: true after the success message, false on failure.
    void finished(bool ok);

private:
    void onAnswer(bool accepted);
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
    int inFlight = 0;    // copies of the current frame sent and not yet answered
    int sends = 0;       // copies of the current frame sent so far
    bool accepted = false; // a copy of the current frame was accepted
    bool aborted = false;
    bool quietAbort = false;
};

} // namespace kx
