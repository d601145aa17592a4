// The console's side of the device link: the 20 ms poll tick with its request
// chains, the report handlers, connect/disconnect with the identity check,
// serial errors, the unlock code and the resets.
#include "link/link_controller.h"
#include "link/open_failure.h"

#include <QTimerEvent>
#include <algorithm>
#include <cstring>

using namespace kx;
using namespace kx::proto;

namespace {

bool isResetCode(const uint8_t *six)
{
    for (int k = 0; k < kPasswordLen; ++k)
        if (six[k] != uint8_t(kResetCodeDigit))
            return false;
    return true;
}

// Payload bytes each report needs: mark, code and its data. A shorter report
// is ignored rather than read past its end.
int minimumReportLength(uint8_t code)
{
    switch (code) {
    case SourceSelect: return 4;
    case MasterVolume: return 4;
    case SceneNames: return 3 + 16;
    case StoredBlock: return 4 + kBlockSize;
    case Identity: return 2;
    case LiveBlock:
    case SyncBlock: return 3 + kBlockSize;
    case FirmwareFrame: return 3;
    default: return 2;
    }
}

} // namespace

LinkController::LinkController(ConsoleCore &core, QObject *parent) : QObject(parent), con(core)
{
    serial = new QSerialPort(this);
    con.writer.setDevice(serial);
    portLister = [] { return systemPorts(QString()); };
    connect(serial, &QSerialPort::errorOccurred, this, &LinkController::handleSerialError);
}

LinkController::~LinkController()
{
    if (serial->isOpen())
        serial->close();
    con.writer.setDevice(nullptr);
}

// ---------------------------------------------------------------- poll tick

void LinkController::timerEvent(QTimerEvent *event)
{
    if (connectCheckTimerId != 0 && event->timerId() == connectCheckTimerId) {
        // Killed before the notice, whose own event loop would otherwise let
        // this timer fire again and stack a second notice.
        killTimer(connectCheckTimerId);
        connectCheckTimerId = 0;
        if (con.rx.Rx_Write_Index == 0)
            emit notice(QStringLiteral("设备联机异常"), QStringLiteral("Connect error！"));
    } else {
        QObject::timerEvent(event);
    }
}

void LinkController::pollTick()
{
    Transfers &x = con.xfer;
    if (x.LiveRead_Start_Countdown != 0) {
        // The read after a scene save waits until no other transfer runs.
        if (x.LiveRead_Start_Countdown > 1 || !x.busy())
            --x.LiveRead_Start_Countdown;
        if (x.LiveRead_Start_Countdown == 0 && con.session.Link_State == 2 && con.writer.isOpen())
            startLiveRead(LiveReadFor::SceneFile);
    }
    // Only the first running chain is served in a tick.
    if (x.Sync_Countdown != 0) {
        if (--x.Sync_Countdown == 0) {
            if (x.Sync_Repeats >= Transfers::kReadBackRepeatLimit) {
                machineSilent();
            } else {
                ++x.Sync_Repeats;
                x.Sync_Request = 0;
                con.log.markRepeat();
                con.cmd.CMD_SYNC_BLOCK_READ(x.Sync_Block);
            }
        }
    } else if (x.LiveRead_Countdown != 0) {
        if (--x.LiveRead_Countdown == 0) {
            if (x.LiveRead_Repeats >= Transfers::kReadRepeatLimit) {
                giveUpRead();
            } else {
                ++x.LiveRead_Repeats;
                con.log.markRepeat();
                con.cmd.CMD_LIVE_BLOCK_READ(x.LiveRead_Block);
            }
        }
    } else if (x.SceneRead_Countdown != 0) {
        if (--x.SceneRead_Countdown == 0) {
            if (x.SceneRead_Repeats >= Transfers::kReadRepeatLimit) {
                giveUpRead();
            } else {
                ++x.SceneRead_Repeats;
                con.log.markRepeat();
                con.cmd.CMD_STORED_BLOCK_READ(x.SceneRead_Scene, x.SceneRead_Block);
            }
        }
    } else if (x.Upgrade_Countdown != 0) {
        if (--x.Upgrade_Countdown == 0) {
            con.log.markRepeat();
            emit upgradeResendDue();
        }
    }

    if (x.Sync_After_Transfer && !x.busy()) {
        x.Sync_After_Transfer = 0;
        if (con.session.Link_State == 2 && con.writer.isOpen())
            x.Sync_Request = 1;
    }
    if (x.Sync_Request) {
        x.Sync_Request = 0;
        con.session.Link_State = 1;
        startReadBack();
    }

    // What a report writes is the machine's, never part of a user's edit.
    if (con.rx.parseOne())
        con.edits.machineWrite([this] { handleReport(); });
}

void LinkController::giveUpRead()
{
    Transfers &x = con.xfer;
    x.LiveRead_Countdown = 0;
    x.SceneRead_Countdown = 0;
    x.LiveRead_Repeats = 0;
    x.SceneRead_Repeats = 0;
    emit progressShown(false);
    emit readFailed();
    x.LiveRead_For = LiveReadFor::SceneFile;
}

void LinkController::machineSilent()
{
    // The machine answered nothing for 5 s: no wait without end. The link is
    // closed as a disconnect closes it; the console keeps its values.
    con.session.Link_State = 0;
    stopTransfers();
    emit connectLookChanged(AfterError);
    emit notice(QStringLiteral("机器没有应答，读取已停止，控制台保留了原有的值。\n"
                               "请检查机器是否通电、USB 线是否插好、所选端口是否正确，然后再次点击连接。"),
                QStringLiteral("The machine does not answer. The read was stopped and the console kept its "
                               "values.\nCheck that the machine is powered, that the USB cable is firmly "
                               "plugged in and that the right port is used, then press Connect again."));
}

void LinkController::startReadBack()
{
    con.xfer.Sync_Repeats = 0;
    emit progressChanged(7);
    emit progressShown(true);
    con.cmd.CMD_SYNC_BLOCK_READ(0);
}

void LinkController::readData()
{
    // Stamped here, not when a later tick parses them: a tick parses one
    // report, so a report can wait in the ring for several ticks. Read
    // first, so no byte is stamped earlier than it came.
    const QByteArray bytes = serial->readAll();
    con.rx.append(bytes.constData(), bytes.size(), monotonicNs());
}

// ---------------------------------------------------------------- reports

void LinkController::handleReport()
{
    const uint8_t *p = con.rx.Rx_Payload;
    const int length = con.rx.Rx_Payload_Length;
    const uint8_t code = p[1];
    const uint8_t *data = p + 2;
    if (length < minimumReportLength(code))
        return;
    Store &s = con.store;
    Transfers &x = con.xfer;

    switch (code) {
    case SourceSelect:
        s.Param_Image.Source() = data[0] > 4 ? 0 : data[0];
        s.Param_Image.Input_Status() = data[1];
        if (x.Sync_Countdown != 0) { // newer than the read-back's block
            x.Sync_Image.Source() = s.Param_Image.Source();
            x.Sync_Image.Input_Status() = data[1];
        }
        emit sourceReported();
        break;
    case MasterVolume: {
        // Above 0 dB the slider would stop at 600 and the store keep a value
        // no control shows: store what the slider can show.
        const uint16_t v = std::min<uint16_t>(uint16_t(data[0] | (data[1] << 8)), 600);
        s.Param_Image.Master_Volume() = v;
        if (x.Sync_Countdown != 0)
            x.Sync_Image.Master_Volume() = v;
        emit masterVolumeReported();
        break;
    }
    case SceneNames: {
        const int slot = data[0];
        if (slot < 1 || slot > kSceneSlots)
            break;
        if (data[1] >= 0x41 && data[1] <= 0x7A) {
            std::memcpy(s.Scene_Names[slot - 1], data + 1, 16);
            s.Scene_Name_Valid[slot - 1] = 1;
        } else {
            s.setDefaultSceneName(slot - 1);
            s.Scene_Name_Valid[slot - 1] = 0;
        }
        emit sceneNameReported(slot);
        break;
    }
    case StoredBlock: {
        const int scene = data[0], block = data[1];
        if (block > 31 || scene > 8)
            break;
        // Only the block asked for: a stray, repeated or misaddressed report
        // would otherwise skip blocks or restart the chain.
        if (x.SceneRead_Countdown == 0 || scene != x.SceneRead_Scene || block != x.SceneRead_Block)
            break;
        s.Scene_Images[size_t(scene)].setBlock(block, data + 2);
        x.SceneRead_Repeats = 0;
        emit progressChanged(int(11 * scene + 0.375 * block));
        if (scene == 8 && block == 31) {
            x.SceneRead_Countdown = 0;
            x.SceneRead_Scene = 0;
            x.SceneRead_Block = 0;
            emit progressShown(false);
            emit sceneReadComplete();
        } else if (block == 31) {
            con.cmd.CMD_STORED_BLOCK_READ(scene + 1, 0);
        } else {
            con.cmd.CMD_STORED_BLOCK_READ(scene, block + 1);
        }
        break;
    }
    case Identity:
        handleIdentity(data, length - 2);
        break;
    case LiveBlock: {
        const int block = data[0];
        if (block > 31 || x.LiveRead_Countdown == 0 || block != x.LiveRead_Block)
            break;
        x.LiveRead_Image.setBlock(block, data + 1);
        x.LiveRead_Repeats = 0;
        emit progressChanged(3 * block + 7);
        if (block == 31) {
            x.LiveRead_Countdown = 0;
            x.LiveRead_Block = 0;
            emit progressShown(false);
            emit liveReadComplete();
            x.LiveRead_For = LiveReadFor::SceneFile;
        } else {
            con.cmd.CMD_LIVE_BLOCK_READ(block + 1);
        }
        break;
    }
    case SyncBlock: {
        const int block = data[0];
        if (block > 31 || x.Sync_Countdown == 0 || block != x.Sync_Block)
            break;
        x.Sync_Image.setBlock(block, data + 1);
        x.Sync_Repeats = 0;
        emit progressChanged(3 * block + 7);
        if (block < 31)
            con.cmd.CMD_SYNC_BLOCK_READ(block + 1);
        else
            endOfReadBack();
        break;
    }
    case FirmwareFrame:
        emit firmwareAnswered(data[0] == 1, con.rx.Rx_Payload_Arrived_Ns);
        break;
    default:
        break;
    }
    emit reportHandled(QByteArray(reinterpret_cast<const char *>(p), length));
}

void LinkController::startLiveRead(LiveReadFor purpose)
{
    emit progressChanged(0);
    emit progressShown(true);
    con.xfer.LiveRead_For = purpose;
    con.xfer.LiveRead_Repeats = 0;
    con.cmd.CMD_LIVE_BLOCK_READ(0);
}

void LinkController::endOfReadBack()
{
    con.store.Param_Image = con.xfer.Sync_Image; // all 32 blocks arrived
    con.xfer.Sync_Countdown = 0;
    con.xfer.Sync_Block = 0;
    con.session.Link_State = 2;
    con.cmd.CMD_SCENE_NAMES_READ();
    emit progressShown(false);
    emit readBackComplete();
    if (con.session.Identity_Stage == 1) {
        con.session.Identity_Stage = 2;
        if (con.session.Password_Lock == 1)
            emit passwordWanted();
    }
    emit connectLookChanged(Synchronised);
}

void LinkController::handleIdentity(const uint8_t *data, int length)
{
    LinkSession &ls = con.session;
    QString name;
    for (int k = 0; k < kIdentityNameLen && k < length; ++k) {
        if (data[k] == 0x00 || data[k] == 0xFF)
            break;
        name += QChar::fromLatin1(char(data[k]));
    }

    const bool tagged = length >= kIdentityPasswordOffset + kPasswordLen &&
                        std::memcmp(data + kIdentityTagOffset, kPasswordTag, 8) == 0;
    if (tagged) {
        std::memcpy(ls.Machine_Password, data + kIdentityPasswordOffset, kPasswordLen);
        const bool neverSet = std::memcmp(ls.Machine_Password, kPasswordNeverSet, kPasswordLen) == 0;
        ls.Password_Lock = (isResetCode(ls.Machine_Password) || neverSet) ? 0 : 1;
    } else {
        ls.Password_Lock = 0;
    }

    if (name == ls.Expected_Device_Name) {
        ls.Identity_Stage = 1;
        emit machineNamed(name);
        ls.Link_State = 1;
        startReadBack();
    } else {
        ls.Link_State = 0;
        emit notice(QStringLiteral("设备名称不匹配！"), QStringLiteral("Machine not match"));
    }
}

// ---------------------------------------------------------------- connection

void LinkController::toggleConnection()
{
    LinkSession &ls = con.session;
    if (ls.Link_State != 0) {
        ls.Link_State = 0;
        stopTransfers();
        emit connectLookChanged(DisconnectedByUser);
        return;
    }
    if (serial->isOpen())
        serial->close();
    ls.Port_Name.clear();
    ls.Port_Name = chooseAdapter(portLister());
    if (ls.Port_Name.isEmpty()) {
        emit notice(QStringLiteral("没有检测到有效机器设备"), QStringLiteral("No machine"));
        return;
    }

    con.rx.reset();
    serial->setPortName(ls.Port_Name);
    serial->setBaudRate(QSerialPort::Baud115200);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    connect(serial, &QSerialPort::readyRead, this, &LinkController::readData, Qt::UniqueConnection);
    if (!serial->open(QIODevice::ReadWrite)) {
        // Without an open port the attempt cannot succeed (on Linux a missing
        // permission on the device is the usual cause): say why, and what to do.
        emit notice(openFailureText(serial->error(), ls.Port_Name, serial->errorString(), false),
                    openFailureText(serial->error(), ls.Port_Name, serial->errorString(), true));
        return;
    }

    con.wait_ms(100);

    ls.Link_State = 1;
    con.cmd.CMD_IDENTITY_READ();
    if (connectCheckTimerId != 0)
        killTimer(connectCheckTimerId);
    connectCheckTimerId = startTimer(100, Qt::CoarseTimer);
}

void LinkController::handleSerialError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    emit connectLookChanged(AfterError);
    const bool reported = stopTransfers();
    if (con.session.Link_State == 2) {
        con.session.Link_State = 0;
        // A running load, save or upgrade says itself that it failed: one
        // notice, not two.
        if (!reported)
            emit notice(QStringLiteral("设备断开！"), QStringLiteral("Disconnect！"));
    }
}

bool LinkController::stopTransfers()
{
    Transfers &x = con.xfer;
    const bool reading = x.LiveRead_Countdown != 0 || x.SceneRead_Countdown != 0;
    const LongJob job = x.Long_Job;
    const bool wasBusy = x.busy();
    x.stopChains();
    if (wasBusy)
        emit progressShown(false);
    if (reading)
        emit readFailed();
    emit linkLost();
    return reading || job == LongJob::SceneLoad || job == LongJob::AllLoad || job == LongJob::Upgrade;
}

LinkController::PasswordCheck LinkController::checkPassword(const QByteArray &typed)
{
    if (typed.size() != kPasswordLen)
        return PasswordCheck::Wrong;
    std::memcpy(con.session.Typed_Password, typed.constData(), kPasswordLen);
    if (isResetCode(con.session.Typed_Password))
        return PasswordCheck::ResetCode;
    if (std::memcmp(con.session.Typed_Password, con.session.Machine_Password, kPasswordLen) != 0)
        return PasswordCheck::Wrong;
    return PasswordCheck::Accepted;
}

void LinkController::factoryReset()
{
    con.cmd.CMD_FACTORY_RESET();
    resetSequence(500);
}

void LinkController::systemReset()
{
    con.cmd.CMD_SYSTEM_RESET();
    resetSequence(1300);
}

void LinkController::resetSequence(int stepMs)
{
    // The reset owns the link for its timed progress; its read-back then
    // keeps the console busy until it ends.
    struct Owner {
        Transfers &x;
        ~Owner() { x.Long_Job = LongJob::None; }
    } owner{con.xfer};
    con.xfer.Long_Job = LongJob::Reset;
    emit progressChanged(1);
    emit progressShown(true);
    for (int k = 1; k <= 7; ++k) {
        emit progressChanged(k);
        con.wait_ms(stepMs);
    }
    // The link may have gone (or the user disconnected) during the wait: a
    // read-back would bring it back.
    if (con.session.Link_State == 2 && con.writer.isOpen())
        startReadBack();
    else
        emit progressShown(false);
}
