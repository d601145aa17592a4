// Firmware upgrade: file check, frames with acknowledgements attributed by
// their arrival time, bounded resends, the end sequence and the read-back.
#include "scenes/firmware_upgrade.h"

#include "forms/main_form.h"
#include "link/clock.h"
#include "link/link_controller.h"
#include "scenes/firmware_file.h"
#include "scenes/transfer_job.h"

#include <QDir>
#include <algorithm>

using namespace kx;

FirmwareUpgrade::FirmwareUpgrade(Console &console, MainForm &mainForm, LinkController &linkCtl, QObject *parent)
    : QObject(parent), con(console), form(mainForm), link(linkCtl)
{
    connect(&link, &LinkController::firmwareAnswered, this, &FirmwareUpgrade::onAnswer);
    connect(&link, &LinkController::upgradeResendDue, this, &FirmwareUpgrade::onResendDue);
    connect(&link, &LinkController::linkLost, this, [this] {
        aborted = true;
        if (phase_ == Phase::Sending)
            fail();
    });
}

bool FirmwareUpgrade::alive() const { return linkAlive(con, aborted); }

void FirmwareUpgrade::Option_Sub5_Fun()
{
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    if (!UpgradeFileOpen())
        return;
    // The file dialog's own event loop ran: look again.
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    aborted = quietAbort = false;
    job_.emplace(con, LongJob::Upgrade);
    phase_ = Phase::Sending;
    Upgrade_Frame = 0;
    sends = acceptedFrames = 0;
    emit progressChanged(1);
    emit progressShown(true);
    Upgrade_Process(0);
}

bool FirmwareUpgrade::UpgradeFileOpen()
{
    const QString path = con.ui->getOpenFileName(&form.window, QStringLiteral("加载机器升级固件"), QDir::currentPath(),
                                                 QStringLiteral("升级固件(*.Kestrix)"));
    const FirmwareFile file = readFirmwareFile(path);
    switch (file.verdict) {
    case FirmwareVerdict::Accepted:
        Upgrade_Size = file.size;
        Upgrade_Image = file.image;
        return true;
    case FirmwareVerdict::Unreadable:
        return false; // cancelled, or nothing to read: quietly
    case FirmwareVerdict::WrongSignature:
        // The same words and title in both languages.
        con.ui->information(QStringLiteral("提示"), firmwareRefusal(file.verdict, false));
        return false;
    case FirmwareVerdict::TooLarge:
    case FirmwareVerdict::ShortRead:
        con.notice(firmwareRefusal(file.verdict, false), firmwareRefusal(file.verdict, true));
        return false;
    }
    return false;
}

int FirmwareUpgrade::frameCount() const { return int((Upgrade_Size + kFrameBytes - 1) / kFrameBytes); }

void FirmwareUpgrade::Upgrade_Process(uint16_t Frame)
{
    if (!alive())
        return fail();
    if (Frame >= frameCount())
        return fail(); // never reached: the last frame ends the sending
    // A frame goes only after the one before it was accepted: the machine
    // would install the last frame over a hole.
    if (Frame != acceptedFrames)
        return fail();
    // Before the frame goes, so the read-back's 7 is never overwritten.
    emit progressChanged(std::min(int(Frame * 0.25), 100));
    const auto *data = reinterpret_cast<const uint8_t *>(Upgrade_Image.constData()) + kFrameBytes * Frame;
    if (uint32_t(kFrameBytes) * (Frame + 1u) < Upgrade_Size) {
        // Taken before the write, so an answer is never thought too early.
        lastWrittenNs = monotonicNs();
        if (sends == 0)
            firstWrittenNs = lastWrittenNs;
        con.cmd.CMD_FIRMWARE_FRAME(Frame, data);
        ++sends;
        con.xfer.Upgrade_Countdown = kResendTicks;
        return;
    }
    con.cmd.CMD_FIRMWARE_FRAME(proto::kLastFirmwareFrame, data);
    con.xfer.Upgrade_Countdown = 0;
    phase_ = Phase::Ending;
    emit progressShown(false);
    // The waits and the message run after the tick that took the last
    // acknowledgement has returned.
    QMetaObject::invokeMethod(this, &FirmwareUpgrade::finishAfterLastFrame, Qt::QueuedConnection);
}

void FirmwareUpgrade::onAnswer(bool accepted, qint64 arrivedNs)
{
    if (phase_ != Phase::Sending)
        return; // idle, or after the last frame: not an answer to anything sent
    if (accepted) {
        // Any copy of the current frame will do; sooner, it is a doubled or
        // late acceptance of the frame before.
        if (answersCopyWrittenAt(arrivedNs, firstWrittenNs))
            advance();
        return;
    }
    // A refusal of an earlier copy: the latest copy is still on its way, and
    // its own answer or time-out decides.
    if (answersCopyWrittenAt(arrivedNs, lastWrittenNs))
        resend();
}

void FirmwareUpgrade::onResendDue()
{
    if (phase_ != Phase::Sending)
        return;
    // 600 ms since the latest copy and no acceptance: it is taken as lost.
    resend();
}

void FirmwareUpgrade::resend()
{
    if (sends >= kMaxSends)
        return fail();
    Upgrade_Process(Upgrade_Frame);
}

void FirmwareUpgrade::advance()
{
    acceptedFrames = Upgrade_Frame + 1;
    ++Upgrade_Frame;
    sends = 0;
    Upgrade_Process(Upgrade_Frame);
}

void FirmwareUpgrade::fail()
{
    phase_ = Phase::Idle;
    con.xfer.Upgrade_Countdown = 0;
    job_.reset();
    emit progressShown(false);
    emit finished(false);
    if (!quietAbort)
        QMetaObject::invokeMethod(
            this, [this] { con.notice(QStringLiteral("固件升级失败！"), QStringLiteral("Firmware upgrade failed!")); },
            Qt::QueuedConnection);
}

void FirmwareUpgrade::finishAfterLastFrame()
{
    if (phase_ != Phase::Ending)
        return;
    con.wait_ms(1000);
    if (!alive())
        return fail();
    job_->settle();
    con.notice(QStringLiteral("升级文件传输完成，请耐心等待机器自动更新固件(5秒钟)!"),
               QStringLiteral("Upgrade success,please wait system update(5s)!"));
    emit finished(true);
    con.wait_ms(5000);
    phase_ = Phase::Idle;
    job_.reset();
    if (alive()) {
        emit progressChanged(7);
        emit progressShown(true);
        link.startReadBack();
    }
}

void FirmwareUpgrade::abort()
{
    aborted = true;
    quietAbort = true;
    if (phase_ == Phase::Sending)
        fail();
}
