// The main window's side of the device link: the 20 ms poll tick with its
// request chains, the report handlers, the full refresh after a read-back,
// connect/disconnect with the identity check, serial errors, the unlock field
// and the system reset.
#include "app/tarnell.h"

#include "forms/form_styles.h"
#include "model/encodings.h"

#include <QTimerEvent>
#include <algorithm>
#include <cstring>

using namespace kx;
using namespace kx::proto;

namespace {

// Connect button looks.
enum ConnectLook { DisconnectedByUser = 0, AfterError = 1, Synchronised = 2 };

// Binds a source button's member in the generated form to its picture family. The array order is
// the Source value, so index 0..4 is the button for that source.
struct SourceButton {
    QPushButton *Ui::Tarnell::*button;
    const char *base; // picture family: <base>Nor / <base>Enter / <base>On
};
const SourceButton kSourceButtons[kSources] = {
    {&Ui::Tarnell::BT_INPUT_HI, "Hl"},   {&Ui::Tarnell::BT_INPUT_LOW, "AUX"}, {&Ui::Tarnell::BT_INPUT_BT, "Bt"},
    {&Ui::Tarnell::BT_INPUT_OPT, "Opti"}, {&Ui::Tarnell::BT_INPUT_COAX, "Coax"},
};

// True only when all six bytes are the digit '8'. It is applied both to the typed password and to
// the password the machine reports.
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
    // For example, a scene-name report needs 3 + 16 = 19 bytes: mark, code, slot and sixteen name
    // bytes.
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

// ---------------------------------------------------------------- poll tick

void Tarnell::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == pollTimerId) {
        pollTick();
    } else if (connectCheckTimerId != 0 && event->timerId() == connectCheckTimerId) {
        // Killed before the notice, whose own event loop would otherwise let
        // this timer fire again and stack a second notice.
        killTimer(connectCheckTimerId);
        connectCheckTimerId = 0;
        // The receiver was reset at connect, so an unchanged write index means no byte arrived
        // within the 100 ms after the identity request.
        if (con.rx.Rx_Write_Index == 0)
            con.notice(QStringLiteral("设备联机异常"), QStringLiteral("Connect error！"));
    }
}

void Tarnell::pollTick()
{
    Transfers &x = con.xfer;
    if (x.English_Reapply) {
        x.English_Reapply = 0;
        applyLanguage(true);
    }
    // The delayed live read starts once its start countdown reaches zero, and the progress bar
    // restarts from 0 for it.
    if (x.LiveRead_Start_Countdown != 0 && --x.LiveRead_Start_Countdown == 0) {
        ui->TickBar->setValue(0);
        ui->TickBar->setVisible(true);
        con.cmd.CMD_LIVE_BLOCK_READ(0);
    }
    if (x.Freq_Step_Boost != 0)
        --x.Freq_Step_Boost;

    // Only the first running chain is served in a tick.
    if (x.Sync_Countdown != 0) {
        // When a chain's countdown runs out in this tick, the request for its current block is
        // sent again. A zero countdown means the chain is idle.
        if (--x.Sync_Countdown == 0) {
            x.Sync_Request = 0;
            con.cmd.CMD_SYNC_BLOCK_READ(x.Sync_Block);
        }
    } else if (x.LiveRead_Countdown != 0) {
        if (--x.LiveRead_Countdown == 0)
            con.cmd.CMD_LIVE_BLOCK_READ(x.LiveRead_Block);
    } else if (x.SceneRead_Countdown != 0) {
        if (--x.SceneRead_Countdown == 0)
            con.cmd.CMD_STORED_BLOCK_READ(x.SceneRead_Scene, x.SceneRead_Block);
    } else if (x.Upgrade_Countdown != 0) {
        // The upgrade countdown only runs down here; nothing is sent for it in this function.
        --x.Upgrade_Countdown;
    }

    // A requested read-back starts here and puts the link back into state 1 until endOfReadBack
    // sets state 2.
    if (x.Sync_Request) {
        x.Sync_Request = 0;
        con.session.Link_State = 1;
        startReadBack();
    }

    // parseOne is called once per tick; handleReport then reads the payload it leaves in
    // Rx_Payload.
    if (con.rx.parseOne())
        handleReport();
}

void Tarnell::startReadBack()
{
    // The bar starts at 7, where block 0 puts it (3 × 0 + 7), and block 31 takes it to 100.
    ui->TickBar->setValue(7);
    ui->TickBar->setVisible(true);
    con.cmd.CMD_SYNC_BLOCK_READ(0);
}

void Tarnell::readData()
{
    // Bytes are only buffered in this slot; parsing happens on the poll tick.
    const QByteArray bytes = serial->readAll();
    con.rx.append(bytes);
}

// ---------------------------------------------------------------- reports

void Tarnell::handleReport()
{
    // p[0] is the report mark and p[1] the code, so the data starts after both.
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
        // A source above 4 is outside the five buttons and falls back to 0.
        s.Param_Image.Source() = data[0] > 4 ? 0 : data[0];
        s.Param_Image.Input_Status() = data[1];
        // Only the first two source buttons get their normal look back here. Update_All_State
        // restyles all five, but only in English.
        giveSourceButtonsNormalLook(false);
        Display_Source();
        x.Source_Refresh_Pending = 1;
        break;
    case MasterVolume: {
        // Above 0 dB the slider would stop at 600 and the store keep a value
        // no control shows: store what the slider can show.
        const uint16_t v = std::min<uint16_t>(uint16_t(data[0] | (data[1] << 8)), 600);
        s.Param_Image.Master_Volume() = v;
        ui->Slider_Total_Bar->setValue(v);
        break;
    }
    case SceneNames: {
        const int slot = data[0];
        // Slots count from 1 and slot n is stored at index n - 1. Slot 0 and slots above
        // kSceneSlots are ignored.
        if (slot < 1 || slot > kSceneSlots)
            break;
        // A name is taken only when its first byte is in 0x41..0x7A ('A'..'z'). Otherwise the slot
        // gets its default name and is marked not valid.
        if (data[1] >= 0x41 && data[1] <= 0x7A) {
            std::memcpy(s.Scene_Names[slot - 1], data + 1, 16);
            s.Scene_Name_Valid[slot - 1] = 1;
        } else {
            s.setDefaultSceneName(slot - 1);
            s.Scene_Name_Valid[slot - 1] = 0;
        }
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
        // The bar spans nine scenes of 32 blocks. Scene 8, block 31 gives int(88 + 11.625) = 99.
        ui->TickBar->setValue(int(11 * scene + 0.375 * block));
        // After block 31 the chain moves to the next scene at block 0. The last block of scene 8
        // ends the read and clears its position.
        if (scene == 8 && block == 31) {
            x.SceneRead_Countdown = 0;
            x.SceneRead_Scene = 0;
            x.SceneRead_Block = 0;
            ui->TickBar->setVisible(false);
        } else if (block == 31) {
            con.cmd.CMD_STORED_BLOCK_READ(scene + 1, 0);
        } else {
            con.cmd.CMD_STORED_BLOCK_READ(scene, block + 1);
        }
        break;
    }
    case Identity:
        // The identity length passed on excludes the mark and the code.
        handleIdentity(data, length - 2);
        break;
    case LiveBlock: {
        const int block = data[0];
        // A live block counts only while the live read runs, and only if it is the block that was
        // asked for. Repeats and strays are ignored.
        if (block > 31 || x.LiveRead_Countdown == 0 || block != x.LiveRead_Block)
            break;
        s.Param_Image.setBlock(block, data + 1);
        ui->TickBar->setValue(3 * block + 7);
        if (block == 31) {
            x.LiveRead_Countdown = 0;
            x.LiveRead_Block = 0;
            ui->TickBar->setVisible(false);
        } else {
            con.cmd.CMD_LIVE_BLOCK_READ(block + 1);
        }
        break;
    }
    case SyncBlock: {
        const int block = data[0];
        // As in the live read, only the requested block counts. Block 31 ends the read-back
        // instead of asking for block 32.
        if (block > 31 || x.Sync_Countdown == 0 || block != x.Sync_Block)
            break;
        s.Param_Image.setBlock(block, data + 1);
        ui->TickBar->setValue(3 * block + 7);
        if (block < 31)
            con.cmd.CMD_SYNC_BLOCK_READ(block + 1);
        else
            endOfReadBack();
        break;
    }
    default:
        break;
    }
}

void Tarnell::endOfReadBack()
{
    // With the countdown at 0, any late sync report fails the check in handleReport.
    con.xfer.Sync_Countdown = 0;
    con.xfer.Sync_Block = 0;
    con.session.Link_State = 2;
    con.cmd.CMD_SCENE_NAMES_READ();
    ui->TickBar->setVisible(false);
    Update_All_State();
    ui->Edit_Password->setEnabled(true);
    // Stage 1 means this read-back followed an accepted identity. Moving to stage 2 makes only
    // that first read-back ask for the password.
    if (con.session.Identity_Stage == 1) {
        con.session.Identity_Stage = 2;
        if (con.session.Password_Lock == 1) {
            ui->Edit_Password->setFocus();
            con.notice(QStringLiteral("请输入解锁密码！"), QStringLiteral("Please input password！"));
        }
    }
    setConnectLook(Synchronised);
}

void Tarnell::handleIdentity(const uint8_t *data, int length)
{
    LinkSession &ls = con.session;
    QString name;
    // The name ends at the first 0x00 or 0xFF, or after 16 bytes.
    for (int k = 0; k < kIdentityNameLen && k < length; ++k) {
        if (data[k] == 0x00 || data[k] == 0xFF)
            break;
        name += QChar::fromLatin1(char(data[k]));
    }

    // The password is read only from a report long enough to hold it (24 + 6 = 30 data bytes) and
    // carrying the 8-byte tag at offset 16.
    const bool tagged = length >= kIdentityPasswordOffset + kPasswordLen &&
                        std::memcmp(data + kIdentityTagOffset, kPasswordTag, 8) == 0;
    if (tagged) {
        std::memcpy(ls.Machine_Password, data + kIdentityPasswordOffset, kPasswordLen);
        const bool neverSet = std::memcmp(ls.Machine_Password, kPasswordNeverSet, kPasswordLen) == 0;
        // The lock stays off when the reported password is 888888 or the never-set pattern, and
        // also when the tag is absent.
        ls.Password_Lock = (isResetCode(ls.Machine_Password) || neverSet) ? 0 : 1;
    } else {
        ls.Password_Lock = 0;
    }

    // Only a name equal to Expected_Device_Name continues into the read-back. Any other name
    // leaves the link at state 0.
    if (name == ls.Expected_Device_Name) {
        ls.Identity_Stage = 1;
        ui->label_2->setText(name);
        ls.Link_State = 1;
        startReadBack();
    } else {
        ls.Link_State = 0;
        con.notice(QStringLiteral("设备名称不匹配！"), QStringLiteral("Machine not match"));
    }
}

// Full refresh after a read-back. The steps that belong to editors built
// later (the Option menu check marks, channel names, phase and mute buttons,
// the link dialog, re-selecting channel 1) join in their places below.
void Tarnell::Update_All_State()
{
    Store &s = con.store;
    ParamImage &img = s.Param_Image;
    // Reapplies the ranges the report handlers enforce, this time to the image just read back.
    if (img.Source() > 4)
        img.Source() = 0;
    if (img.Master_Volume() > 600)
        img.Master_Volume() = 600;

    BT_Link_Display();
    giveSourceButtonsNormalLook(con.Language_English != 0);
    Display_Source();
    ui->Slider_Total_Bar->setValue(img.Master_Volume());

    // Master mute shows as on only when every channel is muted; one unmuted channel turns it off.
    bool allMuted = true;
    for (int c = 0; c < kChannels; ++c)
        allMuted = allMuted && img.CH_Mute(c) != 0;
    s.Master_Mute_On = allMuted ? 1 : 0;
    showMasterMute(allMuted);

    s.repairAfterReadBack();
    for (int c = 0; c < kChannels; ++c) {
        tbl.Slider_CHVol_Bar_Table[size_t(c)]->setValue(img.CH_Volume(c));
        tbl.Edit_CHDelay_Table[size_t(c)]->setText(delayText(img.CH_Delay(c), s.Delay_Unit_Cm));
    }
}

void Tarnell::showMasterMute(bool on)
{
    ui->BT_MainMute->setStyleSheet(form::imageButtonSheet(
        QStringLiteral("BT_MainMute"), on ? QStringLiteral("CHMuteOn.png") : QStringLiteral("CHMuteNor.png"),
        QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
}

void Tarnell::giveSourceButtonsNormalLook(bool allFive)
{
    // With allFive false, only the first two buttons (HI and LOW) are restyled.
    for (int k = 0; k < (allFive ? kSources : 2); ++k) {
        QPushButton *b = ui->*(kSourceButtons[k].button);
        const QString base = QString::fromLatin1(kSourceButtons[k].base);
        b->setStyleSheet(form::imageButtonSheet(b->objectName(), picture(base + "Nor"), picture(base + "Enter"),
                                                picture(base + "On")));
    }
}

void Tarnell::Display_Source()
{
    const int source = con.store.Param_Image.Source();
    for (int k = 0; k < kSources; ++k) {
        QPushButton *b = ui->*(kSourceButtons[k].button);
        // Only the selected source's button gets an icon, its "On" picture; the other buttons have
        // theirs cleared.
        b->setIcon(k == source ? QIcon(QLatin1String(form::kImagePrefix) + picture(QString::fromLatin1(kSourceButtons[k].base) + "On"))
                               : QIcon());
    }
}

// ---------------------------------------------------------------- connection

void Tarnell::setConnectLook(int look)
{
    const QString name = QStringLiteral("BT_CONNECT");
    switch (look) {
    case DisconnectedByUser:
        ui->BT_CONNECT->setStyleSheet(
            form::imageButtonSheet(name, picture("Disconnect"), picture("ConnectNor"), picture("ConnectOn")));
        break;
    case AfterError:
        ui->BT_CONNECT->setStyleSheet(form::plainImageSheet(name, picture("Disconnect"), true));
        break;
    default:
        ui->BT_CONNECT->setStyleSheet(form::plainImageSheet(name, picture("ConnectOn"), true));
        break;
    }
}

void Tarnell::on_BT_CONNECT_clicked()
{
    LinkSession &ls = con.session;
    // A click on a live link only sets state 0 and changes the button look; the port is not closed
    // here.
    if (ls.Link_State != 0) {
        ls.Link_State = 0;
        setConnectLook(DisconnectedByUser);
        return;
    }
    // A port left open by an earlier attempt is closed before a new adapter is chosen.
    if (serial->isOpen())
        serial->close();
    ls.Port_Name.clear();
    ls.Port_Name = chooseAdapter(portLister());
    if (ls.Port_Name.isEmpty()) {
        con.notice(QStringLiteral("没有检测到有效机器设备"), QStringLiteral("No machine"));
        return;
    }

    // The receiver is reset before opening, so an empty buffer can later mean "no answer".
    con.rx.reset();
    serial->setPortName(ls.Port_Name);
    serial->setBaudRate(QSerialPort::Baud115200);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    // UniqueConnection keeps repeated connect clicks from adding a second readyRead handler.
    connect(serial, &QSerialPort::readyRead, this, &Tarnell::readData, Qt::UniqueConnection);
    if (!serial->open(QIODevice::ReadWrite)) {
        // Without an open port the attempt cannot succeed (on Linux a missing
        // permission on the device is the usual cause): say why, now.
        con.notice(QStringLiteral("无法打开串口 %1：%2").arg(ls.Port_Name, serial->errorString()),
                   QStringLiteral("Cannot open port %1: %2").arg(ls.Port_Name, serial->errorString()));
        return;
    }

    con.wait_ms(100);

    ls.Link_State = 1;
    con.cmd.CMD_IDENTITY_READ();
    // A check timer left from an earlier click is killed, so only one can fire.
    if (connectCheckTimerId != 0)
        killTimer(connectCheckTimerId);
    connectCheckTimerId = startTimer(100, Qt::CoarseTimer);
}

void Tarnell::handleSerialError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    setConnectLook(AfterError);
    // Only losing a synchronised link gives a notice; other errors just change the button look.
    if (con.session.Link_State == 2) {
        con.session.Link_State = 0;
        con.notice(QStringLiteral("设备断开！"), QStringLiteral("Disconnect！"));
    }
}

void Tarnell::on_Edit_Password_returnPressed()
{
    const QByteArray typed = ui->Edit_Password->text().toLatin1();
    ui->Edit_Password->clear();
    // The typed text must be exactly six Latin-1 characters; anything else is refused without
    // comparing.
    if (typed.size() != kPasswordLen) {
        con.notice(QStringLiteral("密码错误！"), QStringLiteral("Password error！"));
        return;
    }
    std::memcpy(con.session.Typed_Password, typed.constData(), kPasswordLen);
    // The reset code is tested before the machine's password, so typing 888888 always offers a
    // factory reset.
    if (isResetCode(con.session.Typed_Password)) {
        const auto answer = con.ui->question(con.noticeTitle(), con.Language_English
                                                                    ? QStringLiteral("Config system reset？")
                                                                    : QStringLiteral("确定要将当前机器复位到出厂模式？"));
        if (answer == QMessageBox::No)
            return;
        con.cmd.CMD_FACTORY_RESET();
        factoryResetSequence();
        return;
    }
    // A matching password shows nothing here.
    if (std::memcmp(con.session.Typed_Password, con.session.Machine_Password, kPasswordLen) != 0)
        con.notice(QStringLiteral("密码错误！"), QStringLiteral("Password error！"));
}

void Tarnell::factoryResetSequence()
{
    ui->TickBar->setValue(1);
    ui->TickBar->setVisible(true);
    // Seven steps of 500 ms, about 3.5 s, pass before the read-back refreshes the console.
    for (int k = 1; k <= 7; ++k) {
        ui->TickBar->setValue(k);
        con.wait_ms(500);
    }
    startReadBack();
}

void Tarnell::Option_Sub3_Fun()
{
    // Only a synchronised link can be reset.
    if (con.session.Link_State != 2)
        return;
    const auto answer =
        con.ui->question(con.noticeTitle(), con.Language_English ? QStringLiteral("Config reset system？")
                                                                 : QStringLiteral("确定要将当前机器复位到出厂模式？"));
    if (answer == QMessageBox::No)
        return;
    con.cmd.CMD_SYSTEM_RESET();
    ui->TickBar->setValue(1);
    ui->TickBar->setVisible(true);
    // Seven steps of 1300 ms, about 9.1 s, pass before the read-back.
    for (int k = 1; k <= 7; ++k) {
        ui->TickBar->setValue(k);
        con.wait_ms(1300);
    }
    startReadBack();
}
