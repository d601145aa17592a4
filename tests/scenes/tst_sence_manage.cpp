// The scene manager against the simulated machine: ticking, save, recall and
// delete with their frames, texts and marks, the live read that follows a
// save, and what is refused when the link is not ready or a transfer runs.
#include "scenes/sence_manage.h"
#include "app/dialogs.h"
#include "tests/scenes/scene_rig.h"

using namespace kx;
using namespace kx::test;

class tst_SenceManage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so kxInitResources is called a single time for the whole
    // run; each test then builds its own SceneRig, so no machine or store state passes from one
    // test to the next.
    void initTestCase() { kxInitResources(); }
    void opensWithReportedNames_data();
    void opensWithReportedNames();
    void notSynchronisedOpensNothing();
    void tickingKeepsOneSlot();
    void save_data();
    void save();
    void saveThenLiveReadOffersFile();
    void recall();
    void recallReadBackWaitsForTransferStartedDuringNotice();
    void notOpenedWhileBusy();
    void deleteSlot_data();
    void deleteSlot();
    void refused_data();
    void refused();
};

namespace {
// Triggers the window's scene-manager action and returns whatever dialogs() holds afterwards; a
// null result means the window refused to open the dialog, which the refusal tests rely on.
SenceManage *openDialog(SceneRig &r)
{
    r.window->Sence_Sub1_Fun();
    return r.window->dialogs().sceneManager();
}
// Clicks the checkbox with a real mouse click so the dialog's own click handling runs; index is
// 0-based, and the frames below carry it as index + 1.
void tick(SenceManage *d, int index)
{
    QTest::mouseClick(d->form()->Check_S[size_t(index)], Qt::LeftButton);
}
} // namespace

// Each row runs the same checks with the window switched to Chinese or English before syncing.
void tst_SenceManage::opensWithReportedNames_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// Names as the machine reported them (a full 16-byte name has no NUL), marks
// by the reported flags, headers only in English.
void tst_SenceManage::opensWithReportedNames()
{
    QFETCH(bool, english);
    SceneRig r;
    // Set before the sync, so the store receives a name that fills all 16 bytes with no
    // terminating NUL and the dialog must stop at 16 bytes by itself.
    r.machine.setSceneName(3, QByteArray("ABCDEFGHIJKLMNOP"));
    r.window->applyLanguage(english);
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    QVERIFY(d);
    // Indices 1, 4 and 6 hold the rig machine's own names; index 6 is reported unflagged, so its
    // mark reads empty.
    QCOMPARE(d->form()->Edit_Sence_Name[1]->text(), QStringLiteral("Bass Boost"));
    QCOMPARE(d->form()->Edit_Sence_Name[3]->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(d->form()->Edit_Sence_Name[4]->text(), QStringLiteral("Show"));
    QCOMPARE(d->form()->Edit_Sence_Name[6]->text(), QStringLiteral("Mode7"));
    const QString mark = english ? QStringLiteral("Mark") : QStringLiteral("非空");
    const QString empty = english ? QStringLiteral("UnMark") : QStringLiteral("空");
    QCOMPARE(d->form()->Label_Mark[1]->text(), mark);
    QCOMPARE(d->form()->Label_Mark[3]->text(), mark);
    QCOMPARE(d->form()->Label_Mark[6]->text(), empty);
    // The second save button is shown only in English.
    QCOMPARE(d->form()->BT_SAVE_2->isHidden(), !english);
    QCOMPARE(d->form()->BT_CALL->text(), english ? QStringLiteral("Load") : QStringLiteral("调用"));
    QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
    // A second opening builds the dialog anew; the first is gone.
    QPointer<SenceManage> first = d;
    openDialog(r);
    QVERIFY(first.isNull());
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SenceManage::notSynchronisedOpensNothing()
{
    SceneRig r;
    // Without a sync the window shows only this notice and leaves no dialog behind.
    r.answers.expect(QStringLiteral("请先联机！"));
    QVERIFY(!openDialog(r));
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("请先联机！")});
}

void tst_SenceManage::tickingKeepsOneSlot()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    // Ticking 1 and then 3 leaves only 3 ticked; ticking 3 again clears it, so a state with no
    // slot ticked is reachable.
    tick(d, 1);
    tick(d, 3);
    for (int k = 0; k < 9; ++k)
        QCOMPARE(d->form()->Check_S[size_t(k)]->isChecked(), k == 3);
    tick(d, 3);
    for (int k = 0; k < 9; ++k)
        QVERIFY(!d->form()->Check_S[size_t(k)]->isChecked());
}

void tst_SenceManage::save_data()
{
    QTest::addColumn<bool>("english");
    // The data row's slot is the 0-based index that gets ticked; -1 ticks nothing.
    QTest::addColumn<int>("slot"); // index; -1 none ticked
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("sent"); // the 16 name bytes; empty: nothing sent
    QTest::addColumn<QString>("message");
    const QByteArray zeros(16, 0);
    // "Bass1" is 5 bytes, padded with 11 zeros to 16; index 2 goes out as slot number 3 in the
    // frame.
    QTest::newRow("Bass1 into slot 3") << false << 2 << "Bass1" << QByteArray("Bass1").append(zeros.left(11))
                                       << "场景保存成功!";
    QTest::newRow("Hi over Bass Boost zero-fills") << true << 1 << "Hi" << QByteArray("Hi").append(zeros.left(14))
                                                   << "Scence save success!";
    // Exactly 16 characters fill the field with no padding.
    QTest::newRow("16 characters fill the field") << false << 8 << "ABCDEFGHIJKLMNOP" << QByteArray("ABCDEFGHIJKLMNOP")
                                                  << "场景保存成功!";
    // Names must start with a letter; '[' and '_' lie between 'Z' and 'a' in ASCII, yet they are
    // still refused, as is the empty name.
    for (const char *bad : {"1abc", "_x", "[x", ""})
        QTest::newRow(qPrintable(QStringLiteral("name '%1'").arg(QLatin1String(bad)))) << false << 4 << bad << QByteArray()
                                                                                      << "场景名称格式不正确，要字母开头!";
    QTest::newRow("English name error") << true << 4 << "9" << QByteArray() << "Sence name error!";
    // With nothing ticked the notice stays Chinese even in English.
    QTest::newRow("none ticked, English: Chinese text") << true << -1 << "Abc" << QByteArray() << "请勾选对应的场景!";
}

void tst_SenceManage::save()
{
    QFETCH(bool, english);
    QFETCH(int, slot);
    QFETCH(QString, name);
    QFETCH(QByteArray, sent);
    QFETCH(QString, message);
    SceneRig r;
    r.window->applyLanguage(english);
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    // When nothing is ticked, index 4's field gets the name and its store entry is checked for
    // being left unchanged.
    const int k = slot < 0 ? 4 : slot;
    const QByteArray before(r.con.store.Scene_Names[k], 16);
    const uint8_t validBefore = r.con.store.Scene_Name_Valid[k];
    if (slot >= 0)
        tick(d, slot);
    d->form()->Edit_Sence_Name[size_t(k)]->setText(name);
    r.answers.expect(message);
    d->on_BT_SAVE_clicked();
    QCOMPARE(r.answers.texts(), QStringList{message});
    // Gives queued frames time to reach the simulated machine before they are counted.
    QTest::qWait(100);
    const QList<QByteArray> frames = r.received(hex("050e"));
    // A refused save sends no 05 0e frame, leaves the name and its flag as they were and arms no
    // live read.
    if (sent.isEmpty()) {
        QVERIFY(frames.isEmpty());
        QCOMPARE(QByteArray(r.con.store.Scene_Names[k], 16), before);
        QCOMPARE(r.con.store.Scene_Name_Valid[k], validBefore);
        QCOMPARE(int(r.con.xfer.LiveRead_Start_Countdown), 0);
        return;
    }
    // One frame: 05 0e, the 1-based slot number, then the 16 name bytes; for example "Bass1" at
    // index 2 gives 05 0e 03, then "Bass1" and 11 zeros.
    QCOMPARE(frames, QList<QByteArray>{hex("050e") + char(slot + 1) + sent});
    QCOMPARE(QByteArray(r.con.store.Scene_Names[slot], 16), sent);
    QCOMPARE(int(r.con.store.Scene_Name_Valid[slot]), 1);
    QCOMPARE(d->form()->Label_Mark[size_t(slot)]->text(), english ? QStringLiteral("Mark") : QStringLiteral("非空"));
    QCOMPARE(d->Selected_Scene_Slot, slot);
    // The machine's own copy, padded to 16 with zeros, shows the name really arrived and was
    // stored there.
    QCOMPARE(r.machine.sceneName(slot), sent.leftJustified(16, 0));
    // The slot's neighbour keeps its own name.
    if (slot + 1 < 9)
        QVERIFY(r.con.store.Scene_Names[slot + 1][0] != 0);
    QVERIFY(r.con.xfer.LiveRead_Start_Countdown > 0);
}

// About 2 s after a save the live settings are read and offered as a file;
// the file is the machine's live image byte for byte.
void tst_SenceManage::saveThenLiveReadOffersFile()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    tick(d, 2);
    d->form()->Edit_Sence_Name[2]->setText(QStringLiteral("Bass1"));
    r.answers.expect(QStringLiteral("场景保存成功!"));
    r.answers.files << r.path(QStringLiteral("after-save"));
    d->on_BT_SAVE_clicked();
    // Armed at 100 right after the save, with no 06 41 request sent yet, so the live read waits
    // for this countdown to run out.
    QCOMPARE(int(r.con.xfer.LiveRead_Start_Countdown), 100);
    QVERIFY(r.received(hex("0641")).isEmpty());
    // The offered file name gets ".SCE" appended; waits up to 15 s for it to appear.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(r.path(QStringLiteral("after-save.SCE"))); }, 15000));
    QVERIFY(r.idle());
    QCOMPARE(r.readFile(QStringLiteral("after-save.SCE")),
             QByteArray(reinterpret_cast<const char *>(r.machine.image().data()), 4096));
    // The whole read took exactly 32 requests starting 06 41, with none repeated.
    QCOMPARE(r.received(hex("0641")).size(), 32);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SenceManage::recall()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    tick(d, 8);
    // The read-back starts only once the message is closed.
    r.answers.expect(QStringLiteral("场景加载成功，请耐心等待参数更新!"));
    // With polling paused the recall frame still goes out, but no 06 aa read-back request is sent
    // until polling resumes.
    r.window->pausePolling();
    d->on_BT_CALL_clicked();
    QCOMPARE(int(r.con.xfer.Sync_Request), 1);
    // Index 8 goes out as slot 9: 05 0f 09.
    QVERIFY(QTest::qWaitFor([&] { return r.received(hex("050f")) == QList<QByteArray>{hex("050f09")}; }, 5000));
    QVERIFY(r.received(hex("06aa")).isEmpty());
    r.window->resumePolling();
    QVERIFY(QTest::qWaitFor([&] { return r.received(hex("06aa00")).size() == 1; }, 5000));
    QVERIFY(r.idle());
    // After the read-back the store's whole parameter image matches the machine's.
    QVERIFY(r.con.store.Param_Image == r.machine.image());
    QCOMPARE(d->Selected_Scene_Slot, 8);
}

// The machine has recalled; a live read that started while the notice was up
// runs to its end, and only then does the read-back bring the scene in.
void tst_SenceManage::recallReadBackWaitsForTransferStartedDuringNotice()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    tick(d, 1);
    r.answers.expect(QStringLiteral("场景加载成功，请耐心等待参数更新!"));
    r.answers.files << r.path(QStringLiteral("live"));
    // Runs while the recall notice is shown: it starts a live read almost at once and waits until
    // that read is actually under way, so a transfer is running when the notice closes.
    r.answers.whileShown = [&](const QString &) {
        r.con.xfer.LiveRead_Start_Countdown = 2;
        QVERIFY(QTest::qWaitFor([&] { return r.con.xfer.LiveRead_Countdown != 0; }, 5000));
    };
    const int sizeBefore = r.machine.receivedFrames().size();
    d->on_BT_CALL_clicked();
    // Unlike the plain recall, the request flag is still 0 when the call returns, because a live
    // read started while the notice was up.
    QCOMPARE(int(r.con.xfer.Sync_Request), 0);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(r.path(QStringLiteral("live.SCE"))); }, 15000));
    QVERIFY(QTest::qWaitFor([&] { return r.received(hex("06aa1f")).size() == 1; }, 10000));
    QVERIFY(r.idle());
    // Every live-read request went before the first read-back request.
    const QList<QByteArray> frames = r.machine.receivedFrames().mid(sizeBefore);
    // Scans only the frames sent since the recall, keeping the last 06 41 live-read request and
    // the first 06 aa read-back request.
    int lastLive = -1, firstSync = -1;
    for (int k = 0; k < frames.size(); ++k) {
        if (frames[k].startsWith(hex("0641")))
            lastLive = k;
        if (firstSync < 0 && frames[k].startsWith(hex("06aa")))
            firstSync = k;
    }
    QVERIFY(lastLive >= 0);
    QVERIFY2(firstSync > lastLive, qPrintable(QStringLiteral("%1 %2").arg(firstSync).arg(lastLive)));
    QVERIFY(r.con.store.Param_Image == r.machine.image());
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SenceManage::notOpenedWhileBusy()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    // A running file save makes the window refuse to open the dialog; the job is cleared again
    // before the rig is destroyed.
    r.con.xfer.Long_Job = LongJob::FileSave;
    r.answers.expect(QStringLiteral("正在传输数据，请稍候！"));
    QVERIFY(!openDialog(r));
    r.con.xfer.Long_Job = LongJob::None;
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SenceManage::deleteSlot_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes, Chinese") << false << int(QMessageBox::Yes);
    QTest::newRow("Yes, English") << true << int(QMessageBox::Yes);
    QTest::newRow("No") << false << int(QMessageBox::No);
}

void tst_SenceManage::deleteSlot()
{
    QFETCH(bool, english);
    QFETCH(int, answer);
    SceneRig r;
    r.window->applyLanguage(english);
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    tick(d, 1); // "Bass Boost"
    r.answers.expect(english ? QStringLiteral("Config Delect Sence") : QStringLiteral("请确认是否要删除当前场景"));
    // The scripted reply to the delete confirmation.
    r.answers.answers << QMessageBox::StandardButton(answer);
    d->on_BT_DEL_clicked();
    QTest::qWait(100);
    const bool yes = answer == QMessageBox::Yes;
    // Yes sends 05 11 02, slot index 1 as number 2; No sends nothing.
    QCOMPARE(r.received(hex("0511")), yes ? QList<QByteArray>{hex("051102")} : QList<QByteArray>{});
    QCOMPARE(int(r.con.store.Scene_Name_Valid[1]), yes ? 0 : 1);
    const QString mark = yes ? (english ? QStringLiteral("UnMark") : QStringLiteral("空"))
                             : (english ? QStringLiteral("Mark") : QStringLiteral("非空"));
    QCOMPARE(d->form()->Label_Mark[1]->text(), mark);
    // Deleting clears only the flag and the mark; the name text stays in the field.
    QCOMPARE(d->form()->Edit_Sence_Name[1]->text(), QStringLiteral("Bass Boost"));
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SenceManage::refused_data()
{
    // Six rows: each of save, recall and delete, once disconnected and once busy.
    QTest::addColumn<int>("action"); // 0 save, 1 recall, 2 delete
    QTest::addColumn<bool>("disconnect"); // else: a transfer runs
    for (int a = 0; a < 3; ++a) {
        const char *name = a == 0 ? "save" : a == 1 ? "recall" : "delete";
        QTest::newRow(qPrintable(QStringLiteral("%1, disconnected").arg(QLatin1String(name)))) << a << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, busy").arg(QLatin1String(name)))) << a << false;
    }
}

// Not synchronised or busy: the reason, and nothing changes.
void tst_SenceManage::refused()
{
    QFETCH(int, action);
    QFETCH(bool, disconnect);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    SenceManage *d = openDialog(r);
    tick(d, 4);
    d->form()->Edit_Sence_Name[4]->setText(QStringLiteral("Other"));
    const QByteArray name(r.con.store.Scene_Names[4], 16);
    if (disconnect) {
        // Pressing connect while connected disconnects, so the next action meets the not-connected
        // notice.
        r.window->on_BT_CONNECT_clicked();
        r.answers.expect(QStringLiteral("请先联机！"));
    } else {
        r.con.xfer.Long_Job = LongJob::SceneLoad;
        r.answers.expect(QStringLiteral("正在传输数据，请稍候！"));
    }
    if (action == 0)
        d->on_BT_SAVE_clicked();
    else if (action == 1)
        d->on_BT_CALL_clicked();
    else
        d->on_BT_DEL_clicked();
    // Cleared after the action so the busy state cannot outlast this test's checks.
    r.con.xfer.Long_Job = LongJob::None;
    QTest::qWait(100);
    QCOMPARE(r.answers.texts().size(), 1);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
    // Neither case sends a single frame, and the name, its flag, the read-back request and the
    // live-read countdown are all left as they were.
    QVERIFY(r.machine.receivedFrames().isEmpty());
    QCOMPARE(QByteArray(r.con.store.Scene_Names[4], 16), name);
    QCOMPARE(int(r.con.store.Scene_Name_Valid[4]), 1);
    QCOMPARE(int(r.con.xfer.Sync_Request), 0);
    QCOMPARE(int(r.con.xfer.LiveRead_Start_Countdown), 0);
}

QTEST_MAIN(tst_SenceManage)
#include "tst_sence_manage.moc"
