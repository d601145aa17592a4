// The Option menu against the simulated machine: each item's frames and
// check marks, the marks after a read-back, the system reset sequence (also
// when the adapter is pulled during its wait) and the items refused while it runs.
#include "app/option_menu.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>
#include <QMenu>

using namespace kx;
using test::hex;
using test::MachineRig;

class tst_OptionMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void menuOrderAndTexts();
    void submenuItem_data();
    void submenuItem();
    void notSynchronisedMarksOnly();
    void marksAfterReadBack_data();
    void marksAfterReadBack();
    void systemReset();
    void systemResetAnsweredNo();
    void systemResetUnpluggedDuringWait();
    void systemResetRefusedWhenTransferStartedDuringQuestion();
    void itemsRefusedDuringReset();
};

void tst_OptionMenu::menuOrderAndTexts()
{
    MachineRig r;
    OptionMenu &m = r.window->optionMenu();
    QCOMPARE(r.ui().BT_OPTION->menu(), m.menu());
    QStringList texts;
    for (QAction *a : m.menu()->actions())
        texts << a->text();
    // Then the compare and the link log, and the undo and redo items, greyed
    // while there is nothing to undo, each pair after a separator.
    QCOMPARE(texts, (QStringList{"噪声门", "关于本机", "系统复位", "输入灵敏度", "机器固件升级", "中文", "English",
                                 "数字音源自动切换", "", "与机器比较", "通讯记录", "", "撤销 …", "重做 …"}));
    QCOMPARE(m.menu()->actions().first()->menu(), m.noiseGateMenu());
    QCOMPARE(m.menu()->actions().at(7)->menu(), m.autoSwitchMenu());
    QVERIFY(m.menu()->actions().at(8)->isSeparator());
    QCOMPARE(m.menu()->actions().at(9), m.compareItem());
    QCOMPARE(m.menu()->actions().at(10), m.linkLogItem());
    QVERIFY(m.menu()->actions().at(11)->isSeparator());
    QVERIFY(!m.menu()->actions().at(12)->isEnabled());
    // Built with the first item of each submenu checked, exclusive groups.
    QVERIFY(m.noiseGateItem(0)->isChecked());
    QVERIFY(m.autoSwitchItem(0)->isChecked());
    QVERIFY(m.noiseGateItem(0)->actionGroup()->isExclusive());
    QVERIFY(m.menu()->styleSheet().contains(QStringLiteral("rgb(0,128,0)")));
}

void tst_OptionMenu::submenuItem_data()
{
    QTest::addColumn<bool>("gate"); // noise gate, else automatic switch
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("payload");
    // Noise-gate item n is level n; "关闭" switches the gate off.
    QTest::newRow("噪声门 关闭") << true << 0 << hex("05130000");
    QTest::newRow("噪声门 1级") << true << 1 << hex("05130101");
    QTest::newRow("噪声门 3级") << true << 3 << hex("05130301");
    QTest::newRow("噪声门 6级") << true << 6 << hex("05130601");
    QTest::newRow("自动切换 打开") << false << 1 << hex("05b601");
    QTest::newRow("自动切换 关闭") << false << 0 << hex("05b600");
}

void tst_OptionMenu::submenuItem()
{
    QFETCH(bool, gate);
    QFETCH(int, item);
    QFETCH(QByteArray, payload);
    MachineRig r;
    QVERIFY(r.connectAndSync());
    OptionMenu &m = r.window->optionMenu();
    const int count = gate ? OptionMenu::kNoiseGateItems : OptionMenu::kAutoSwitchItems;
    const auto action = [&](int n) { return gate ? m.noiseGateItem(n) : m.autoSwitchItem(n); };
    // From another item, so that every row changes something.
    action(item == 1 ? 0 : 1)->trigger();
    r.forgetReceived();

    action(item)->trigger();
    QCOMPARE(r.received(payload.left(2)), QList<QByteArray>{payload});
    ParamImage &img = r.con.store.Param_Image;
    if (gate) {
        QCOMPARE(int(img.NoiseGate_Level()), item);
        QCOMPARE(int(img.NoiseGate_On()), item > 0 ? 1 : 0);
        QCOMPARE(int(r.machine.image().NoiseGate_Level()), item);
    } else {
        QCOMPARE(int(img.Auto_Source_Switch()), item);
        QCOMPARE(int(r.machine.image().Auto_Source_Switch()), item);
    }
    for (int n = 0; n < count; ++n)
        QCOMPARE(action(n)->isChecked(), n == item);
    r.checkNoUnexpectedMessages();
}

// Connected but not synchronised (a read-back running): the store and the
// marks change, nothing leaves.
void tst_OptionMenu::notSynchronisedMarksOnly()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.con.session.Link_State = 1;
    OptionMenu &m = r.window->optionMenu();
    m.noiseGateItem(5)->trigger();
    m.autoSwitchItem(1)->trigger();
    QVERIFY(m.noiseGateItem(5)->isChecked());
    QVERIFY(m.autoSwitchItem(1)->isChecked());
    QCOMPARE(int(r.con.store.Param_Image.NoiseGate_Level()), 5);
    QCOMPARE(int(r.con.store.Param_Image.NoiseGate_On()), 1);
    QCOMPARE(int(r.con.store.Param_Image.Auto_Source_Switch()), 1);
    QVERIFY(r.received(hex("05")).isEmpty());
}

void tst_OptionMenu::marksAfterReadBack_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("autoSwitch");
    QTest::newRow("level 4, auto on") << 4 << 1;
    QTest::newRow("level 0, auto off") << 0 << 0;
    // Levels the menu cannot show check none.
    QTest::newRow("level 7") << 7 << 0;
    QTest::newRow("level 200") << 200 << 1;
}

void tst_OptionMenu::marksAfterReadBack()
{
    QFETCH(int, level);
    QFETCH(int, autoSwitch);
    MachineRig r;
    r.machine.image().NoiseGate_Level() = uint8_t(level);
    r.machine.image().Auto_Source_Switch() = uint8_t(autoSwitch);
    OptionMenu &m = r.window->optionMenu();
    m.noiseGateItem(2)->trigger(); // a mark the read-back must replace
    QVERIFY(r.connectAndSync());
    for (int n = 0; n < OptionMenu::kNoiseGateItems; ++n)
        QCOMPARE(m.noiseGateItem(n)->isChecked(), n == level);
    QCOMPARE(m.autoSwitchItem(1)->isChecked(), autoSwitch == 1);
    QCOMPARE(m.autoSwitchItem(0)->isChecked(), autoSwitch == 0);
    // Still one exclusive group for the user: the next choice is the only mark.
    m.noiseGateItem(1)->trigger();
    for (int n = 0; n < OptionMenu::kNoiseGateItems; ++n)
        QCOMPARE(m.noiseGateItem(n)->isChecked(), n == 1);
}

void tst_OptionMenu::systemReset()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.machine.image().Master_Volume() = 123; // the reset puts the defaults back
    QList<int> steps;
    connect(&r.window->link(), &LinkController::progressChanged, this, [&](int v) { steps << v; });
    r.answers.expect(QStringLiteral("确定要将当前机器复位到出厂模式？"));
    r.answers.answers << QMessageBox::Yes;

    r.window->optionMenu().item(1)->trigger();
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("确定要将当前机器复位到出厂模式？")});
    QCOMPARE(r.answers.shown.last().kind, QStringLiteral("question"));
    QCOMPARE(r.answers.shown.last().title, QStringLiteral("提示"));
    QCOMPARE(steps.mid(0, 8), (QList<int>{1, 1, 2, 3, 4, 5, 6, 7}));
    // The command first, then the read-back from block 0.
    QVERIFY(QTest::qWaitFor([&] { return r.framesWith(hex("06aa1f")) > 0; }, 10000));
    const QList<QByteArray> frames = r.machine.receivedFrames();
    QCOMPARE(frames.first(), hex("050101"));
    QCOMPARE(frames.at(1), hex("06aa00"));
    QVERIFY(QTest::qWaitFor([&] { return r.con.store.Param_Image == r.machine.image(); }, 5000));
    QCOMPARE(int(r.con.session.Link_State), 2);
    r.checkNoUnexpectedMessages();
}

void tst_OptionMenu::systemResetAnsweredNo()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.answers.expect(QStringLiteral("确定要将当前机器复位到出厂模式？"));
    r.answers.answers << QMessageBox::No;
    r.window->optionMenu().item(1)->trigger();
    QCOMPARE(r.answers.texts().size(), 1);
    QVERIFY(r.received(QByteArray()).isEmpty());

    // Not synchronised: not even asked.
    r.con.session.Link_State = 1;
    r.window->optionMenu().item(1)->trigger();
    QCOMPARE(r.answers.texts().size(), 1);
    r.checkNoUnexpectedMessages();
}

void tst_OptionMenu::systemResetUnpluggedDuringWait()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.answers.expect(QStringLiteral("确定要将当前机器复位到出厂模式？"));
    r.answers.answers << QMessageBox::Yes;
    r.answers.expect(QStringLiteral("设备断开！"));
    connect(&r.window->link(), &LinkController::progressChanged, this, [&](int v) {
        if (v == 3)
            r.machine.unplug();
    });
    r.window->optionMenu().item(1)->trigger();
    QCOMPARE(int(r.con.session.Link_State), 0);
    QCOMPARE(r.framesWith(hex("06aa")), 0);
    QCOMPARE(int(r.con.xfer.Sync_Countdown), 0);
    QVERIFY(r.ui().TickBar->isHidden());
    r.checkNoUnexpectedMessages();
}

// The question's event loop keeps ticking: a live read that started while it
// was open (as the one 2 s after a scene save) makes Yes a busy refusal.
void tst_OptionMenu::systemResetRefusedWhenTransferStartedDuringQuestion()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.answers.expect(QStringLiteral("确定要将当前机器复位到出厂模式？"));
    r.answers.answers << QMessageBox::Yes;
    r.answers.expect(QStringLiteral("正在传输数据，请稍候！"));
    r.answers.whileShown = [&](const QString &text) {
        if (!text.startsWith(QStringLiteral("确定")))
            return;
        r.con.xfer.LiveRead_Start_Countdown = 2;
        QVERIFY(QTest::qWaitFor([&] { return r.con.xfer.LiveRead_Countdown != 0; }, 5000));
    };
    r.window->optionMenu().item(1)->trigger();
    QCOMPARE(r.answers.texts(), (QStringList{QStringLiteral("确定要将当前机器复位到出厂模式？"),
                                             QStringLiteral("正在传输数据，请稍候！")}));
    QCOMPARE(r.framesWith(hex("0501")), 0);
    QVERIFY(r.con.xfer.Long_Job != LongJob::Reset);
    r.con.xfer.stopChains();
    r.checkNoUnexpectedMessages();
}

// While the reset waits, the menu's items do nothing: no store change, no frame.
void tst_OptionMenu::itemsRefusedDuringReset()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.answers.expect(QStringLiteral("确定要将当前机器复位到出厂模式？"));
    r.answers.answers << QMessageBox::Yes;
    OptionMenu &m = r.window->optionMenu();
    bool busyDuring = false;
    bool markKept = false;
    int sensitivityOpened = 0;
    connect(&m, &OptionMenu::sensitivityWanted, this, [&] { ++sensitivityOpened; });
    connect(&r.window->link(), &LinkController::progressChanged, this, [&](int v) {
        if (v != 4)
            return;
        busyDuring = m.busy();
        const int level = r.con.store.Param_Image.NoiseGate_Level();
        m.noiseGateItem(level == 5 ? 2 : 5)->trigger();
        markKept = r.con.store.Param_Image.NoiseGate_Level() == level && m.noiseGateItem(level)->isChecked();
        m.item(2)->trigger();
        m.item(1)->trigger(); // a second reset is not even asked
    });
    const QString refusal = QStringLiteral("正在传输数据，请稍候！");
    r.answers.expectedTexts << refusal << refusal << refusal;
    m.item(1)->trigger();
    QVERIFY(busyDuring);
    // Busy until the reset's read-back is over.
    QVERIFY(QTest::qWaitFor([&] { return !m.busy(); }, 10000));
    QCOMPARE(sensitivityOpened, 0);
    QVERIFY(markKept);
    QCOMPARE(r.framesWith(hex("0513")), 0);
    QCOMPARE(r.answers.texts().size(), 4);
    r.checkNoUnexpectedMessages();
}

QTEST_MAIN(tst_OptionMenu)
#include "tst_option_menu.moc"
