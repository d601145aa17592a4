// Scene files against the simulated machine: .SCE and .ALL saves equal to the
// machine's images, atomic saves that keep the old file on failure, the size
// check of loads, loads that leave the machine equal to the file and end in a
// read-back, one transfer at a time, and a clean end when the link goes.
#include "tests/scenes/scene_rig.h"

#include <QDir>
#include <QSignalSpy>
#include <csignal>
#include <sys/resource.h>

using namespace kx;
using namespace kx::test;

class tst_SceneFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void save_data();
    void save();
    void saveGivesUpOnSilentMachine();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void loadRefusesWrongSize_data();
    void loadRefusesWrongSize();
    void load_data();
    void load();
    void secondTransferRefusedDuringLoad();
    void linkGoesDuringTransfer_data();
    void linkGoesDuringTransfer();
    void closeDuringTransfer_data();
    void closeDuringTransfer();
    void notSynchronised();
};

namespace {
// Copies exactly 4096 bytes from the image's data pointer, the same size that the .SCE save
// compares and that the load size check accepts, so a ParamImage must hold at least that many
// bytes.
QByteArray imageBytes(const ParamImage &img) { return QByteArray(reinterpret_cast<const char *>(img.data()), 4096); }

// Joins the nine scene images in slot order 0 to 8, giving 9 × 4096 = 36864 bytes, the size of an
// .ALL file; a scene stored in the wrong slot shows up as a mismatch at its offset.
QByteArray machineScenes(const SimulatedMachine &m)
{
    QByteArray all;
    for (int k = 0; k < 9; ++k)
        all += imageBytes(m.sceneImage(k));
    return all;
}

// Runs `f` once, `ms` after the current transfer has started.
void later(int ms, std::function<void()> f) { QTimer::singleShot(ms, std::move(f)); }
} // namespace

// Each row pairs the name typed into the save dialog with the name expected on disc: a name
// without a suffix gets .SCE or .ALL appended, and a suffix already typed is kept in its own case.
void tst_SceneFiles::save_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<double>("drop");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow(".SCE, clean line") << false << 0.0 << "live.SCE" << "live.SCE";
    // With a fifth of the reports lost, the read must still end with the same bytes, only later.
    QTest::newRow(".SCE, 20% of reports dropped") << false << 0.2 << "live.SCE" << "live.SCE";
    QTest::newRow(".SCE, suffix added") << false << 0.0 << "live" << "live.SCE";
    QTest::newRow(".SCE, lower-case suffix kept") << false << 0.0 << "live.sce" << "live.sce";
    QTest::newRow(".ALL, clean line") << true << 0.0 << "car.ALL" << "car.ALL";
    QTest::newRow(".ALL, 20% of reports dropped") << true << 0.2 << "car" << "car.ALL";
}

// The file holds the machine's image(s) byte for byte; the live read never
// touches Param_Image.
void tst_SceneFiles::save()
{
    QFETCH(bool, all);
    QFETCH(double, drop);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    SceneRig r;
    // Set before syncing, so the console takes this value of 77 into its own image.
    r.machine.image().CH_Volume(3) = 77; // the machine differs from the console
    // Every scene k gets its own delay value on channel k, so two scenes swapped in the .ALL file
    // would not compare equal.
    for (int k = 0; k < 9; ++k)
        r.machine.sceneImage(k).CH_Delay(k) = uint16_t(100 + k);
    QVERIFY(r.connectAndSync());
    // Changed after the sync, so at save time the machine holds 78 while the console still holds
    // 77; a file holding 78 proves the save read the machine rather than copying the console.
    r.machine.image().CH_Volume(3) = 78;
    // A fixed seed makes the dropped reports the same on every run.
    r.machine.setSeed(5);
    r.machine.setDropRate(drop);
    // Snapshot taken before the save; the .SCE branch compares against it afterwards.
    const ParamImage console = r.con.store.Param_Image;
    r.answers.files << r.path(typed);
    QSignalSpy saved(&r.files(), &SceneFiles::saveFinished);
    if (all)
        r.window->Sence_Sub4_Fun();
    else
        r.window->Sence_Sub2_Fun();
    // The progress bar must be visible right after the menu call returns, before the read has
    // finished.
    QVERIFY(!r.window->form()->TickBar->isHidden());
    // wait() returns false if saveFinished does not come within 60 s, which fails the row instead
    // of hanging.
    QVERIFY(saved.wait(60000));
    QCOMPARE(saved.first().first().toBool(), true);
    QVERIFY(r.idle());
    // The save dialog opens over the main window.
    QCOMPARE(r.answers.fileDialogParents, QList<QWidget *>{r.window.get()});
    const QByteArray file = r.readFile(written);
    if (all) {
        QCOMPARE(file.size(), 36864);
        QCOMPARE(file, machineScenes(r.machine));
        // The first and last read requests bound the .ALL read: scene 0 block 0 through scene 8
        // block 0x1f, the same nine scenes of 32 blocks that the load test writes with 05 15.
        QCOMPARE(r.received(hex("0615")).first(), hex("06150000"));
        QCOMPARE(r.received(hex("0615")).last(), hex("0615081f"));
    } else {
        QCOMPARE(file.size(), 4096);
        QCOMPARE(file, imageBytes(r.machine.image()));
        QVERIFY(r.con.store.Param_Image == console);
    }
    QVERIFY(r.window->form()->TickBar->isHidden());
    // Only the written file remains in the folder, so no copy is left under the typed name or any
    // other name.
    QCOMPARE(QDir(r.dir.path()).entryList(QDir::Files), QStringList{written});
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

// A request unanswered through 10 repeats ends the read: one notice, no file
// dialog, nothing busy.
void tst_SceneFiles::saveGivesUpOnSilentMachine()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    // From here on the machine answers nothing, so every request runs out of repeats.
    r.machine.setFailureMode(SimulatedMachine::FailureMode::NeverAnswered);
    r.answers.files << r.path(QStringLiteral("never.SCE"));
    r.answers.expect(QStringLiteral("读取机器数据失败！"));
    QSignalSpy saved(&r.files(), &SceneFiles::saveFinished);
    r.window->Sence_Sub2_Fun();
    QVERIFY(saved.wait(15000));
    QCOMPARE(saved.first().first().toBool(), false);
    // Eleven identical requests are expected: the first one and its 10 repeats, after which the
    // read gives up.
    QCOMPARE(r.received(hex("0641")), QList<QByteArray>() << [] {
        QList<QByteArray> l;
        for (int k = 0; k < 11; ++k)
            l << hex("064100");
        return l;
    }());
    QCOMPARE(r.answers.files.size(), 1); // no file dialog
    QVERIFY(!r.con.xfer.busy());
    QVERIFY(r.window->form()->TickBar->isHidden());
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("读取机器数据失败！")});
}

void tst_SceneFiles::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("cancel");
    // The rows cover a write that fails for each file kind, and a cancelled dialog, which is given
    // no file name.
    QTest::newRow(".SCE, file size limit") << false << false;
    QTest::newRow(".ALL, file size limit") << true << false;
    QTest::newRow(".SCE, dialog cancelled") << false << true;
}

// A save that cannot write every byte (a full disc, here a file size limit
// that stops root too) leaves the old file byte-identical and no temporary
// file; a cancelled dialog says nothing.
void tst_SceneFiles::failedSaveKeepsOldFile()
{
    QFETCH(bool, all);
    QFETCH(bool, cancel);
    SceneRig r;
    const QString name = all ? QStringLiteral("old.ALL") : QStringLiteral("old.SCE");
    // The old file has the right size for its kind, so only the failed write, not the size, can
    // make the save fail.
    const QByteArray old = pattern(all ? 36864 : 4096, 3);
    QVERIFY(r.writeFile(name, old));
    r.con.xfer.LiveRead_Image[100] = 0x5A;
    r.con.store.Scene_Images[4][100] = 0x5A;
    if (!cancel) {
        r.answers.files << r.path(name);
        r.answers.expect(QStringLiteral("场景文件保存失败！"));
    }
    QSignalSpy saved(&r.files(), &SceneFiles::saveFinished);

    // The soft file size limit drops to 1000 bytes, below both 4096 and 36864, so every save hits
    // it partway through; SIGXFSZ is ignored so that the oversized write returns an error instead
    // of killing the test process.
    struct rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 1000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The save functions are called directly, without a machine read or connect, so only the file
    // writing is under test.
    if (all)
        r.files().AllFileSave();
    else
        r.files().SingleFileSave();
    // The limit and the signal handler are restored straight after the call and before any check,
    // so that readFile and later rows are not capped.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(r.readFile(name), old);
    // Hidden entries are listed too, so a leftover dot-named temporary file would also fail the
    // comparison.
    QCOMPARE(QDir(r.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // A cancelled dialog emits no saveFinished at all; a failed write emits it once with false.
    QCOMPARE(saved.size(), cancel ? 0 : 1);
    if (!cancel)
        QCOMPARE(saved.first().first().toBool(), false);
    QCOMPARE(r.answers.texts(), cancel ? QStringList{} : QStringList{QStringLiteral("场景文件保存失败！")});
    QVERIFY(!r.con.xfer.busy());
}

void tst_SceneFiles::loadRefusesWrongSize_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("size"); // -1 a directory, -2 no such file
    // .SCE sizes sit one byte either side of 4096, along with 0, the .ALL size, a directory and a
    // missing file; the .ALL rows mirror this around 36864.
    for (int size : {0, 4095, 4097, 36864, -1, -2})
        QTest::newRow(qPrintable(QStringLiteral(".SCE of %1").arg(size))) << false << size;
    for (int size : {0, 4096, 36863, 36865, -1})
        QTest::newRow(qPrintable(QStringLiteral(".ALL of %1").arg(size))) << true << size;
}

void tst_SceneFiles::loadRefusesWrongSize()
{
    QFETCH(bool, all);
    QFETCH(int, size);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    const QString name = all ? QStringLiteral("f.ALL") : QStringLiteral("f.SCE");
    // For -2 nothing is created, yet the dialog still returns the path, so the load meets a file
    // that does not exist.
    if (size >= 0)
        QVERIFY(r.writeFile(name, pattern(size, 1)));
    else if (size == -1)
        QVERIFY(QDir(r.dir.path()).mkdir(name));
    // The console's live image, its scenes and the machine's image are copied first, so the checks
    // can show that a refused load changed none of them.
    const ParamImage live = r.con.store.Param_Image;
    const auto scenes = r.con.store.Scene_Images;
    const ParamImage machine = r.machine.image();
    r.answers.files << r.path(name);
    r.answers.expect(QStringLiteral("场景文件大小不正确！"));
    if (all)
        r.window->Sence_Sub5_Fun();
    else
        r.window->Sence_Sub3_Fun();
    QTest::qWait(100);
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("场景文件大小不正确！")});
    // No frame at all reached the machine, so the size check runs before anything is sent.
    QVERIFY(r.machine.receivedFrames().isEmpty());
    QVERIFY(r.con.store.Param_Image == live);
    QVERIFY(r.con.store.Scene_Images == scenes);
    QVERIFY(r.machine.image() == machine);
    QVERIFY(!r.con.xfer.busy());
    QVERIFY(!r.con.Editors_Held);
}

void tst_SceneFiles::load_data()
{
    QTest::addColumn<bool>("all");
    // Only the success text depends on the language: both file kinds share one English text, while
    // the Chinese texts differ by kind.
    QTest::addColumn<bool>("english");
    QTest::newRow(".SCE") << false << false;
    QTest::newRow(".SCE, English") << false << true;
    QTest::newRow(".ALL") << true << false;
    QTest::newRow(".ALL, English") << true << true;
}

// The machine ends byte-identical to the file, the blocks went in order, the
// message comes, and the read-back brings the machine's image back.
void tst_SceneFiles::load()
{
    QFETCH(bool, all);
    QFETCH(bool, english);
    SceneRig r;
    r.window->applyLanguage(english);
    QVERIFY(r.connectAndSync());
    // A .SCE load ends in a read-back that repairs values the console cannot
    // show, so its file holds a valid image; scenes are any bytes.
    ParamImage valid = r.machine.defaultImage();
    // Ten channels get volumes 300 to 525 in steps of 25 and delays 0 to 540; each EQ gain
    // (c*31+b)%301 stays within 0 to 300, for example c=9, b=30 gives 309 % 301 = 8.
    for (int c = 0; c < 10; ++c) {
        valid.CH_Volume(c) = uint16_t(300 + 25 * c);
        valid.CH_Delay(c) = uint16_t(60 * c);
        for (int b = 0; b < 31; ++b)
            valid.EQ_Gain(c, b) = uint16_t((c * 31 + b) % 301);
    }
    // An .ALL file can be any pattern, since the read-back that follows only concerns the live
    // image.
    const QByteArray file = all ? pattern(36864, 9) : imageBytes(valid);
    const QString name = all ? QStringLiteral("in.ALL") : QStringLiteral("in.SCE");
    QVERIFY(r.writeFile(name, file));
    r.answers.files << r.path(name);
    const QString done = english ? QStringLiteral("Load file success,please wait update")
                         : all   ? QStringLiteral("全部场景加载完成，确定后系统将自动同步数据")
                                 : QStringLiteral("单个场景加载完成，确定后系统将自动同步数据");
    r.answers.expect(done);
    QSignalSpy finished(&r.files(), &SceneFiles::loadFinished);
    if (all)
        r.window->Sence_Sub5_Fun();
    else
        r.window->Sence_Sub3_Fun();
    // This is checked straight after the call with no wait, so loadFinished has already been
    // emitted by the time the menu function returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(r.answers.texts(), QStringList{done});
    QVERIFY(r.idle());

    QList<QByteArray> expected;
    if (all) {
        for (int s = 0; s < 9; ++s)
            for (int b = 0; b < 32; ++b)
                expected << hex("0515") + char(s) + char(b) + file.mid(4096 * s + 128 * b, 128);
        QCOMPARE(r.received(hex("0515")), expected);
        QCOMPARE(machineScenes(r.machine), file);
    } else {
        for (int b = 0; b < 32; ++b)
            expected << hex("0541") + char(b) + file.mid(128 * b, 128);
        QCOMPARE(r.received(hex("0541")), expected);
        QByteArray want = file;
        want[0] = char(r.machine.image()[0]); // byte 0 is the machine's firmware version
        QCOMPARE(imageBytes(r.machine.image()), want);
    }
    // The read-back after the message: the console holds what the machine holds.
    QCOMPARE(r.received(hex("06aa00")).size(), 1);
    // After the read-back, the console's live image equals the machine's, including the firmware
    // byte the machine kept.
    QVERIFY(r.con.store.Param_Image == r.machine.image());
    QCOMPARE(int(r.con.session.Link_State), 2);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

// During a load every other transfer is refused and the editors send nothing.
void tst_SceneFiles::secondTransferRefusedDuringLoad()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    QVERIFY(r.writeFile(QStringLiteral("in.SCE"), pattern(4096, 2)));
    r.answers.files << r.path(QStringLiteral("in.SCE"));
    r.answers.expect(QStringLiteral("单个场景加载完成，确定后系统将自动同步数据"));
    const QString busy = QStringLiteral("正在传输数据，请稍候！");
    // Five busy notices are expected, one for each of the five transfer calls made in the timer;
    // the slider move gets no notice and, as 050d shows, sends nothing.
    for (int k = 0; k < 5; ++k)
        r.answers.expect(busy);
    // The timer fires 30 ms in, while the load started at the call below is still running.
    later(30, [&] {
        r.window->Sence_Sub2_Fun();
        r.window->Sence_Sub3_Fun();
        r.window->Sence_Sub4_Fun();
        r.window->Sence_Sub5_Fun();
        r.window->Option_Sub5_Fun();
        r.window->form()->Slider_Total_Bar->setValue(100);
    });
    r.window->Sence_Sub3_Fun();
    QVERIFY(r.idle());
    QCOMPARE(r.answers.fileDialogParents.value(0), r.window.get());
    QCOMPARE(r.answers.texts().count(busy), 5);
    QVERIFY(r.received(hex("0641")).isEmpty());
    QVERIFY(r.received(hex("0615")).isEmpty());
    QVERIFY(r.received(hex("050d")).isEmpty());
    // The attempts during the load did not disturb it: all 32 blocks still went out.
    QCOMPARE(r.received(hex("0541")).size(), 32);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SceneFiles::linkGoesDuringTransfer_data()
{
    QTest::addColumn<int>("transfer"); // Sence_Sub2_Fun .. Sence_Sub5_Fun
    QTest::addColumn<bool>("unplug");  // else the user disconnects
    QTest::addColumn<QString>("failure");
    QTest::newRow(".SCE save, unplugged") << 2 << true << "读取机器数据失败！";
    QTest::newRow(".SCE load, unplugged") << 3 << true << "场景加载失败！";
    QTest::newRow(".ALL save, unplugged") << 4 << true << "读取机器数据失败！";
    QTest::newRow(".ALL load, unplugged") << 5 << true << "场景加载失败！";
    QTest::newRow(".ALL load, disconnected") << 5 << false << "场景加载失败！";
}

// One notice, no success text, no read-back, nothing left running.
void tst_SceneFiles::linkGoesDuringTransfer()
{
    QFETCH(int, transfer);
    QFETCH(bool, unplug);
    QFETCH(QString, failure);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    QVERIFY(r.writeFile(QStringLiteral("in.SCE"), pattern(4096, 2)));
    QVERIFY(r.writeFile(QStringLiteral("in.ALL"), pattern(36864, 2)));
    r.answers.files << r.path(transfer == 3 ? QStringLiteral("in.SCE") : QStringLiteral("in.ALL"));
    r.answers.expect(failure);
    const auto cut = [&] {
        if (unplug)
            r.machine.unplug();
        else
            r.window->on_BT_CONNECT_clicked();
    };
    // The cut comes after 10 frames for .SCE transfers and after 40 for .ALL, which is past the 32
    // blocks of the first scene.
    const int blocksBefore = transfer <= 3 ? 10 : 40;
    QObject::connect(&r.machine, &SimulatedMachine::frameReceived, &r.machine, [&](const QByteArray &) {
        if (r.machine.receivedFrames().size() == blocksBefore)
            QTimer::singleShot(0, cut);
    });
    switch (transfer) {
    case 2: r.window->Sence_Sub2_Fun(); break;
    case 3: r.window->Sence_Sub3_Fun(); break;
    case 4: r.window->Sence_Sub4_Fun(); break;
    default: r.window->Sence_Sub5_Fun(); break;
    }
    QVERIFY(QTest::qWaitFor([&] { return !r.answers.texts().isEmpty(); }, 20000));
    QVERIFY(r.idle());
    QTest::qWait(300);
    QCOMPARE(r.answers.texts(), QStringList{failure});
    QVERIFY(r.received(hex("06aa")).isEmpty());
    QVERIFY(r.window->form()->TickBar->isHidden());
    QVERIFY(!r.con.Editors_Held);
    // All three countdowns are back at zero, so no read or sync is left counting after the
    // failure.
    QCOMPARE(int(r.con.xfer.LiveRead_Countdown + r.con.xfer.SceneRead_Countdown + r.con.xfer.Sync_Countdown), 0);
    QCOMPARE(r.answers.files.size(), transfer == 2 || transfer == 4 ? 1 : 0); // no save dialog
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

void tst_SceneFiles::closeDuringTransfer_data()
{
    QTest::addColumn<bool>("load");
    QTest::addColumn<int>("answer");
    QTest::newRow("save running, No") << false << int(QMessageBox::No);
    QTest::newRow("save running, Yes") << false << int(QMessageBox::Yes);
    QTest::newRow("load running, Yes") << true << int(QMessageBox::Yes);
}

// Closing asks first; on consent the transfer stops quietly.
void tst_SceneFiles::closeDuringTransfer()
{
    QFETCH(bool, load);
    QFETCH(int, answer);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    QVERIFY(r.writeFile(QStringLiteral("in.ALL"), pattern(36864, 2)));
    r.answers.files << r.path(QStringLiteral("in.ALL"));
    r.answers.expect(QStringLiteral("正在传输数据，确定要退出吗？"));
    r.answers.answers << QMessageBox::StandardButton(answer);
    bool closed = false;
    if (load) {
        // A load keeps the menu call busy until it ends, so the close is scheduled 100 ms in;
        // fewer than 288 (9 × 32) frames sent shows the load was cut short.
        later(100, [&] { closed = r.window->close(); });
        r.window->Sence_Sub5_Fun();
        QVERIFY(r.received(hex("0515")).size() < 288);
    } else {
        r.window->Sence_Sub4_Fun();
        // For a save, the test waits until at least three scene blocks have been read and then
        // closes directly.
        QVERIFY(QTest::qWaitFor([&] { return r.con.xfer.SceneRead_Block >= 3; }, 5000));
        closed = r.window->close();
    }
    QCOMPARE(closed, answer == QMessageBox::Yes);
    // The transfer is still busy exactly when the window refused to close.
    QCOMPARE(r.con.xfer.busy(), !closed);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
    // Only the close question was shown: stopping after consent adds no failure notice.
    QCOMPARE(r.answers.texts().size(), 1);
}

void tst_SceneFiles::notSynchronised()
{
    // Without connectAndSync, each of the four scene functions shows the same single notice and
    // starts no transfer.
    SceneRig r;
    for (int k = 0; k < 4; ++k)
        r.answers.expect(QStringLiteral("请先联机！"));
    r.window->Sence_Sub2_Fun();
    r.window->Sence_Sub3_Fun();
    r.window->Sence_Sub4_Fun();
    r.window->Sence_Sub5_Fun();
    QCOMPARE(r.answers.texts().size(), 4);
    QVERIFY(r.answers.unexpected.isEmpty());
    QVERIFY(!r.con.xfer.busy());
}

QTEST_MAIN(tst_SceneFiles)
#include "tst_scene_files.moc"
