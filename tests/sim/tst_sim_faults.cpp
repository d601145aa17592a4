// The simulated machine's faults, seen from the console's end of the cable:
// scripted failure modes, seeded drop and corruption, reply delay, line-rate
// pacing, a console that does not read, and a pulled cable.
#include "console_peer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using kx::SimulatedMachine;
using kx::test::ConsolePeer;
using Mode = SimulatedMachine::FailureMode;

Q_DECLARE_METATYPE(SimulatedMachine::FailureMode)

namespace {

// What the console sees when it asks for sync block 0 twice, 150 ms apart.
struct Expectation {
    Mode mode;
    QList<int> firstAsk;  // block numbers of the reports to the first request
    QList<int> secondAsk; // ... and to the repeat
    bool garbage;         // noise bytes before every report
};
const Expectation kExpected[] = {
    {Mode::FirstRequestUnanswered, {}, {0}, false},
    {Mode::NeverAnswered, {}, {}, false},
    {Mode::WrongBlock, {1}, {1}, false},
    {Mode::DuplicateReport, {0, 0}, {0, 0}, false},
    {Mode::GarbageBetweenReports, {0}, {0}, true},
};

QList<int> blocksOf(const QList<QByteArray> &reports)
{
    QList<int> blocks;
    for (const QByteArray &r : reports)
        blocks.append(uint8_t(r[2]));
    return blocks;
}

// Sends 40 identity requests and returns every byte that came back.
QByteArray stream(quint32 seed, double drop, double corrupt, SimulatedMachine::Stats *stats = nullptr)
{
    ConsolePeer peer;
    if (!peer.open())
        return QByteArray("open failed");
    peer.machine.setSeed(seed);
    peer.machine.setDropRate(drop);
    peer.machine.setCorruptRate(corrupt);
    for (int k = 0; k < 40; ++k)
        peer.cmd.CMD_IDENTITY_READ();
    peer.machineGot(40);
    const int expected = 38 * (40 - peer.machine.stats().reportsDropped);
    peer.waitFor([&] { return peer.raw.size() >= expected; }, 3000);
    if (stats)
        *stats = peer.machine.stats();
    return peer.raw;
}

} // namespace

class tst_SimFaults : public QObject
{
    Q_OBJECT

private slots:
    void failureModeNames()
    {
        const QList<Mode> modes = SimulatedMachine::failureModes();
        QCOMPARE(modes.size(), int(sizeof kExpected / sizeof kExpected[0]));
        QSet<QString> names;
        for (Mode m : modes) {
            const QString name = SimulatedMachine::failureModeName(m);
            QVERIFY(!name.isEmpty());
            names.insert(name);
            Mode back = Mode::None;
            QVERIFY(SimulatedMachine::failureModeFromName(name, &back));
            QCOMPARE(back, m);
        }
        QCOMPARE(names.size(), modes.size());
        QVERIFY(!modes.contains(Mode::None));
        Mode unknown = Mode::WrongBlock;
        QVERIFY(!SimulatedMachine::failureModeFromName(QStringLiteral("sometimes"), &unknown));
        QCOMPARE(unknown, Mode::WrongBlock);
    }

    void failureMode_data()
    {
        QTest::addColumn<Mode>("mode");
        for (Mode m : SimulatedMachine::failureModes())
            QTest::newRow(qPrintable(SimulatedMachine::failureModeName(m))) << m;
    }
    void failureMode()
    {
        QFETCH(Mode, mode);
        const Expectation *e = nullptr;
        for (const Expectation &x : kExpected)
            if (x.mode == mode)
                e = &x;
        QVERIFY2(e, "a failure mode without an expectation here");

        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setFailureMode(mode);
        peer.cmd.CMD_SYNC_BLOCK_READ(0);
        const QList<QByteArray> first = peer.reportsWithin(150);
        peer.cmd.CMD_SYNC_BLOCK_READ(0);
        const QList<QByteArray> second = peer.reportsWithin(150);
        QCOMPARE(blocksOf(first), e->firstAsk);
        QCOMPARE(blocksOf(second), e->secondAsk);

        // Whatever block a report names, it carries that block's bytes.
        for (const QByteArray &r : first + second) {
            QCOMPARE(r.size(), 131);
            QCOMPARE(uint8_t(r[1]), uint8_t(0xAA));
            QCOMPARE(
                r.mid(3),
                QByteArray(reinterpret_cast<const char *>(peer.machine.image().block(uint8_t(r[2]))), 128));
        }
        const int reports = first.size() + second.size();
        const QByteArray noise = SimulatedMachine::garbageBytes();
        QCOMPARE(peer.raw.size(), reports * (137 + (e->garbage ? noise.size() : 0)));
        if (e->garbage)
            QVERIFY(peer.raw.startsWith(noise));

        // Identity and names are answered in every mode, for the connection to start.
        peer.cmd.CMD_IDENTITY_READ();
        peer.cmd.CMD_SCENE_NAMES_READ();
        QCOMPARE(peer.reports(10).size(), 10);
    }

    // A duplicate starts a second chain in the console; only the first report
    // of a transfer is doubled so the traffic stays bounded.
    void duplicateOnlyFirstBlock()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setFailureMode(Mode::DuplicateReport);
        peer.cmd.CMD_SYNC_BLOCK_READ(1);
        peer.cmd.CMD_STORED_BLOCK_READ(0, 0);
        peer.cmd.CMD_STORED_BLOCK_READ(1, 0);
        QCOMPARE(peer.reportsWithin(150).size(), 1 + 2 + 1);
    }

    void firstRequestAlternates()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setFailureMode(Mode::FirstRequestUnanswered);
        QList<int> answered;
        for (int k = 0; k < 4; ++k) {
            peer.cmd.CMD_LIVE_BLOCK_READ(7);
            answered.append(peer.reportsWithin(100).size());
        }
        peer.cmd.CMD_LIVE_BLOCK_READ(8); // another block has its own first request
        answered.append(peer.reportsWithin(100).size());
        QCOMPARE(answered, (QList<int>{0, 1, 0, 1, 0}));
    }

    // The same seed gives the same bytes on the wire; another seed other bytes.
    void seededFaults_data()
    {
        QTest::addColumn<double>("drop");
        QTest::addColumn<double>("corrupt");
        QTest::newRow("drop half") << 0.5 << 0.0;
        QTest::newRow("corrupt half") << 0.0 << 0.5;
        QTest::newRow("drop and corrupt") << 0.3 << 0.3;
    }
    void seededFaults()
    {
        QFETCH(double, drop);
        QFETCH(double, corrupt);
        SimulatedMachine::Stats s1, s2;
        const QByteArray a = stream(7, drop, corrupt, &s1);
        const QByteArray b = stream(7, drop, corrupt, &s2);
        const QByteArray c = stream(8, drop, corrupt);
        QCOMPARE(a.toHex(), b.toHex());
        QVERIFY(a != c);
        QCOMPARE(s1.reportsDropped, s2.reportsDropped);
        QCOMPARE(s1.reportsCorrupted, s2.reportsCorrupted);
        // 40 draws at these rates: far from none and far from all.
        if (drop > 0)
            QVERIFY(s1.reportsDropped > 2 && s1.reportsDropped < 38);
        if (corrupt > 0)
            QVERIFY(s1.reportsCorrupted > 2 && s1.reportsCorrupted < 38);
        QCOMPARE(a.size(), 38 * (40 - s1.reportsDropped));
    }

    void extremeRates_data()
    {
        QTest::addColumn<double>("drop");
        QTest::addColumn<int>("bytes");
        QTest::newRow("drop none") << 0.0 << 40 * 38;
        QTest::newRow("drop all") << 1.0 << 0;
    }
    void extremeRates()
    {
        QFETCH(double, drop);
        QFETCH(int, bytes);
        SimulatedMachine::Stats s;
        const QByteArray got = stream(3, drop, 0, &s);
        QCOMPARE(got.size(), bytes);
        QCOMPARE(s.reportsBuilt, 40);
    }

    // Corruption flips exactly one bit of a report and changes nothing else.
    void corruptionFlipsOneBit()
    {
        SimulatedMachine::Stats s;
        const QByteArray clean = stream(5, 0, 0);
        const QByteArray bad = stream(5, 0, 1.0, &s);
        QCOMPARE(s.reportsCorrupted, 40);
        QCOMPARE(bad.size(), clean.size());
        for (int r = 0; r < 40; ++r) {
            int bits = 0;
            for (int k = r * 38; k < (r + 1) * 38; ++k)
                bits += __builtin_popcount(uint8_t(clean[k]) ^ uint8_t(bad[k]));
            QCOMPARE(bits, 1);
        }
    }

    void replyDelay()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setReplyDelayMs(400);
        peer.cmd.CMD_IDENTITY_READ();
        peer.cmd.CMD_SYNC_BLOCK_READ(3);
        QVERIFY(peer.machineGot(2));
        QCOMPARE(peer.reportsWithin(100).size(), 0);
        const QList<QByteArray> r = peer.reports(2, 3000);
        QCOMPARE(r.size(), 2);
        QCOMPARE(uint8_t(r[0][1]), uint8_t(0x16)); // in the order asked
        QCOMPARE(uint8_t(r[1][1]), uint8_t(0xAA));
    }

    // At 115200 baud a 32-block read-back moves 32 x (9 + 137) bytes, 86.8 us
    // each: it cannot finish in less than 405 ms.
    void pacedAtLineRate()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setPaced(true);
        QElapsedTimer t;
        t.start();
        kx::ParamImage img;
        QVERIFY(peer.readImage(0xAA, 0, &img));
        const qint64 ms = t.elapsed();
        QVERIFY(img == peer.machine.image());
        QVERIFY2(ms >= 400, qPrintable(QString::number(ms)));
    }

    // Reports pile up while the console does not read; the event loop goes on
    // and every byte arrives once it reads.
    void writesNeverBlock()
    {
        SimulatedMachine machine;
        QVERIFY(machine.start());
        const int fd = ::open(machine.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        const QByteArray ask = QByteArray::fromHex("faa2000306410af0f5"); // live block 10
        QByteArray asks;
        for (int k = 0; k < 1500; ++k)
            asks.append(ask);
        for (int done = 0; done < asks.size();) {
            const ssize_t n = ::write(fd, asks.constData() + done, size_t(asks.size() - done));
            if (n > 0)
                done += int(n);
            else
                QTest::qWait(1);
        }

        QTRY_COMPARE_WITH_TIMEOUT(machine.receivedFrames().size(), 1500, 5000);
        // 200 ms of a real event loop while the machine holds far more than
        // the pseudo-terminal takes: a 5 ms timer must keep firing.
        int ticks = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(5);
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        // A blocked loop fires once at most; a loaded machine still fires several.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));

        QByteArray got;
        QElapsedTimer t;
        t.start();
        const int want = 1500 * 137;
        while (got.size() < want && t.elapsed() < 10000) {
            char buf[8192];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, int(n));
            else
                QTest::qWait(1);
        }
        ::close(fd);
        QCOMPARE(got.size(), want);
        const QByteArray one = got.left(137);
        QCOMPARE(uint8_t(one[5]), uint8_t(0x41));
        QCOMPARE(uint8_t(one[6]), uint8_t(10));
        for (int k = 1; k < 1500; ++k)
            QCOMPARE(got.mid(k * 137 + 4, 131), one.mid(4, 131)); // payloads; sequence and sum differ
    }

    // Firmware knobs: the n-th frame refused a given number of times, a slow
    // acknowledgement that lets a resend overtake it (both answered, in
    // order), an acknowledgement sent twice; the buffer keeps the frames.
    void firmwareAcknowledgementKnobs()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.refuseFirmwareFrame(1, 2);
        peer.machine.setFirmwareAckDelay(2, 300);
        peer.machine.setFirmwareAckTwice(3);
        QByteArray data[5];
        for (int n = 0; n < 5; ++n)
            data[n] = QByteArray(512, char(n == 0 ? 'M' : 0x10 + n));
        const auto frame = [&](int n) {
            peer.cmd.CMD_FIRMWARE_FRAME(uint16_t(n), reinterpret_cast<const uint8_t *>(data[n].constData()));
        };
        const QByteArray ok = QByteArray::fromHex("01b001"), refused = QByteArray::fromHex("01b000");
        frame(0);
        QCOMPARE(peer.reports(1), QList<QByteArray>{ok});
        frame(1);
        QCOMPARE(peer.reports(1), QList<QByteArray>{refused});
        frame(1);
        QCOMPARE(peer.reports(1), QList<QByteArray>{refused});
        frame(1);
        QCOMPARE(peer.reports(1), QList<QByteArray>{ok});
        frame(2);
        QCOMPARE(peer.reportsWithin(100).size(), 0); // still on its way
        frame(2);                                    // the resend
        QCOMPARE(peer.reports(2, 2000), (QList<QByteArray>{ok, ok}));
        frame(3);
        QCOMPARE(peer.reports(2), (QList<QByteArray>{ok, ok}));
        frame(4);
        QCOMPARE(peer.reports(1), QList<QByteArray>{ok});
        QCOMPARE(peer.machine.firmwareBuffer(), data[0] + data[1] + data[2] + data[3] + data[4]);
        // A gap is refused and leaves the buffer as it was.
        peer.cmd.CMD_FIRMWARE_FRAME(6, reinterpret_cast<const uint8_t *>(data[4].constData()));
        QCOMPARE(peer.reports(1), QList<QByteArray>{refused});
        QCOMPARE(peer.machine.firmwareBuffer().size(), 5 * 512);
    }

    // A firmware frame is answered no sooner than its wire time after its
    // first byte came in, paced or not. Each answer that leaves is announced
    // with the frame it answers (a doubled one once); a lost answer is neither
    // sent nor announced, and the frame is still taken.
    void firmwareAnswerTiming_data()
    {
        QTest::addColumn<bool>("paced");
        QTest::newRow("unpaced") << false;
        QTest::newRow("paced") << true;
    }
    void firmwareAnswerTiming()
    {
        QFETCH(bool, paced);
        ConsolePeer peer;
        peer.machine.setPaced(paced);
        QVERIFY(peer.open());
        QSignalSpy sent(&peer.machine, &SimulatedMachine::firmwareAnswerSent);
        QByteArray data[4];
        for (int n = 0; n < 4; ++n)
            data[n] = QByteArray(512, char(n == 0 ? 'M' : 0x20 + n));
        const auto frame = [&](int n) {
            peer.cmd.CMD_FIRMWARE_FRAME(uint16_t(n), reinterpret_cast<const uint8_t *>(data[n].constData()));
        };
        const QByteArray ok = QByteArray::fromHex("01b001"), refused = QByteArray::fromHex("01b000");

        QElapsedTimer t;
        t.start();
        frame(0);
        QCOMPARE(peer.reports(1), QList<QByteArray>{ok});
        QVERIFY2(t.nsecsElapsed() >= kx::proto::kFirmwareFrameWireNs, qPrintable(QString::number(t.nsecsElapsed())));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.last(), (QList<QVariant>{0, true}));

        peer.machine.setFirmwareAckLoss(1.0);
        frame(1);
        QVERIFY(peer.machineGot(2));
        QCOMPARE(peer.reportsWithin(200).size(), 0);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(peer.machine.firmwareBuffer(), data[0] + data[1]);

        peer.machine.setFirmwareAckLoss(0.0);
        peer.machine.setFirmwareAckTwice(2);
        peer.machine.refuseFirmwareFrame(3);
        frame(2);
        QCOMPARE(peer.reports(2), (QList<QByteArray>{ok, ok}));
        frame(3);
        QCOMPARE(peer.reports(1), QList<QByteArray>{refused});
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(1), (QList<QVariant>{2, true}));
        QCOMPARE(sent.at(2), (QList<QVariant>{3, false}));
    }

    void unplug()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        qRegisterMetaType<QSerialPort::SerialPortError>();
        QSignalSpy errors(&peer.port, &QSerialPort::errorOccurred);
        QSignalSpy unplugged(&peer.machine, &SimulatedMachine::unplugged);
        QVERIFY(!peer.ask(QByteArray::fromHex("0616")).isEmpty());
        peer.machine.unplug();
        QCOMPARE(unplugged.size(), 1);
        QVERIFY(!peer.machine.isPlugged());
        // What a USB adapter pulled out of its socket gives the console.
        QTRY_COMPARE_WITH_TIMEOUT(peer.port.error(), QSerialPort::ResourceError, 3000);
        QVERIFY(!errors.isEmpty());
        // A request into the pulled cable is not answered.
        peer.cmd.CMD_IDENTITY_READ();
        QCOMPARE(peer.reportsWithin(50).size(), 0);
    }

    // A frame cut by the unplug is forgotten: after the reconnect its missing
    // bytes are not taken from the new frames (a header cut before its length
    // byte would take the next start byte, 0xFA, as a length of 250).
    void reconnectAfterCutFrame_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::addColumn<bool>("paced");
        QTest::newRow("start and type") << QByteArray::fromHex("faa2") << false;
        QTest::newRow("header without length, paced") << QByteArray::fromHex("faa207") << true;
        QTest::newRow("half an EQ band frame") << QByteArray::fromHex("faa2070905080108") << false;
    }
    void reconnectAfterCutFrame()
    {
        QFETCH(QByteArray, cut);
        QFETCH(bool, paced);
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setPaced(paced);
        peer.port.write(cut);
        QVERIFY(peer.port.waitForBytesWritten(1000));
        QTest::qWait(50); // the bytes reach the machine's parser
        peer.machine.unplug();
        peer.port.close();
        QVERIFY(peer.machine.start());
        peer.port.setPortName(peer.machine.slavePath());
        QVERIFY(peer.port.open(QIODevice::ReadWrite));
        QVERIFY(!peer.ask(QByteArray::fromHex("0616")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_SimFaults)
#include "tst_sim_faults.moc"
