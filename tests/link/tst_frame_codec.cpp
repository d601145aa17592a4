// Golden frames written from the wire format, not produced by our writer, so
// a fault shared by the console and the simulated machine cannot hide.
#include "link/frame_codec.h"

#include <QBuffer>
#include <QtTest>

using namespace kx;

namespace {
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Runs the parser until the ring holds fewer than 7 bytes and returns the
// report codes handled, in order.
QList<int> drain(RxRing &rx)
{
    QList<int> codes;
    for (int runs = 0; runs < 100000 && rx.available() >= 7; ++runs)
        if (rx.parseOne())
            codes << rx.Rx_Payload[1];
    return codes;
}
} // namespace

class tst_FrameCodec : public QObject
{
    Q_OBJECT

private slots:
    void writerShortFrame();
    void writerLongFrame();
    void writerClosedPortSendsNothing();
    void writerSequenceWraps();
    void parse_data();
    void parse();
    void splitPointsGiveSameReports();
    void oneReportPerRun();
    void frameStraddlingRingEnd();
    void ringCounterAcrossWrap();
    void partialFrameIsDroppedAndNextRecovered();
    void shortPayloadDoesNotReplayPrevious();
    void sixBytesConsumeNothing();
};

void tst_FrameCodec::writerShortFrame()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FrameWriter w;
    w.setDevice(&out);
    const uint8_t payload[] = {0x05, 0x0D, 0x58, 0x02};
    w.send_frame(payload, 4);
    QCOMPARE(out.data().toHex(' '), hex("FAA20004050D58020CF5").toHex(' '));
    QCOMPARE(int(w.Tx_Sequence), 1);
}

void tst_FrameCodec::writerLongFrame()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FrameWriter w;
    w.Tx_Sequence = 0x33;
    w.setDevice(&out);
    QByteArray payload = hex("05B00102");
    for (int k = 0; k < 512; ++k)
        payload.append(char(k * 7));
    w.send_frame(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size());

    const QByteArray f = out.data();
    QCOMPARE(f.size(), 516 + 6);
    QCOMPARE(f.left(4).toHex(), hex("FAA333FF").toHex());
    QCOMPARE(f.mid(4, 516), payload);
    unsigned sum = 0;
    for (int k = 0; k < 520; ++k)
        sum += uint8_t(f[k]);
    QCOMPARE(int(uint8_t(f[520])), int(sum & 0xFF));
    QCOMPARE(int(uint8_t(f[521])), 0xF5);
}

void tst_FrameCodec::writerClosedPortSendsNothing()
{
    QBuffer out; // never opened
    FrameWriter w;
    w.Tx_Sequence = 9;
    const uint8_t payload[] = {0x06, 0x16};
    w.send_frame(payload, 2);
    w.setDevice(&out);
    w.send_frame(payload, 2);
    QCOMPARE(int(w.Tx_Sequence), 9);
    QVERIFY(out.data().isEmpty());
    // A payload larger than the transmit buffer is refused, not overrun.
    out.open(QIODevice::WriteOnly);
    QByteArray big(1021, '\x05');
    w.send_frame(reinterpret_cast<const uint8_t *>(big.constData()), big.size());
    QVERIFY(out.data().isEmpty());
    QCOMPARE(int(w.Tx_Sequence), 9);
}

void tst_FrameCodec::writerSequenceWraps()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FrameWriter w;
    w.Tx_Sequence = 255;
    w.setDevice(&out);
    const uint8_t payload[] = {0x06, 0x10};
    w.send_frame(payload, 2);
    w.send_frame(payload, 2);
    QCOMPARE(out.data().toHex(), hex("FAA2FF020610B3F5" "FAA200020610B4F5").toHex());
    QCOMPARE(int(w.Tx_Sequence), 1);
}

// Each stream is fed whole and then byte by byte (one append per byte); both
// must give the same reports.
void tst_FrameCodec::parse_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("good 0x0D") << hex("FA2A0704010D580297F5") << QList<int>{0x0D};
    QTest::newRow("bad checksum") << hex("FA2A0704010D580298F5") << QList<int>{};
    QTest::newRow("first payload byte not 1") << hex("FA2A0704020D580298F5") << QList<int>{};
    QTest::newRow("bad end byte") << hex("FA2A0704010D580297F4") << QList<int>{};
    QTest::newRow("type not 0x2A") << hex("FAA20704010D580217F5") << QList<int>{};
    QTest::newRow("garbage before good frame") << hex("0011FA55F5FA2A0704010D580297F5") << QList<int>{0x0D};
    QTest::newRow("two good frames") << hex("FA2A0704010D580297F5" "FA2A0002011037F5")
                                     << QList<int>{0x0D, 0x10};
    QTest::newRow("bad then good resumes right after")
        << hex("FA2A0704010D580298F5" "FA2A0002011037F5") << QList<int>{0x10};
    // A start byte followed by anything but 0x2A consumes both bytes, so a
    // stray 0xFA right before a frame costs that frame (its request repeats).
    QTest::newRow("stray start byte eats the next start")
        << hex("FAFA2A0704010D580297F5" "FA2A0002011037F5") << QList<int>{0x10};
    QTest::newRow("zero-length frame after a report is no report")
        << hex("FA2A0704010D580297F5" "FA2A000024F5" "00") << QList<int>{0x0D};
    QTest::newRow("one-byte frame after a report is no report")
        << hex("FA2A0704010D580297F5" "FA2A00010126F5") << QList<int>{0x0D};
}

void tst_FrameCodec::parse()
{
    QFETCH(QByteArray, wire);
    QFETCH(QList<int>, codes);

    RxRing whole;
    whole.append(wire);
    QCOMPARE(drain(whole), codes);

    RxRing bytewise;
    for (char c : wire)
        bytewise.append(&c, 1);
    QCOMPARE(drain(bytewise), codes);
}

// Splitting a stream of several frames into two reads at any point changes
// nothing, as long as the parser runs after both reads arrived.
void tst_FrameCodec::splitPointsGiveSameReports()
{
    const QByteArray wire = hex("33FA2A0704010D580297F5" "FA2A0002011037F5" "00"
                                "FA2A0704010D580297F5");
    for (int split = 0; split <= wire.size(); ++split) {
        RxRing rx;
        rx.Rx_Write_Index = rx.Rx_Read_Index = 65530;
        rx.append(wire.left(split));
        rx.append(wire.mid(split));
        QCOMPARE(drain(rx), (QList<int>{0x0D, 0x10, 0x0D}));
    }
}

void tst_FrameCodec::oneReportPerRun()
{
    RxRing rx;
    rx.append(hex("FA2A0704010D580297F5" "FA2A0002011037F5"));
    QVERIFY(rx.parseOne());
    QCOMPARE(int(rx.Rx_Payload[1]), 0x0D);
    QCOMPARE(int(rx.Rx_Read_Index), 10); // stops right after the first frame
    QCOMPARE(rx.Rx_Payload_Length, 4);
    QVERIFY(rx.parseOne());
    QCOMPARE(int(rx.Rx_Payload[1]), 0x10);
    QCOMPARE(int(rx.available()), 0);
}

void tst_FrameCodec::frameStraddlingRingEnd()
{
    RxRing rx;
    rx.Rx_Write_Index = rx.Rx_Read_Index = 65534;
    rx.append(hex("FA2A0704010D580297F5"));
    QCOMPARE(int(rx.Rx_Write_Index), 8);
    QCOMPARE(int(rx.at(65535)), 0x2A);
    QCOMPARE(int(rx.at(0)), 0x07);
    QVERIFY(rx.parseOne());
    QCOMPARE(int(rx.Rx_Payload[2]), 0x58);
    QCOMPARE(int(rx.Rx_Read_Index), 8);
}

void tst_FrameCodec::ringCounterAcrossWrap()
{
    RxRing rx;
    rx.Rx_Write_Index = rx.Rx_Read_Index = 65000;
    QByteArray counter;
    for (int k = 0; k < 3000; ++k)
        counter.append(char(k & 0xFF));
    rx.append(counter.left(1000));
    rx.append(counter.mid(1000));
    QCOMPARE(int(rx.available()), 3000);
    QCOMPARE(int(rx.Rx_Write_Index), (65000 + 3000) % 65536);
    for (int k = 0; k < 3000; ++k)
        QCOMPARE(int(rx.at(uint16_t(65000 + k))), k & 0xFF);
}

void tst_FrameCodec::partialFrameIsDroppedAndNextRecovered()
{
    RxRing rx;
    const QByteArray frame = hex("FA2A0704010D580297F5");
    rx.append(frame.left(7)); // the parser runs before the rest arrives
    QVERIFY(!rx.parseOne());
    QCOMPARE(int(rx.available()), 0);
    rx.append(frame.mid(7));
    rx.append(hex("FA2A0002011037F5"));
    QCOMPARE(drain(rx), QList<int>{0x10});
}

// A frame too short to carry a report code must not dispatch the bytes that
// the previous report left in the payload buffer.
void tst_FrameCodec::shortPayloadDoesNotReplayPrevious()
{
    RxRing rx;
    rx.append(hex("FA2A0704010D580297F5"));
    QVERIFY(rx.parseOne());
    rx.append(hex("FA2A00010126F5")); // length 1, payload 01, checksum right
    QVERIFY(!rx.parseOne());
    QCOMPARE(int(rx.available()), 0); // consumed all the same
    rx.append(hex("FA2A000024F5" "00"));
    QVERIFY(!rx.parseOne());
}

void tst_FrameCodec::sixBytesConsumeNothing()
{
    RxRing rx;
    rx.Rx_Write_Index = rx.Rx_Read_Index = 65533;
    rx.append(hex("33FA2A000201"));
    QCOMPARE(int(rx.available()), 6);
    QVERIFY(!rx.parseOne());
    QCOMPARE(int(rx.Rx_Read_Index), 65533);
    rx.append(hex("10")); // the seventh byte: the noise byte goes, the frame is cut short
    QVERIFY(!rx.parseOne());
    QVERIFY(rx.Rx_Read_Index != 65533);
}

QTEST_APPLESS_MAIN(tst_FrameCodec)
#include "tst_frame_codec.moc"
