// The report dispatcher, the end of a read-back, the identity and password
// rules and the reset sequences, fed straight into the receive ring and
// driven tick by tick. Commands go to a buffer in place of the port.
#include "forms/look_book.h"
#include "app/tarnell.h"
#include "resources/resources.h"
#include "tests/support/scripted_ui.h"

#include <QBuffer>
#include <cstring>
#include <QtTest>
#include <memory>
#include <pty.h>
#include <unistd.h>

using namespace kx;

namespace {
// Converts a hex string to raw bytes, so that frames and expected payloads can be written as
// readable literals such as "06aa00".
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Builds one report frame as the console's receive side expects it: the bytes fa 2a 00, a count,
// 0x01, the payload, a checksum, and f5. For payload 02 03 09 the count is 4, and the checksum is
// the low byte of 250+42+0+4+1+2+3+9 = 311, which is 0x37.
QByteArray reportFrame(const QByteArray &payloadAfterMark)
{
    QByteArray f = hex("fa2a00");
    // The count covers the 0x01 byte as well as the payload, so a block report of 1+1+128 = 130
    // payload bytes carries 131.
    f.append(char(payloadAfterMark.size() + 1)).append(char(0x01)).append(payloadAfterMark);
    // The checksum adds every byte before it, header included, and wraps modulo 256 through the
    // uint8_t casts.
    uint8_t sum = 0;
    for (char c : f)
        sum = uint8_t(sum + uint8_t(c));
    return f.append(char(sum)).append(char(0xF5));
}

// An identity report is 0x16 followed by the three fields as given. The code does not check their
// sizes, so callers pass 16, 8 and 6 bytes.
QByteArray identityFrame(const QByteArray &name16, const QByteArray &tag8, const QByteArray &password6)
{
    return reportFrame(QByteArray(1, 0x16) + name16 + tag8 + password6);
}

// Wires a console to a scripted UI and a window whose polling is stopped, and redirects outgoing
// commands into an in-memory buffer. The tests can then count ticks exactly and read back every
// command they cause.
struct Rig {
    Console con;
    test::ScriptedUi answers;
    std::unique_ptr<Tarnell> window;
    QBuffer sent;

    Rig()
    {
        con.ui = &answers;
        con.waiter.speedup = 50;
        window = std::make_unique<Tarnell>(con);
        // With the timer paused, a tick runs only when a test calls pollTick. The
        // repeat-every-10-ticks checks depend on this.
        window->pausePolling();
        // The buffer is opened before the writer gets it, so the first command already lands in
        // it.
        sent.open(QIODevice::WriteOnly);
        con.writer.setDevice(&sent);
    }
    // Feeds one frame and runs one tick.
    void feed(const QByteArray &frame)
    {
        // The frame goes into the receive ring, and the one tick that follows dispatches it and
        // sends any reply.
        con.rx.append(frame);
        window->pollTick();
    }
    // Payloads written since the last call.
    QList<QByteArray> takeSent()
    {
        // Splits the buffer into frames of 4 header bytes, a payload and 2 trailing bytes. Byte 3
        // gives the payload length, and 0xFF stands for 516. A 3-byte request such as 06aa00
        // therefore spans 9 bytes, and the next frame starts 9 bytes on.
        QList<QByteArray> payloads;
        const QByteArray all = sent.data();
        for (int k = 0; k + 6 <= all.size();) {
            const int n = uint8_t(all[k + 3]) == 0xFF ? 516 : uint8_t(all[k + 3]);
            payloads << all.mid(k + 4, n);
            k += n + 6;
        }
        // Clearing the data and seeking back to 0 make the next command start at offset 0, so
        // frames already returned are never parsed again.
        sent.buffer().clear();
        sent.seek(0);
        return payloads;
    }
    // Runs a whole read-back from block `from` with the blocks of `image`.
    void answerReadBack(const ParamImage &image, int from = 0)
    {
        // Each block is fed as 0xAA, the block number and 128 bytes of the image. Since each feed
        // runs one tick, the console's request for the next block is produced between feeds. The
        // 32 blocks of 128 cover 4096 bytes.
        for (int b = from; b < 32; ++b)
            feed(reportFrame(QByteArray(1, char(0xAA)) + char(b) +
                             QByteArray(reinterpret_cast<const char *>(image.block(b)), 128)));
    }
};
} // namespace

// The tests drive the dispatcher with hand-built frames and compare the commands it writes to the
// buffer.
class tst_Reports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void blockReportsDriveTheReadBack();
    void outOfRangeAndStrayBlocksIgnored();
    void sourceReport();
    void masterVolumeReport();
    void sceneNameReport_data();
    void sceneNameReport();
    void storedSceneChain();
    void liveReadChain();
    void oneCountdownServedPerTick();
    void repeatClearsSyncRequest();
    void updateAllStateRepairs();
    void identity_data();
    void identity();
    void passwordField_data();
    void passwordField();
    void systemReset();
    void connectCheckWithSilentPort();
};

// A full read-back from block 0: each report triggers the next request, and the last one is
// followed by the names request and the synchronised state.
void tst_Reports::blockReportsDriveTheReadBack()
{
    Rig r;
    r.con.session.Link_State = 1;
    // With Link_State 1, starting the read-back sends the request for block 0 and sets the
    // progress bar to 7.
    r.window->startReadBack();
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06aa00")});
    QCOMPARE(r.window->form()->TickBar->value(), 7);

    ParamImage image;
    image.loadDefaults();
    image.Master_Volume() = 321;
    image[4000] = 0x42; // reserved bytes are kept as reported
    r.answerReadBack(image, 0);
    const QList<QByteArray> sent = r.takeSent();
    // The names are asked for after block 31; the refresh only shows (the
    // master slider moves to the machine's volume and sends nothing).
    QCOMPARE(sent.size(), 32);
    // Requests for blocks 1 to 31 fill indexes 0 to 30, so index 30 asks for block 0x1f.
    QCOMPARE(sent[30], hex("06aa1f"));
    QCOMPARE(sent[31], hex("0610"));
    QCOMPARE(int(r.con.session.Link_State), 2);
    QVERIFY(r.con.store.Param_Image == image);
    QCOMPARE(r.window->form()->Slider_Total_Bar->value(), 321);
    QCOMPARE(int(r.con.xfer.Sync_Countdown), 0);
    QVERIFY(r.window->form()->TickBar->isHidden());
}

// Block reports are stored only when they match the block the running read-back expects and carry
// all 128 bytes.
void tst_Reports::outOfRangeAndStrayBlocksIgnored()
{
    Rig r;
    const ParamImage before = r.con.store.Param_Image;
    // No read-back running, and block 40 in any case.
    r.feed(reportFrame(hex("aa28") + QByteArray(128, 0x11)));
    r.feed(reportFrame(hex("aa05") + QByteArray(128, 0x11)));
    QVERIFY(r.con.store.Param_Image == before);
    QVERIFY(r.takeSent().isEmpty());

    r.window->startReadBack();
    // Discards the block-0 request, so that later checks see only replies to the fed reports.
    r.takeSent();
    // A report for a block other than the one asked for is not stored.
    r.feed(reportFrame(hex("aa01") + QByteArray(128, 0x11)));
    QVERIFY(r.con.store.Param_Image == before);
    QVERIFY(r.takeSent().isEmpty());
    // Too short to carry a block: ignored, not read past its end.
    r.feed(reportFrame(hex("aa00") + QByteArray(20, 0x11)));
    QVERIFY(r.con.store.Param_Image == before);
    QCOMPARE(int(r.con.xfer.Sync_Block), 0);
}

// A 02 report sets the source byte and byte 1 of the image and lights the matching input button. A
// source of 7 ends up stored as 0, with HI lit.
void tst_Reports::sourceReport()
{
    Rig r;
    r.feed(reportFrame(hex("020309")));
    QCOMPARE(int(r.con.store.Param_Image.Source()), 3);
    QCOMPARE(int(r.con.store.Param_Image[1]), 9);
    QVERIFY(!r.window->form()->BT_INPUT_OPT->icon().isNull());
    QVERIFY(r.window->form()->BT_INPUT_HI->icon().isNull());
    QCOMPARE(int(r.con.views.Source_Refresh_Pending), 1);
    r.feed(reportFrame(hex("020700")));
    QCOMPARE(int(r.con.store.Param_Image.Source()), 0);
    QVERIFY(!r.window->form()->BT_INPUT_HI->icon().isNull());
    QVERIFY(r.window->form()->BT_INPUT_OPT->icon().isNull());
}

// Volume reports carry a little-endian value: c2 01 is 450, shown as -15.0 dB. Together with 455
// giving -14.5 dB elsewhere, each unit is 0.1 dB, and 600 is 0 dB.
void tst_Reports::masterVolumeReport()
{
    Rig r;
    r.feed(reportFrame(hex("0dc201")));
    QCOMPARE(int(r.con.store.Param_Image.Master_Volume()), 450);
    QCOMPARE(r.window->form()->Slider_Total_Bar->value(), 450);
    QCOMPARE(r.window->form()->Edit_Total->text(), QStringLiteral("-15.0dB"));
    QVERIFY(r.takeSent().isEmpty()); // not synchronised: nothing echoed
    // Above 0 dB: store and slider stay equal at the top of the range.
    r.feed(reportFrame(hex("0d5802")));
    // e8 03 is 1000, which is stored as 600. 58 02 is exactly 600 and passes unchanged.
    r.feed(reportFrame(hex("0de803")));
    QCOMPARE(int(r.con.store.Param_Image.Master_Volume()), 600);
    QCOMPARE(r.window->form()->Slider_Total_Bar->value(), 600);
}

// The slot byte counts from 1. A slot column of 0 marks the row whose report must change nothing.
void tst_Reports::sceneNameReport_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("valid");
    QTest::newRow("named slot 3") << hex("03") + QByteArray("Stage").leftJustified(16, '\0') << 3
                                  << QByteArray("Stage") << 1;
    QTest::newRow("0xFF name gives Mode3") << hex("03") + QByteArray(16, char(0xFF)) << 3 << QByteArray("Mode3")
                                           << 0;
    QTest::newRow("digit first is no name") << hex("09") + QByteArray("1abc").leftJustified(16, '\0') << 9
                                            << QByteArray("Mode9") << 0;
    QTest::newRow("slot 10 ignored") << hex("0a") + QByteArray("Stage").leftJustified(16, '\0') << 0
                                     << QByteArray() << 0;
}

// Slot index 2 is preset as a valid "Custom" name, so the ignored-slot row can show that existing
// entries survive.
void tst_Reports::sceneNameReport()
{
    QFETCH(QByteArray, data);
    QFETCH(int, slot);
    QFETCH(QByteArray, name);
    QFETCH(int, valid);
    Rig r;
    std::memcpy(r.con.store.Scene_Names[2], "Custom", 6);
    r.con.store.Scene_Name_Valid[2] = 1;
    r.feed(reportFrame(hex("10") + data));
    if (slot == 0) {
        // For slot 10 all nine entries are checked: only the preset index 2 stays valid.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(int(r.con.store.Scene_Name_Valid[i]), i == 2 ? 1 : 0);
        return;
    }
    QCOMPARE(QByteArray(r.con.store.Scene_Names[slot - 1]), name);
    QCOMPARE(int(r.con.store.Scene_Name_Valid[slot - 1]), valid);
}

// Stored-scene reads chain: the last block of one scene makes the console ask for block 0 of the
// next.
void tst_Reports::storedSceneChain()
{
    Rig r;
    r.con.cmd.CMD_STORED_BLOCK_READ(2, 31);
    r.takeSent();
    // 15 02 1f is scene 2, block 31. Its last byte is offset 31*128+127 = 4095, and the reply 06
    // 15 03 00 asks for scene 3, block 0.
    r.feed(reportFrame(hex("15021f") + QByteArray(128, 0x22)));
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06150300")});
    QCOMPARE(int(r.con.store.Scene_Images[2][4095]), 0x22);

    r.con.cmd.CMD_STORED_BLOCK_READ(8, 31);
    r.takeSent();
    r.feed(reportFrame(hex("15081f") + QByteArray(128, 0x33)));
    // After block 31 of scene 8 nothing more is requested and the countdown stops.
    QVERIFY(r.takeSent().isEmpty());
    QCOMPARE(int(r.con.xfer.SceneRead_Countdown), 0);
    QCOMPARE(int(r.con.store.Scene_Images[8][4095]), 0x33);
}

// A live read starts by itself from a start countdown and fills its own buffer block by block.
void tst_Reports::liveReadChain()
{
    Rig r;
    r.con.session.Link_State = 2;
    r.con.xfer.LiveRead_Start_Countdown = 3;
    r.window->pollTick();
    r.window->pollTick();
    QVERIFY(r.takeSent().isEmpty());
    r.window->pollTick(); // starts by itself on the third tick
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("064100")});
    QVERIFY(!r.window->form()->TickBar->isHidden());
    QCOMPARE(r.window->form()->TickBar->value(), 0);

    // A report for another block than the one asked for is not taken.
    const ParamImage before = r.con.store.Param_Image;
    // Block 5 while block 0 is expected is neither stored nor answered.
    r.feed(reportFrame(hex("4105") + QByteArray(128, 0x55)));
    QVERIFY(r.takeSent().isEmpty());
    QVERIFY(r.con.xfer.LiveRead_Image == ParamImage());

    ParamImage image;
    // Filling each byte with k*13 modulo 256 makes the blocks differ, so a block stored in the
    // wrong place would show.
    for (int k = 0; k < kImageSize; ++k)
        image[k] = uint8_t(k * 13);
    for (int b = 0; b < 32; ++b) {
        r.feed(reportFrame(QByteArray(1, 0x41) + char(b) + QByteArray(reinterpret_cast<const char *>(image.block(b)), 128)));
        if (b < 31) {
            QCOMPARE(r.takeSent(), QList<QByteArray>{QByteArray::fromHex("0641") + char(b + 1)});
            // Progress after block b is 3*b+7: block 0 gives 7 and block 30 gives 97.
            QCOMPARE(r.window->form()->TickBar->value(), 3 * b + 7);
        }
    }
    QVERIFY(r.takeSent().isEmpty());
    QCOMPARE(int(r.con.xfer.LiveRead_Countdown), 0);
    QVERIFY(r.window->form()->TickBar->isHidden());
    // The blocks go to the live read's own buffer; Param_Image, which the
    // editors may have changed meanwhile, is left alone.
    QVERIFY(r.con.xfer.LiveRead_Image == image);
    QVERIFY(r.con.store.Param_Image == before);
    QCOMPARE(int(r.con.session.Link_State), 2); // a live read is no read-back
}

// Only the first running countdown is served in a tick: read-back, then
// live read, then stored-scene read.
void tst_Reports::oneCountdownServedPerTick()
{
    // All three countdowns are due in the same tick. Clearing them one at a time shows the serving
    // order: sync, then live, then scene.
    Rig r;
    Transfers &x = r.con.xfer;
    x.Sync_Countdown = 1;
    x.Sync_Block = 4;
    x.LiveRead_Countdown = 1;
    x.LiveRead_Block = 6;
    x.SceneRead_Countdown = 1;
    x.SceneRead_Scene = 2;
    x.SceneRead_Block = 7;
    r.window->pollTick();
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06aa04")});
    // Serving a countdown reloads it to 10, which is why the other two are left untouched in that
    // tick.
    QCOMPARE(int(x.Sync_Countdown), 10);
    QCOMPARE(int(x.LiveRead_Countdown), 1);
    QCOMPARE(int(x.SceneRead_Countdown), 1);
    x.Sync_Countdown = 0;
    r.window->pollTick();
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("064106")});
    QCOMPARE(int(x.SceneRead_Countdown), 1);
    x.LiveRead_Countdown = 0;
    r.window->pollTick();
    // 06 15 02 07 asks for scene 2, block 7, taken from SceneRead_Scene and SceneRead_Block.
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06150207")});
    // Nine ticks of silence, then the same request again.
    for (int k = 0; k < 9; ++k)
        r.window->pollTick();
    QVERIFY(r.takeSent().isEmpty());
    r.window->pollTick();
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06150207")});
}

void tst_Reports::repeatClearsSyncRequest()
{
    Rig r;
    Transfers &x = r.con.xfer;
    r.con.session.Link_State = 2;
    x.Sync_Countdown = 1;
    x.Sync_Block = 3;
    x.Sync_Request = 1;
    r.window->pollTick(); // the repeat wins; the requested read-back is not started
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06aa03")});
    QCOMPARE(int(x.Sync_Request), 0);
    QCOMPARE(int(r.con.session.Link_State), 2);

    // With no repeat pending, the request starts a fresh read-back at block 0. Link_State drops
    // from 2 to 1 and progress shows 7.
    x.Sync_Countdown = 0;
    x.Sync_Request = 1;
    r.window->pollTick();
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06aa00")});
    QCOMPARE(int(r.con.session.Link_State), 1);
    QCOMPARE(r.window->form()->TickBar->value(), 7);
}

// Out-of-range values in the image are reset or clamped when the whole state is refreshed.
// In-range values such as a delay of 668 are kept and shown.
void tst_Reports::updateAllStateRepairs()
{
    Rig r;
    ParamImage &img = r.con.store.Param_Image;
    img.Source() = 9;
    img.HPF_Freq(1) = 0;
    img.HPF_Type(1) = 3;
    img.HPF_Slope(1) = 8;
    img.LPF_Freq(2) = 20001;
    img.CH_Volume(3) = 700;
    img.CH_Delay(4) = 669;
    img.CH_Delay(5) = 668;
    img.EQ_Gain(6, 7) = 77;
    // 1000 is cut to 600 as in the volume report. Setting all ten channel mutes turns the master
    // mute on and shows its lit style.
    img.Master_Volume() = 1000;
    for (int c = 0; c < 10; ++c)
        img.CH_Mute(c) = 1;
    r.window->Update_All_State();
    QCOMPARE(int(img.Source()), 0);
    QCOMPARE(int(img.HPF_Freq(1)), 20);
    QCOMPARE(int(img.HPF_Type(1)), 0);
    QCOMPARE(int(img.HPF_Slope(1)), 3);
    QCOMPARE(int(img.LPF_Freq(2)), 20000);
    QCOMPARE(int(img.CH_Volume(3)), 600);
    QCOMPARE(int(img.CH_Delay(4)), 0);
    QCOMPARE(int(img.CH_Delay(5)), 668);
    QCOMPARE(r.window->tables().Edit_CHDelay_Table[5]->text(), QStringLiteral("668"));
    QCOMPARE(int(r.con.store.EQ_Saved_Gain[6][7]), 77);
    QCOMPARE(int(img.Master_Volume()), 600);
    QCOMPARE(int(r.con.store.Master_Mute_On), 1);
    QVERIFY(kx::form::sheetOf(r.window->form()->BT_MainMute).startsWith(
        QStringLiteral("QPushButton#BT_MainMute{border-image: url(:/PNG/CHMuteOn.png)")));
}

// Names are compared exactly and case-sensitively over 16 bytes, with 0xFF or zero padding. The
// unlock prompt appears only with the tag "PASSWORD" and a password other than 888888 or
// ffffff000000.
void tst_Reports::identity_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("prompt");
    const QByteArray ffPadded = QByteArray("Kestrix") + QByteArray(9, char(0xFF));
    const QByteArray zeroPadded = QByteArray("Kestrix").leftJustified(16, '\0');
    QTest::newRow("0xFF padding, real password") << ffPadded << QByteArray("PASSWORD") << QByteArray("123456")
                                                 << true << true;
    QTest::newRow("no tag: no prompt") << zeroPadded << QByteArray("password") << QByteArray("123456") << true
                                       << false;
    QTest::newRow("reset code: no prompt") << zeroPadded << QByteArray("PASSWORD") << QByteArray("888888")
                                           << true << false;
    QTest::newRow("never set: no prompt") << zeroPadded << QByteArray("PASSWORD") << hex("ffffff000000") << true
                                          << false;
    QTest::newRow("other case refused") << QByteArray("kestrix").leftJustified(16, '\0') << QByteArray("PASSWORD")
                                        << QByteArray("123456") << false << false;
    QTest::newRow("longer name refused") << QByteArray("KestrixPro").leftJustified(16, '\0')
                                         << QByteArray("PASSWORD") << QByteArray("123456") << false << false;
}

// A refused name drops the link without sending anything. An accepted one requests block 0, shows
// the name and, after the read-back, leaves Identity_Stage at 2.
void tst_Reports::identity()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, password);
    QFETCH(bool, accepted);
    QFETCH(bool, prompt);
    Rig r;
    r.con.session.Link_State = 1;
    if (!accepted)
        r.answers.expect(QStringLiteral("设备名称不匹配！"));
    if (prompt)
        r.answers.expect(QStringLiteral("请输入解锁密码！"));
    r.feed(identityFrame(name, tag, password));
    if (!accepted) {
        QCOMPARE(int(r.con.session.Link_State), 0);
        QVERIFY(r.takeSent().isEmpty());
        QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("设备名称不匹配！")});
        return;
    }
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("06aa00")});
    QCOMPARE(r.window->form()->label_2->text(), QStringLiteral("Kestrix"));
    ParamImage image;
    image.loadDefaults();
    r.answerReadBack(image);
    QCOMPARE(int(r.con.session.Link_State), 2);
    QCOMPARE(int(r.con.session.Identity_Stage), 2);
    QCOMPARE(r.answers.shown.size(), prompt ? 1 : 0);
    QVERIFY(r.answers.unexpected.isEmpty());
    // A later read-back (scene recall, reset, files) does not prompt again.
    r.window->startReadBack();
    r.answerReadBack(image);
    QCOMPARE(r.answers.shown.size(), prompt ? 1 : 0);
}

// The stored password is 123456. Any other six digits, or fewer digits, give the same error.
// 888888 asks about a factory reset instead.
void tst_Reports::passwordField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // to the factory reset question, 0 when none is asked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::newRow("five digits") << "12345" << 0 << "密码错误！" << QList<QByteArray>{};
    QTest::newRow("wrong password") << "654321" << 0 << "密码错误！" << QList<QByteArray>{};
    QTest::newRow("right password") << "123456" << 0 << QString() << QList<QByteArray>{};
    QTest::newRow("reset code, No") << "888888" << int(QMessageBox::No) << "确定要将当前机器复位到出厂模式？"
                                    << QList<QByteArray>{};
    QTest::newRow("reset code, Yes") << "888888" << int(QMessageBox::Yes) << "确定要将当前机器复位到出厂模式？"
                                     << QList<QByteArray>{hex("05a55a"), hex("06aa00")};
}

void tst_Reports::passwordField()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QList<QByteArray>, sent);
    Rig r;
    r.con.session.Link_State = 2; // the code is asked for after a read-back
    std::memcpy(r.con.session.Machine_Password, "123456", 6);
    // The unlock field is offered once the machine is read back.
    r.con.session.Link_State = 2;
    if (!message.isEmpty())
        r.answers.expect(message);
    if (answer)
        r.answers.answers << QMessageBox::StandardButton(answer);
    r.window->form()->Edit_Password->setText(typed);
    r.window->on_Edit_Password_returnPressed();
    // The field is emptied whatever was typed.
    QVERIFY(r.window->form()->Edit_Password->text().isEmpty());
    QCOMPARE(r.answers.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(r.takeSent(), sent);
    QVERIFY(r.answers.unexpected.isEmpty());
}

// A system reset runs only while synchronised. It asks first, sends 050101, steps progress from 1
// to 7 during a timed wait and then requests block 0.
void tst_Reports::systemReset()
{
    Rig r;
    r.window->Option_Sub3_Fun(); // not synchronised: nothing at all
    QVERIFY(r.answers.shown.isEmpty());

    r.con.session.Link_State = 2;
    r.window->applyLanguage(true);
    r.answers.expect(QStringLiteral("Config reset system？"));
    r.answers.answers << QMessageBox::Yes;
    QList<int> progress;
    connect(r.window->form()->TickBar, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
    r.window->Option_Sub3_Fun();
    QCOMPARE(r.answers.shown.last().title, QStringLiteral("Notice"));
    QCOMPARE(r.takeSent(), (QList<QByteArray>{hex("050101"), hex("06aa00")}));
    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(int(r.con.session.Link_State), 2);
    QVERIFY(r.answers.unexpected.isEmpty());

    // While another transfer runs: the refusal, nothing sent.
    r.con.xfer.Sync_Countdown = 0;
    r.con.xfer.Long_Job = LongJob::Upgrade;
    r.answers.expect(QStringLiteral("Transfer in progress, please wait!"));
    r.window->Option_Sub3_Fun();
    QVERIFY(r.takeSent().isEmpty());
    r.con.xfer.Long_Job = LongJob::None;

    // The link goes during the timed wait: no read-back brings it back.
    r.answers.expect(QStringLiteral("Config reset system？"));
    r.answers.answers << QMessageBox::Yes;
    // The timer fires while Option_Sub3_Fun is still waiting, since the checks follow its return
    // with no event loop in between. So the wait processes events, and a disconnect there stops
    // the read-back from being sent.
    QTimer::singleShot(20, [&] { r.window->on_BT_CONNECT_clicked(); });
    r.window->Option_Sub3_Fun();
    QCOMPARE(r.takeSent(), QList<QByteArray>{hex("050101")});
    QCOMPARE(int(r.con.session.Link_State), 0);
    QVERIFY(r.window->form()->TickBar->isHidden());
    QVERIFY(!r.con.xfer.busy());
    QVERIFY(r.answers.unexpected.isEmpty());
}

// The port opens but nothing arrives in the first 100 ms.
void tst_Reports::connectCheckWithSilentPort()
{
    // A fresh pseudo-terminal with nothing ever written to the master side stands in for a port
    // that opens but stays silent.
    int master = -1, slave = -1;
    char name[256];
    QCOMPARE(openpty(&master, &slave, name, nullptr, nullptr), 0);
    Rig r;
    // Commands now go to the window's serial port, which the connect opens on the pseudo-terminal.
    r.con.writer.setDevice(r.window->serialPort());
    const QString path = QString::fromLocal8Bit(name);
    r.window->setPortLister(
        [path] { return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}}; });
    r.answers.expect(QStringLiteral("设备联机异常"));
    r.window->on_BT_CONNECT_clicked();
    // The connect leaves Link_State at 1 and the link is not dropped later. The timed check gives
    // only the notice.
    QCOMPARE(int(r.con.session.Link_State), 1);
    QVERIFY(QTest::qWaitFor([&] { return !r.answers.shown.isEmpty(); }, 3000));
    QTest::qWait(300); // one notice only
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("设备联机异常")});
    QCOMPARE(int(r.con.session.Link_State), 1);
    ::close(slave);
    ::close(master);
}

QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
