// The console against the simulated machine, through a real pseudo-terminal
// and a real QSerialPort: connect, identity, read-back and the ways it fails.
#include "forms/look_book.h"
#include "app/tarnell.h"
#include "resources/resources.h"
#include "sim/simulated_machine.h"
#include "tests/support/scripted_ui.h"

#include <QtTest>
#include <memory>

using namespace kx;

namespace {
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

struct Rig {
    SimulatedMachine machine;
    Console con;
    test::ScriptedUi answers;
    std::unique_ptr<Tarnell> window;

    explicit Rig(bool start = true)
    {
        con.ui = &answers;
        con.waiter.speedup = 10;
        // The connect check looks after 100 ms of real time; a loaded machine
        // may answer later than that, which the console reports and survives.
        answers.tolerated << QStringLiteral("设备联机异常");
        if (start)
            QVERIFY(machine.start());
        window = std::make_unique<Tarnell>(con);
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
    }
    bool synchronised(int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] { return con.session.Link_State == 2; }, timeoutMs);
    }
    int countReceived(const QByteArray &payload) const
    {
        int n = 0;
        for (const QByteArray &f : machine.receivedFrames())
            n += f == payload;
        return n;
    }
};
} // namespace

class tst_LinkE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void readBack_data();
    void readBack();
    void wrongNameRefused();
    void unplugWhileSynchronised();
    void noAdapter();
    void silentMachineRepeatsEvery10Ticks();
    void silentMachineStopsAfterFiveSeconds();
    void strayBlockReportsDoNotSkipBlocks();
    void writesOnlyWhenSynchronised();
};

void tst_LinkE2E::readBack_data()
{
    QTest::addColumn<double>("drop");
    QTest::addColumn<double>("corrupt");
    QTest::addColumn<int>("mode");
    QTest::newRow("clean line") << 0.0 << 0.0 << int(SimulatedMachine::FailureMode::None);
    QTest::newRow("20% dropped, 5% corrupted") << 0.20 << 0.05 << int(SimulatedMachine::FailureMode::None);
    for (SimulatedMachine::FailureMode m : SimulatedMachine::failureModes())
        if (m != SimulatedMachine::FailureMode::NeverAnswered && m != SimulatedMachine::FailureMode::WrongBlock)
            QTest::newRow(qPrintable(SimulatedMachine::failureModeName(m))) << 0.0 << 0.0 << int(m);
}

// Connect, identity, 32 blocks, synchronised: the console's image is the
// machine's, byte for byte, and the scene names follow.
void tst_LinkE2E::readBack()
{
    QFETCH(double, drop);
    QFETCH(double, corrupt);
    QFETCH(int, mode);
    Rig r;
    r.machine.setSeed(11);
    r.machine.setFailureMode(SimulatedMachine::FailureMode(mode));
    r.machine.setSceneName(2, QByteArray("Club\0", 5).leftJustified(16, '\0'));

    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    // The identity is asked once and never repeated, so the line turns bad
    // only once the read-back has started.
    QVERIFY(QTest::qWaitFor([&] { return r.con.xfer.Sync_Countdown != 0; }, 5000));
    r.machine.setDropRate(drop);
    r.machine.setCorruptRate(corrupt);
    QVERIFY(r.synchronised(60000));
    QVERIFY(r.con.store.Param_Image == r.machine.image());
    QCOMPARE(r.window->form()->label_2->text(), QStringLiteral("Kestrix"));
    QVERIFY(r.window->form()->TickBar->isHidden());
    QVERIFY(kx::form::sheetOf(r.window->form()->BT_CONNECT).contains(QStringLiteral("ConnectOn.png")));
    QCOMPARE(r.window->form()->Slider_Total_Bar->value(), int(r.machine.image().Master_Volume()));

    // The names request goes out after block 31; named slots arrive as named.
    QVERIFY(QTest::qWaitFor([&] { return r.countReceived(hex("0610")) >= 1; }, 5000));
    if (drop == 0) {
        QVERIFY(QTest::qWaitFor([&] { return r.con.store.Scene_Name_Valid[2] == 1; }, 5000));
        QCOMPARE(QByteArray(r.con.store.Scene_Names[2]), QByteArray("Club"));
    }
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.answers.unexpected.join('|')));
}

void tst_LinkE2E::wrongNameRefused()
{
    Rig r;
    r.machine.setDeviceName("Kestrel");
    r.answers.expect(QStringLiteral("设备名称不匹配！"));
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !r.answers.texts().isEmpty(); }, 5000));
    QCOMPARE(int(r.con.session.Link_State), 0);
    QCOMPARE(r.countReceived(hex("06aa00")), 0);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.answers.unexpected.join('|')));
}

void tst_LinkE2E::unplugWhileSynchronised()
{
    Rig r;
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(r.synchronised());
    r.answers.expect(QStringLiteral("设备断开！"));
    r.machine.unplug();
    QVERIFY(QTest::qWaitFor([&] { return r.con.session.Link_State == 0; }, 5000));
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("设备断开！")});
    QVERIFY(kx::form::sheetOf(r.window->form()->BT_CONNECT).contains(QStringLiteral("Disconnect.png")));
    QVERIFY(!kx::form::sheetOf(r.window->form()->BT_CONNECT).contains(QStringLiteral(":hover")));
    QTest::qWait(200); // further errors of the dead port say nothing more
    QCOMPARE(r.answers.texts().size(), 1);
}

void tst_LinkE2E::noAdapter()
{
    Rig r(false);
    r.window->setPortLister([] {
        return QList<PortCandidate>{{"ttyUSB0", "USB-Serial CH340", 0, 0, false},
                                    {"ttyUSB1", "USB-SERIAL CH340", 0, 0, true}};
    });
    r.answers.expect(QStringLiteral("没有检测到有效机器设备"));
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("没有检测到有效机器设备")});
    QVERIFY(!r.window->serialPort()->isOpen());
    QCOMPARE(int(r.con.session.Link_State), 0);

    // English texts when the interface is English.
    r.window->applyLanguage(true);
    r.answers.expect(QStringLiteral("No machine"));
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QCOMPARE(r.answers.shown.last().title, QStringLiteral("Notice"));
    QVERIFY(r.answers.unexpected.isEmpty());
}

// A read-back whose machine stops answering sends the same request again
// every 10 ticks, for as long as it goes unanswered.
void tst_LinkE2E::silentMachineRepeatsEvery10Ticks()
{
    Rig r;
    r.machine.setFailureMode(SimulatedMachine::FailureMode::NeverAnswered);
    r.window->pausePolling();
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    // The identity report arrives and starts the read-back with block 0.
    QVERIFY(QTest::qWaitFor([&] {
        r.window->pollTick();
        return r.con.xfer.Sync_Countdown != 0;
    }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return r.countReceived(hex("06aa00")) == 1; }, 2000));
    for (int repeat = 2; repeat <= 4; ++repeat) {
        for (int tick = 1; tick <= 9; ++tick)
            r.window->pollTick();
        QTest::qWait(30);
        QCOMPARE(r.countReceived(hex("06aa00")), repeat - 1);
        r.window->pollTick(); // the tenth tick repeats the request
        QVERIFY(QTest::qWaitFor([&] { return r.countReceived(hex("06aa00")) == repeat; }, 2000));
    }
    QCOMPARE(int(r.con.session.Link_State), 1);
}

// A machine that answers the identity but never a block: after 25 repeats of
// the request (5 s of ticks) the read-back stops, the busy state ends, one
// notice says what to try, and the console keeps its values (blocks of an
// unfinished read-back never replace them). A later connect reads back.
void tst_LinkE2E::silentMachineStopsAfterFiveSeconds()
{
    Rig r;
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(r.synchronised());
    // The console's values differ from the machine's; a new read-back starts,
    // answers its first block, then the machine falls silent.
    r.con.store.Param_Image.EQ_Gain(3, 4) = 222;
    r.con.store.Param_Image.CH_Delay(0) = 321;
    const ParamImage kept = r.con.store.Param_Image;
    r.window->pausePolling();
    r.machine.setFailureMode(SimulatedMachine::FailureMode::None);
    r.window->startReadBack();
    r.con.xfer.Sync_Countdown = 10;
    r.con.xfer.Sync_Block = 0;
    QVERIFY(QTest::qWaitFor([&] {
        r.window->pollTick();
        return r.con.xfer.Sync_Block >= 1;
    }, 5000));
    r.machine.setFailureMode(SimulatedMachine::FailureMode::NeverAnswered);
    QVERIFY(r.con.store.Param_Image == kept);

    r.answers.expect(QStringLiteral("机器没有应答，读取已停止，控制台保留了原有的值。\n"
                                    "请检查机器是否通电、USB 线是否插好、所选端口是否正确，然后再次点击连接。"));
    int ticks = 0;
    for (; ticks < 400 && r.con.xfer.busy(); ++ticks)
        r.window->pollTick();
    // 25 repeats 10 ticks apart, then the 26th countdown ends it: 5.2 s at 20 ms a tick.
    QVERIFY2(ticks > 250 && ticks <= 262, qPrintable(QString::number(ticks)));
    QVERIFY(!r.con.xfer.busy());
    QCOMPARE(int(r.con.session.Link_State), 0);
    QVERIFY(r.con.store.Param_Image == kept);
    QVERIFY(r.answers.unexpected.isEmpty());
    QCOMPARE(r.answers.texts().filter(QStringLiteral("机器没有应答")).size(), 1);

    // The machine answers again: Connect reads it back.
    r.machine.setFailureMode(SimulatedMachine::FailureMode::None);
    r.window->resumePolling();
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(r.synchronised());
    QVERIFY(r.con.store.Param_Image == r.machine.image());
    QVERIFY(r.answers.unexpected.isEmpty());
}

// A machine that answers each request with the next block must not leave the
// console believing it has every block.
void tst_LinkE2E::strayBlockReportsDoNotSkipBlocks()
{
    Rig r;
    r.machine.setFailureMode(SimulatedMachine::FailureMode::WrongBlock);
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return r.countReceived(hex("06aa00")) >= 3; }, 5000));
    QCOMPARE(r.countReceived(hex("06aa02")), 0);
    QCOMPARE(int(r.con.session.Link_State), 1);
}

void tst_LinkE2E::writesOnlyWhenSynchronised()
{
    Rig r;
    // Before connecting the port is closed: the master slider changes the
    // store and the display and nothing is sent.
    r.window->form()->Slider_Total_Bar->setValue(455);
    QCOMPARE(int(r.con.store.Param_Image.Master_Volume()), 455);
    QCOMPARE(r.window->form()->Edit_Total->text(), QStringLiteral("-14.5dB"));
    QCOMPARE(int(r.con.writer.Tx_Sequence), 0);

    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(r.synchronised());
    r.window->form()->Slider_Total_Bar->setValue(300);
    QVERIFY(QTest::qWaitFor([&] { return r.machine.image().Master_Volume() == 300; }, 3000));

    // A click while synchronised only disconnects: editors stop sending.
    QTest::mouseClick(r.window->form()->BT_CONNECT, Qt::LeftButton);
    QCOMPARE(int(r.con.session.Link_State), 0);
    const int frames = r.machine.receivedFrames().size();
    r.window->form()->Slider_Total_Bar->setValue(100);
    QTest::qWait(100);
    QCOMPARE(r.machine.receivedFrames().size(), frames);
    QCOMPARE(int(r.machine.image().Master_Volume()), 300);
}

QTEST_MAIN(tst_LinkE2E)
#include "tst_link_e2e.moc"
