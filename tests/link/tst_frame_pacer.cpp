// The drag pacing of frames: what is held while the line is busy, what
// replaces what, in which order held frames leave, and that finish() always
// writes them.
#include "link/frame_pacer.h"

#include <QtTest>

using namespace kx;

namespace {
// A port whose unsent bytes the test decides; records every frame written.
class FakePort : public QIODevice
{
public:
    qint64 pending = 0;
    QList<QByteArray> payloads;
    FakePort() { open(QIODevice::ReadWrite); }
    qint64 bytesToWrite() const override { return pending; }

protected:
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // FA A2 seq len payload sum F5
        payloads << QByteArray(data + 4, int(len) - 6);
        return len;
    }
};

QByteArray eq(int ch, int band, int gain)
{
    return QByteArray::fromHex("0508") + QByteArray(1, char(ch)) + QByteArray(1, char(band)) +
           QByteArray::fromHex("e803") + QByteArray(1, char(gain)) + QByteArray(1, 0) + QByteArray(1, 30);
}
QByteArray hpf(int ch, int freqLo)
{
    return QByteArray::fromHex("0506") + QByteArray(1, char(ch)) + QByteArray(1, 0) + QByteArray(1, char(freqLo)) +
           QByteArray::fromHex("000300");
}
void send(FrameWriter &w, const QByteArray &p)
{
    w.send_frame(reinterpret_cast<const uint8_t *>(p.constData()), p.size());
}
} // namespace

class tst_FramePacer : public QObject
{
    Q_OBJECT

private slots:
    void passesEverythingWhenNotDragging();
    void latestPerTargetReplacesInPlace();
    void heldFramesLeaveWhenTheLineFrees();
    void closedPortHoldsNothing();
};

void tst_FramePacer::passesEverythingWhenNotDragging()
{
    FakePort port;
    FrameWriter w;
    w.setDevice(&port);
    FramePacer pacer(w);
    port.pending = 500;
    for (int k = 0; k < 40; ++k)
        send(w, eq(0, k % 31, 150));
    QCOMPARE(port.payloads.size(), 40);
    QCOMPARE(pacer.heldCount(), 0);
}

void tst_FramePacer::latestPerTargetReplacesInPlace()
{
    FakePort port;
    FrameWriter w;
    w.setDevice(&port);
    FramePacer pacer(w);
    pacer.begin();
    send(w, eq(1, 4, 100)); // line free: goes
    port.pending = 15;      // the port still holds it
    send(w, eq(3, 4, 101)); // linked channel first ...
    send(w, eq(1, 4, 102)); // ... then the own band
    send(w, eq(3, 4, 103));
    send(w, eq(1, 4, 104));
    send(w, eq(1, 5, 105)); // another band is another target
    send(w, hpf(1, 10));
    send(w, hpf(1, 11));
    // Frames no drag produces are never held (a block request here).
    const QByteArray request = QByteArray::fromHex("06aa05");
    send(w, request);
    QCOMPARE(port.payloads, (QList<QByteArray>{eq(1, 4, 100), request}));
    QCOMPARE(pacer.heldCount(), 4);
    const uint8_t seqBefore = w.Tx_Sequence;
    pacer.finish();
    QCOMPARE(port.payloads,
             (QList<QByteArray>{eq(1, 4, 100), request, eq(3, 4, 103), eq(1, 4, 104), eq(1, 5, 105), hpf(1, 11)}));
    QCOMPARE(int(uint8_t(w.Tx_Sequence - seqBefore)), 4);
    QVERIFY(!pacer.active());
    // After the drag nothing is held any more.
    send(w, eq(1, 4, 106));
    QCOMPARE(port.payloads.last(), eq(1, 4, 106));
}

void tst_FramePacer::heldFramesLeaveWhenTheLineFrees()
{
    FakePort port;
    FrameWriter w;
    w.setDevice(&port);
    FramePacer pacer(w);
    pacer.begin();
    send(w, eq(0, 0, 1));
    send(w, eq(0, 0, 2)); // the first is still on the wire (1.3 ms)
    QCOMPARE(port.payloads.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return port.payloads.size() == 2; }, 200));
    QCOMPARE(port.payloads.last(), eq(0, 0, 2));
    // A port that keeps bytes back keeps the pacer holding.
    port.pending = 30;
    send(w, eq(0, 0, 3));
    QTest::qWait(30);
    QCOMPARE(port.payloads.size(), 2);
    port.pending = 0;
    QVERIFY(QTest::qWaitFor([&] { return port.payloads.size() == 3; }, 200));
    pacer.finish();
    QCOMPARE(port.payloads.size(), 3);
}

void tst_FramePacer::closedPortHoldsNothing()
{
    FakePort port;
    FrameWriter w;
    w.setDevice(&port);
    FramePacer pacer(w);
    pacer.begin();
    port.close();
    send(w, eq(0, 0, 1));
    QCOMPARE(pacer.heldCount(), 0);
    pacer.finish();
    QVERIFY(port.payloads.isEmpty());
}

QTEST_MAIN(tst_FramePacer)
#include "tst_frame_pacer.moc"
