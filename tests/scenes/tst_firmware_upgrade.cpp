// Firmware upgrade against the simulated machine: the frames for files at
// the frame boundaries, answers that come twice, late, refused or not at all
// (each answer attributed to a frame by when it arrived), a machine that
// refuses everything, the file checks, late acknowledgements, link loss and
// closing during an upgrade.
#include "tests/scenes/scene_rig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QSignalSpy>
#include <QTimer>

using namespace kx;
using namespace kx::test;

class tst_FirmwareUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void frames_data();
    void frames();
    void answersAttributedByTime_data();
    void answersAttributedByTime();
    void lossyLineStillExact();
    void refusedEveryFrame();
    void fileCheck_data();
    void fileCheck();
    void acknowledgementWhenIdleIgnored();
    void linkGoesDuringUpgrade_data();
    void linkGoesDuringUpgrade();
    void closeDuringUpgrade();
};

namespace {
QByteArray firmwareFile(int size, int seed)
{
    QByteArray f = pattern(size, seed);
    f.replace(0, std::min(size, 3), QByteArray("MVO").left(std::min(size, 3)));
    return f;
}

QByteArray padded(const QByteArray &file)
{
    const int frames = (file.size() + 511) / 512;
    return file + QByteArray(frames * 512 - file.size(), char(0xFF));
}

// Frame number of a received 05 B0 payload.
int frameNumber(const QByteArray &p) { return (uint8_t(p[2]) << 8) | uint8_t(p[3]); }

// When each firmware frame left the console (first copy and number of
// copies, by frame number) and when the machine's acceptances of each frame
// left the machine, on one clock. Installed as the frame writer's gate, in
// front of the gate that was there, and taken out again on destruction.
class FirmwareTimeline : public FrameGate
{
public:
    FirmwareTimeline(FrameWriter &writer, SimulatedMachine &machine) : writer_(writer), next_(writer.gate())
    {
        clock_.start();
        writer_.setGate(this);
        QObject::connect(&machine, &SimulatedMachine::firmwareAnswerSent, &context_, [this](int frame, bool accepted) {
            if (accepted && !acceptedAt.contains(frame))
                acceptedAt.insert(frame, clock_.nsecsElapsed());
        });
    }
    ~FirmwareTimeline() override { writer_.setGate(next_); }

    bool holds(const uint8_t *payload, int length) override
    {
        if (length >= 4 && payload[0] == 0x05 && payload[1] == 0xB0) {
            const int n = (payload[2] << 8) | payload[3];
            if (!firstSentAt.contains(n))
                firstSentAt.insert(n, clock_.nsecsElapsed());
            ++copies[n];
            order << n;
        }
        return next_ && next_->holds(payload, length);
    }

    QMap<int, qint64> firstSentAt; // frame number (0xFFFF for the last) -> ns
    QMap<int, int> copies;
    QList<int> order;              // frame numbers in the order they were written
    QMap<int, qint64> acceptedAt;  // frame number -> ns of its first acceptance

private:
    FrameWriter &writer_;
    FrameGate *next_;
    QElapsedTimer clock_;
    QObject context_;
};

// Starts the upgrade with `file` and waits for its end, on the console's own
// poll tick (its 600 ms resend is 30 ticks; the machine answers a frame no
// sooner than 45.3 ms after it was written).
bool runUpgrade(SceneRig &r, const QByteArray &file, QSignalSpy &finished)
{
    if (!r.writeFile(QStringLiteral("fw.Kestrix"), file))
        return false;
    r.answers.files << r.path(QStringLiteral("fw.Kestrix"));
    QEventLoop loop;
    QObject::connect(&r.firmware(), &FirmwareUpgrade::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    r.window->Option_Sub5_Fun();
    if (finished.isEmpty())
        loop.exec();
    return !finished.isEmpty();
}
} // namespace

void tst_FirmwareUpgrade::frames_data()
{
    QTest::addColumn<int>("size");
    for (int size : {3, 512, 513, 1024, 1025, 1024 * 1024})
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << size;
}

// Frames 0, 1, ... and the last numbered 0xFFFF, each with its 512 bytes
// (0xFF beyond the file); the machine installs exactly the file; then the
// message and the read-back.
void tst_FirmwareUpgrade::frames()
{
    QFETCH(int, size);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    const QByteArray file = firmwareFile(size, size % 251);
    const QString done = QStringLiteral("升级文件传输完成，请耐心等待机器自动更新固件(5秒钟)!");
    r.answers.expect(done);
    QSignalSpy finished(&r.firmware(), &FirmwareUpgrade::finished);
    QVERIFY(runUpgrade(r, file, finished));
    QCOMPARE(finished.first().first().toBool(), true);

    const QList<QByteArray> sent = r.received(hex("05b0"));
    const int frames = (size + 511) / 512;
    QCOMPARE(sent.size(), frames);
    const QByteArray image = padded(file);
    for (int n = 0; n < frames; ++n) {
        QCOMPARE(frameNumber(sent[n]), n == frames - 1 ? 0xFFFF : n);
        QCOMPARE(sent[n].mid(4), image.mid(512 * n, 512));
    }
    QCOMPARE(r.machine.installedFirmware(), image);
    QVERIFY(r.idle());
    QCOMPARE(r.answers.texts(), QStringList{done});
    QCOMPARE(r.received(hex("06aa00")).size(), 1);
    QCOMPARE(int(r.con.session.Link_State), 2);
    QVERIFY(!r.con.Editors_Held);
    if (size == 1024 * 1024)
        QCOMPARE(r.window->form()->TickBar->maximum(), 100);
}

void tst_FirmwareUpgrade::answersAttributedByTime_data()
{
    QTest::addColumn<int>("twice");     // frame whose every acceptance comes twice; -1 none
    QTest::addColumn<int>("slow");      // frame whose first acceptance comes after 900 ms; -1 none
    QTest::addColumn<int>("refused");   // frame whose first copy is refused; -1 none
    QTest::addColumn<double>("lost");   // share of answers lost
    // 40 frames: 0 .. 38, then the last as 0xFFFF.
    QTest::newRow("a frame answered twice") << 7 << -1 << -1 << 0.0;
    QTest::newRow("a slow answer, after the resend, then the resend's") << -1 << 7 << -1 << 0.0;
    QTest::newRow("a refusal right after a doubled answer") << 6 << -1 << 7 << 0.0;
    QTest::newRow("the second-to-last frame refused") << -1 << -1 << 38 << 0.0;
    QTest::newRow("the second-to-last refused after a doubled answer") << 37 << -1 << 38 << 0.0;
    QTest::newRow("10 % of the answers lost") << -1 << -1 << -1 << 0.10;
}

// Answers carry no frame number. Whatever the machine's answers do, the
// machine ends up with the file byte for byte and the console says so; no
// frame (and not the last) leaves before the machine accepted the one before
// it, and none goes more than ten times.
void tst_FirmwareUpgrade::answersAttributedByTime()
{
    QFETCH(int, twice);
    QFETCH(int, slow);
    QFETCH(int, refused);
    QFETCH(double, lost);
    SceneRig r;
    r.machine.setPaced(true);
    QVERIFY(r.connectAndSync());
    r.machine.setSeed(5);
    if (twice >= 0)
        r.machine.setFirmwareAckTwice(twice);
    if (slow >= 0)
        r.machine.setFirmwareAckDelay(slow, 900);
    if (refused >= 0)
        r.machine.refuseFirmwareFrame(refused, 1);
    r.machine.setFirmwareAckLoss(lost);
    FirmwareTimeline timeline(r.con.writer, r.machine);

    const int frames = 40;
    const QByteArray file = firmwareFile(frames * 512 - 100, 9);
    const QString done = QStringLiteral("升级文件传输完成，请耐心等待机器自动更新固件(5秒钟)!");
    r.answers.expect(done);
    QSignalSpy finished(&r.firmware(), &FirmwareUpgrade::finished);
    QVERIFY(runUpgrade(r, file, finished));
    QVERIFY(r.idle());

    QStringList order;
    for (int n : timeline.order)
        order << (n == 0xFFFF ? QStringLiteral("last") : QString::number(n));
    const QByteArray sentOrder = order.join(QLatin1Char(' ')).toLatin1();
    QVERIFY2(finished.first().first().toBool(), sentOrder.constData());
    QCOMPARE(r.answers.texts(), QStringList{done});
    QCOMPARE(r.machine.installedFirmware(), padded(file));

    for (int n = 1; n < frames; ++n) {
        const int number = n == frames - 1 ? 0xFFFF : n;
        QVERIFY2(timeline.firstSentAt.contains(number), sentOrder.constData());
        QVERIFY2(timeline.acceptedAt.contains(n - 1), qPrintable(QStringLiteral("frame %1 never accepted").arg(n - 1)));
        QVERIFY2(timeline.acceptedAt[n - 1] < timeline.firstSentAt[number],
                 qPrintable(QStringLiteral("frame %1 left %2 ms before frame %3 was accepted: %4")
                                .arg(n)
                                .arg((timeline.acceptedAt[n - 1] - timeline.firstSentAt[number]) / 1e6, 0, 'f', 1)
                                .arg(n - 1)
                                .arg(QString::fromLatin1(sentOrder))));
    }
    for (auto it = timeline.copies.cbegin(); it != timeline.copies.cend(); ++it)
        QVERIFY2(it.value() <= FirmwareUpgrade::kMaxSends, qPrintable(QString::number(it.key())));
    if (refused >= 0)
        QVERIFY(timeline.copies.value(refused) >= 2);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

// 10 % of the acknowledgements lost, two refusals of one frame, one more
// refusal, a frame answered after 900 ms (so a second copy goes out and both
// are answered) and a frame whose answer comes twice: the machine still holds
// the file byte for byte, and no frame was skipped.
void tst_FirmwareUpgrade::lossyLineStillExact()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    r.machine.setSeed(3);
    r.machine.setDropRate(0.10);
    r.machine.refuseFirmwareFrame(3, 2);
    r.machine.refuseFirmwareFrame(17, 1);
    r.machine.setFirmwareAckDelay(9, 900);
    r.machine.setFirmwareAckTwice(25);
    const QByteArray file = firmwareFile(40 * 512 - 100, 7);
    r.answers.expect(QStringLiteral("升级文件传输完成，请耐心等待机器自动更新固件(5秒钟)!"));
    QSignalSpy finished(&r.firmware(), &FirmwareUpgrade::finished);
    QVERIFY(runUpgrade(r, file, finished));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(r.machine.installedFirmware(), padded(file));

    // Frame numbers never go back and never jump.
    int last = -1;
    int copiesOf9 = 0;
    for (const QByteArray &p : r.received(hex("05b0"))) {
        const int n = frameNumber(p);
        if (n == 0xFFFF)
            break;
        QVERIFY2(n == last || n == last + 1, qPrintable(QStringLiteral("%1 after %2").arg(n).arg(last)));
        last = n;
        copiesOf9 += n == 9;
    }
    QCOMPARE(last, 38);
    QVERIFY(copiesOf9 >= 2);
    QCOMPARE(frameNumber(r.received(hex("05b0")).last()), 0xFFFF);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

// A machine that refuses every frame: ten copies of frame 0, then the
// failure notice; never the last frame, never the success text.
void tst_FirmwareUpgrade::refusedEveryFrame()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    r.machine.setFirmwareRefusals(-1);
    r.answers.expect(QStringLiteral("固件升级失败！"));
    QSignalSpy finished(&r.firmware(), &FirmwareUpgrade::finished);
    QVERIFY(runUpgrade(r, firmwareFile(5000, 1), finished));
    QCOMPARE(finished.first().first().toBool(), false);
    QTest::qWait(200);
    const QList<QByteArray> sent = r.received(hex("05b0"));
    QCOMPARE(sent.size(), 10);
    for (const QByteArray &p : sent)
        QCOMPARE(frameNumber(p), 0);
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("固件升级失败！")});
    QVERIFY(!r.con.xfer.busy());
    QVERIFY(!r.con.Editors_Held);
    QVERIFY(r.window->form()->TickBar->isHidden());
    QVERIFY(r.received(hex("06aa")).isEmpty());
}

void tst_FirmwareUpgrade::fileCheck_data()
{
    QTest::addColumn<QByteArray>("file"); // "dir": a directory; "cancel": no file chosen
    QTest::addColumn<QString>("message");
    QTest::newRow("lower-case signature") << QByteArray("mvo").append(600, 'x') << "升级固件不匹配！";
    QTest::newRow("2 bytes") << QByteArray("MV") << "升级固件不匹配！";
    QTest::newRow("empty") << QByteArray() << "升级固件不匹配！";
    QTest::newRow("1 MiB + 1") << firmwareFile(1024 * 1024 + 1, 2) << "升级固件过大！";
    QTest::newRow("a directory") << QByteArray("dir") << "";
    QTest::newRow("cancelled") << QByteArray("cancel") << "";
}

void tst_FirmwareUpgrade::fileCheck()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    if (file == "dir")
        QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("fw.Kestrix")));
    else if (file != "cancel")
        QVERIFY(r.writeFile(QStringLiteral("fw.Kestrix"), file));
    if (file != "cancel")
        r.answers.files << r.path(QStringLiteral("fw.Kestrix"));
    if (!message.isEmpty())
        r.answers.expect(message);
    r.window->Option_Sub5_Fun();
    QTest::qWait(100);
    QCOMPARE(r.answers.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QVERIFY(r.machine.receivedFrames().isEmpty());
    QVERIFY(!r.con.xfer.busy());
    QVERIFY(!r.con.Editors_Held);
}

// Acknowledgements are acted on only while frames go out.
void tst_FirmwareUpgrade::acknowledgementWhenIdleIgnored()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    r.window->pausePolling();
    for (const char *ack : {"b001", "b000"}) {
        r.con.rx.append(reportFrame(hex(ack)));
        r.window->pollTick();
    }
    QTest::qWait(100);
    QVERIFY(r.machine.receivedFrames().isEmpty());
    QVERIFY(!r.con.xfer.busy());
}

void tst_FirmwareUpgrade::linkGoesDuringUpgrade_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("unplugged") << true;
    QTest::newRow("disconnected by the user") << false;
}

// One notice, no success text, no last frame, no read-back.
void tst_FirmwareUpgrade::linkGoesDuringUpgrade()
{
    QFETCH(bool, unplug);
    SceneRig r;
    QVERIFY(r.connectAndSync());
    QObject::connect(&r.machine, &SimulatedMachine::frameReceived, &r.machine, [&](const QByteArray &) {
        if (r.machine.receivedFrames().size() == 10)
            QTimer::singleShot(0, [&] {
                if (unplug)
                    r.machine.unplug();
                else
                    r.window->on_BT_CONNECT_clicked();
            });
    });
    r.answers.expect(QStringLiteral("固件升级失败！"));
    QSignalSpy finished(&r.firmware(), &FirmwareUpgrade::finished);
    QVERIFY(runUpgrade(r, firmwareFile(40000, 4), finished));
    QCOMPARE(finished.first().first().toBool(), false);
    QTest::qWait(300);
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("固件升级失败！")});
    for (const QByteArray &p : r.received(hex("05b0")))
        QVERIFY(frameNumber(p) != 0xFFFF);
    QVERIFY(r.received(hex("06aa")).isEmpty());
    QVERIFY(!r.con.xfer.busy());
    QVERIFY(!r.con.Editors_Held);
    QVERIFY(r.window->form()->TickBar->isHidden());
}

// Closing during an upgrade warns that the machine may need it again; on
// consent the upgrade stops without a further notice.
void tst_FirmwareUpgrade::closeDuringUpgrade()
{
    SceneRig r;
    QVERIFY(r.connectAndSync());
    QVERIFY(r.writeFile(QStringLiteral("fw.Kestrix"), firmwareFile(40000, 4)));
    r.answers.files << r.path(QStringLiteral("fw.Kestrix"));
    const QString warning = QStringLiteral("固件升级尚未完成，退出后机器可能需要重新升级。确定要退出吗？");
    r.answers.expect(warning);
    r.answers.expect(warning);
    r.answers.answers << QMessageBox::No << QMessageBox::Yes;
    r.window->Option_Sub5_Fun();
    QVERIFY(QTest::qWaitFor([&] { return r.firmware().Upgrade_Frame >= 5; }, 10000));
    QVERIFY(!r.window->close());
    QCOMPARE(r.firmware().phase(), FirmwareUpgrade::Phase::Sending);
    QVERIFY(r.window->close());
    QTest::qWait(300);
    QCOMPARE(r.firmware().phase(), FirmwareUpgrade::Phase::Idle);
    QVERIFY(!r.con.xfer.busy());
    QCOMPARE(r.answers.texts(), (QStringList{warning, warning}));
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.unexpected()));
}

QTEST_MAIN(tst_FirmwareUpgrade)
#include "tst_firmware_upgrade.moc"
