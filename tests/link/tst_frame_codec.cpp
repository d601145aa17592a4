// Golden frames written from the wire format, not produced by our writer, so
// a fault shared by the console and the simulated machine cannot hide.
#include "link/frame_codec.h"

#include <QBuffer>
#include <QtTest>
#include <memory>

using namespace kx;

namespace {
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Runs the parser until the ring holds fewer than 7 bytes or a run finds
// nothing to consume, and returns the payloads of the reports handled, in order.
QList<QByteArray> drainPayloads(RxRing &rx)
{
    QList<QByteArray> payloads;
    for (int runs = 0; runs < 100000 && rx.available() >= 7; ++runs) {
        const uint16_t before = rx.available();
        if (rx.parseOne())
            payloads << QByteArray(reinterpret_cast<const char *>(rx.Rx_Payload), rx.Rx_Payload_Length);
        else if (rx.available() == before)
            break;
    }
    return payloads;
}

// The same, as the report codes.
QList<int> drain(RxRing &rx)
{
    QList<int> codes;
    for (const QByteArray &p : drainPayloads(rx))
        codes << uint8_t(p[1]);
    return codes;
}

// A machine report frame around `payload` (at most 255 bytes).
QByteArray reportFrame(uint8_t seq, const QByteArray &payload)
{
    QByteArray f;
    f.append(char(0xFA)).append(char(0x2A)).append(char(seq)).append(char(payload.size()));
    f.append(payload);
    uint8_t sum = 0;
    for (char c : f)
        sum = uint8_t(sum + uint8_t(c));
    f.append(char(sum)).append(char(0xF5));
    return f;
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
    void reportSplitAnywhereArrivesOnce_data();
    void reportSplitAnywhereArrivesOnce();
    void incompleteFrameKeptFromStartByte_data();
    void incompleteFrameKeptFromStartByte();
    void oneReportPerRun();
    void frameStraddlingRingEnd();
    void ringCounterAcrossWrap();
    void arrivalStamps_data();
    void arrivalStamps();
    void partialFrameWaitsForTheRest();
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

// Each stream is fed whole and then byte by byte with the parser run after
// every byte; both must give the same reports.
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
    QList<int> got;
    for (char c : wire) {
        bytewise.append(&c, 1);
        got << drain(bytewise);
    }
    QCOMPARE(got, codes);
}

// Splitting a stream of several frames into two reads at any point changes
// nothing, also when the parser runs between the two reads.
void tst_FrameCodec::splitPointsGiveSameReports()
{
    const QByteArray wire = hex("33FA2A0704010D580297F5" "FA2A0002011037F5" "00"
                                "FA2A0704010D580297F5");
    for (int split = 0; split <= wire.size(); ++split) {
        RxRing rx;
        rx.Rx_Write_Index = rx.Rx_Read_Index = 65530;
        rx.append(wire.left(split));
        QList<int> codes = drain(rx);
        rx.append(wire.mid(split));
        codes << drain(rx);
        QCOMPARE(codes, (QList<int>{0x0D, 0x10, 0x0D}));
    }
}

// One report cut into three reads at every pair of points, the parser run
// after each read: the report is handled exactly once, whole, and nothing of
// it stays behind.
void tst_FrameCodec::reportSplitAnywhereArrivesOnce_data()
{
    QTest::addColumn<QByteArray>("before"); // bytes ahead of the report
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("ringStart");

    QByteArray block = hex("01AA0300");
    for (int k = 0; block.size() < 132; ++k)
        block.append(char(k == 40 ? 0xFA : k == 41 ? 0x2A : k * 13)); // a start pair inside
    QTest::newRow("master volume") << QByteArray() << hex("010D5802") << 0;
    QTest::newRow("source after noise") << hex("0011F5") << hex("010103") << 0;
    QTest::newRow("138-byte block report") << QByteArray() << block << 0;
    QTest::newRow("block report across ring end") << hex("42") << block << 65500;
    QTest::newRow("after a bad frame") << hex("FA2A0704010D580298F5") << hex("010D5802") << 65530;
    QTest::newRow("after a stray start byte and noise") << hex("FA00") << hex("010D5802") << 65533;
}

void tst_FrameCodec::reportSplitAnywhereArrivesOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, payload);
    QFETCH(int, ringStart);

    const QByteArray wire = before + reportFrame(0x5C, payload);
    RxRing rx;
    for (int a = 0; a <= wire.size(); ++a) {
        for (int b = a; b <= wire.size(); ++b) {
            rx.Rx_Write_Index = rx.Rx_Read_Index = uint16_t(ringStart);
            QList<QByteArray> got;
            rx.append(wire.left(a));
            got << drainPayloads(rx);
            rx.append(wire.mid(a, b - a));
            got << drainPayloads(rx);
            rx.append(wire.mid(b));
            got << drainPayloads(rx);
            if (got != QList<QByteArray>{payload} || rx.available() != 0)
                QFAIL(qPrintable(QString("split at %1 and %2: %3 reports, %4 bytes left")
                                     .arg(a).arg(b).arg(got.size()).arg(rx.available())));
        }
    }
}

// What one run consumes of a stream whose last frame is not complete: only
// what lies ahead of the frame's start byte. Faults already visible in the
// received bytes are consumed as in a complete stream.
void tst_FrameCodec::incompleteFrameKeptFromStartByte_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("consumed");
    QTest::newRow("start byte last") << hex("00112233445566FA") << 7;
    QTest::newRow("start and type last") << hex("0011223344FA2A") << 5;
    QTest::newRow("length byte last") << hex("00112233FA2A0704") << 4;
    QTest::newRow("payload cut") << hex("FA2A0704010D58") << 0;
    QTest::newRow("checksum missing") << hex("FA2A0704010D5802") << 0;
    QTest::newRow("end byte missing") << hex("FA2A0704010D580297") << 0;
    QTest::newRow("long frame cut") << hex("FA2A07FF010D5802FA2A0704") << 0;
    QTest::newRow("bad checksum, end byte missing") << hex("FA2A0704010D580298") << 9;
    QTest::newRow("type not 0x2A") << hex("FAA20704010D58") << 2;
    // The second start byte goes with the first, as in a complete stream.
    QTest::newRow("stray start byte, then start byte last") << hex("0011223344FAFA") << 7;
    QTest::newRow("no start byte") << hex("00112233445566") << 7;
}

void tst_FrameCodec::incompleteFrameKeptFromStartByte()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, consumed);
    RxRing rx;
    rx.Rx_Write_Index = rx.Rx_Read_Index = 65533;
    rx.append(wire);
    QVERIFY(!rx.parseOne());
    QCOMPARE(int(uint16_t(rx.Rx_Read_Index - 65533)), consumed);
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

void tst_FrameCodec::arrivalStamps_data()
{
    QTest::addColumn<int>("noise");             // bytes appended and consumed first
    QTest::addColumn<QList<QByteArray>>("chunks"); // appended at 100, 200, 300, ... ns
    QTest::addColumn<bool>("parseBetween");     // parse after each append, not only after the last
    QTest::addColumn<QList<qint64>>("stamps");  // of the reports, in order
    const QByteArray a = reportFrame(1, hex("01b001")), b = reportFrame(2, hex("01b000"));
    QList<QByteArray> bytewise;
    for (char c : a)
        bytewise << QByteArray(1, c);
    QTest::newRow("one append") << 0 << QList<QByteArray>{a} << false << QList<qint64>{100};
    QTest::newRow("split: the end byte's append counts")
        << 0 << QList<QByteArray>{a.left(5), a.mid(5)} << false << QList<qint64>{200};
    QTest::newRow("end byte alone")
        << 0 << QList<QByteArray>{a.left(a.size() - 1), a.right(1)} << false << QList<qint64>{200};
    QTest::newRow("byte by byte") << 0 << bytewise << false << QList<qint64>{100 * a.size()};
    QTest::newRow("two reports in one append") << 0 << QList<QByteArray>{a + b} << false << QList<qint64>{100, 100};
    QTest::newRow("second begun in the first's append")
        << 0 << QList<QByteArray>{a + b.left(3), b.mid(3)} << false << QList<qint64>{100, 200};
    QTest::newRow("parsed between appends")
        << 0 << QList<QByteArray>{a + b.left(3), b.mid(3, 2), b.mid(5), a} << true << QList<qint64>{100, 300, 400};
    QTest::newRow("noise between")
        << 0 << QList<QByteArray>{a, hex("0055f5"), b} << false << QList<qint64>{100, 300};
    QTest::newRow("across the ring's end")
        << RxRing::kSize - 6 << QList<QByteArray>{a.left(4), a.mid(4), b} << true << QList<qint64>{200, 300};
}

// A report says when its last byte arrived, however it was split into
// appends and however late it is parsed.
void tst_FrameCodec::arrivalStamps()
{
    QFETCH(int, noise);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, parseBetween);
    QFETCH(QList<qint64>, stamps);
    auto rx = std::make_unique<RxRing>();
    if (noise > 0) {
        const QByteArray zeros(noise, 0x00);
        rx->append(zeros.constData(), zeros.size(), 1);
        QVERIFY(drain(*rx).isEmpty());
        QCOMPARE(int(rx->available()), 0);
    }
    QList<qint64> got;
    const auto parse = [&] {
        while (rx->available() >= 7) {
            const uint16_t before = rx->Rx_Read_Index;
            if (rx->parseOne())
                got << rx->Rx_Payload_Arrived_Ns;
            else if (rx->Rx_Read_Index == before)
                break;
        }
    };
    for (int k = 0; k < chunks.size(); ++k) {
        rx->append(chunks[k].constData(), chunks[k].size(), 100 * (k + 1));
        if (parseBetween)
            parse();
    }
    parse();
    QCOMPARE(got, stamps);
}

void tst_FrameCodec::partialFrameWaitsForTheRest()
{
    RxRing rx;
    const QByteArray frame = hex("FA2A0704010D580297F5");
    rx.append(frame.left(7)); // the parser runs before the rest arrives
    QVERIFY(!rx.parseOne());
    QCOMPARE(int(rx.available()), 7);
    QVERIFY(!rx.parseOne()); // and again: still waiting, nothing lost
    QCOMPARE(int(rx.available()), 7);
    rx.append(frame.mid(7));
    rx.append(hex("FA2A0002011037F5"));
    QCOMPARE(drain(rx), (QList<int>{0x0D, 0x10}));
    QCOMPARE(int(rx.available()), 0);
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
    rx.append(hex("10")); // the seventh byte: the noise byte goes, the frame waits
    QVERIFY(!rx.parseOne());
    QCOMPARE(int(rx.Rx_Read_Index), 65534);
    rx.append(hex("37F5"));
    QVERIFY(rx.parseOne());
    QCOMPARE(int(rx.Rx_Payload[1]), 0x10);
}

QTEST_APPLESS_MAIN(tst_FrameCodec)
#include "tst_frame_codec.moc"
