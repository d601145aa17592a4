// The machine's own frame handling against hex written from the wire format:
// console frames FA A2/A3 seq len payload sum F5 in, reports FA 2A out.
#include "sim/sim_frames.h"

#include <QTest>

using kx::sim::FrameParser;

// Checks FrameParser against console frames written out in hex, fed whole and then one byte at a
// time, and checks buildReport against report frames written the same way; each pass makes its own
// parser, so no state carries between rows.
class tst_SimFrames : public QObject
{
    Q_OBJECT

private:
    // Builds a long-form console frame, with 0xFF in the length byte instead of a count. The
    // checksum is the byte sum, modulo 256, of every byte from the leading FA through the last
    // payload byte, and F5 follows it.
    static QByteArray longFrame(uint8_t seq, const QByteArray &payload)
    {
        QByteArray f = QByteArray::fromHex("faa3");
        f.append(char(seq)).append(char(0xFF)).append(payload);
        uint8_t sum = 0;
        // The uint8_t casts keep the sum wrapping at 256 whatever the signedness of char.
        for (char c : f)
            sum = uint8_t(sum + uint8_t(c));
        return f.append(char(sum)).append(char(0xF5));
    }
    // A 516-byte firmware payload, too long for a one-byte length, so it needs the long form.
    static QByteArray firmwarePayload()
    {
        QByteArray p = QByteArray::fromHex("05b00102"); // frame 258, big-endian
        for (int k = 0; k < 512; ++k)
            p.append(char(k * 7));
        return p;
    }

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<int>("bad");

        // Checksum of this frame: FA+A2+00+04+05+0D+58+02 = 524, and 524 mod 256 = 0x0C.
        const QByteArray master = QByteArray::fromHex("050d5802");
        QTest::newRow("master volume 600, seq 0")
            << QByteArray::fromHex("faa20004050d58020cf5") << QList<QByteArray>{master} << 0;
        // The checksum is one too high, so the frame is dropped and counted and nothing is
        // delivered.
        QTest::newRow("bad checksum")
            << QByteArray::fromHex("faa20004050d58020df5") << QList<QByteArray>{} << 1;
        QTest::newRow("bad end byte")
            << QByteArray::fromHex("faa20004050d58020cf4") << QList<QByteArray>{} << 1;
        // A report header does not start a console frame, so it is skipped without being counted
        // as bad.
        QTest::newRow("a report is not a console frame")
            << QByteArray::fromHex("fa2a0704010d580297f5") << QList<QByteArray>{} << 0;
        // Stray bytes, including an FA not followed by A2 or A3, are skipped without being
        // counted.
        QTest::newRow("noise before the frame")
            << QByteArray::fromHex("00f5fa13fa55faa20004050d58020cf5") << QList<QByteArray>{master} << 0;
        QTest::newRow("two frames in one read")
            << QByteArray::fromHex("faa20004050d58020cf5faa2010306aa0555f5")
            << QList<QByteArray>{master, QByteArray::fromHex("06aa05")} << 0;
        // The first header claims four payload bytes that are really the start
        // of the next frame; after dropping it the search resumes inside it.
        QTest::newRow("good frame behind a truncated one")
            << QByteArray::fromHex("faa20004050dfaa20104050d58020df5") << QList<QByteArray>{master} << 1;
        // A zero length still needs a sum and an end byte: FA+A2+05 = 417, mod 256 = 0xA1. The
        // payload delivered is an empty array.
        QTest::newRow("empty payload")
            << QByteArray::fromHex("faa20500a1f5") << QList<QByteArray>{QByteArray()} << 0;
        QTest::newRow("firmware frame, long form")
            << longFrame(0x33, firmwarePayload()) << QList<QByteArray>{firmwarePayload()} << 0;
        // The long form of a command other than firmware is rejected and counted.
        QByteArray notFirmware = QByteArray::fromHex("0541");
        notFirmware.append(QByteArray(300, 0x11));
        QTest::newRow("long form of another command")
            << longFrame(1, notFirmware) << QList<QByteArray>{} << 1;
        QByteArray longWithLength = longFrame(0x33, firmwarePayload());
        // Byte 3 is the length byte; with 4 in place of 0xFF, the frame must count once as bad and
        // yield nothing.
        longWithLength[3] = char(0x04);
        QTest::newRow("long form without 0xFF length") << longWithLength << QList<QByteArray>{} << 1;
    }

    // Whole, and again byte by byte: a frame split over reads is reassembled.
    void parse()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(int, bad);

        // The parser must give the same result whether a frame arrives in one read or is split
        // over many.
        for (bool bytewise : {false, true}) {
            FrameParser parser;
            QList<QByteArray> got;
            QByteArray p;
            if (bytewise) {
                for (char c : wire) {
                    parser.append(QByteArray(1, c));
                    // Draining after every append covers reads that complete more than one frame.
                    while (parser.next(&p))
                        got.append(p);
                }
            } else {
                parser.append(wire);
                while (parser.next(&p))
                    got.append(p);
            }
            QCOMPARE(got, payloads);
            QCOMPARE(parser.badFrames(), bad);
        }
    }

    void incompleteFrameWaits()
    {
        FrameParser parser;
        QByteArray p;
        parser.append(QByteArray::fromHex("faa20004050d58"));
        // An incomplete frame yields nothing, keeps its bytes buffered and is not counted as bad.
        QVERIFY(!parser.next(&p));
        QCOMPARE(parser.pending(), 7);
        parser.append(QByteArray::fromHex("020cf5"));
        QVERIFY(parser.next(&p));
        QCOMPARE(p, QByteArray::fromHex("050d5802"));
        QCOMPARE(parser.pending(), 0);
    }

    void report_data()
    {
        QTest::addColumn<int>("seq");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        // FA+2A+07+04+01+0D+58+02 = 407, mod 256 = 0x97.
        QTest::newRow("master volume 600, seq 7")
            << 7 << QByteArray::fromHex("010d5802") << QByteArray::fromHex("fa2a0704010d580297f5");
        QTest::newRow("firmware accepted, seq 0")
            << 0 << QByteArray::fromHex("01b001") << QByteArray::fromHex("fa2a000301b001d9f5");
        // FA+2A+FF+02+01+FF = 805, which wraps three times to 0x25.
        QTest::newRow("sum wraps, seq 255")
            << 255 << QByteArray::fromHex("01ff") << QByteArray::fromHex("fa2aff0201ff25f5");
    }

    void report()
    {
        QFETCH(int, seq);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        // Comparing hex strings makes a failure print readable bytes.
        QCOMPARE(kx::sim::buildReport(uint8_t(seq), payload).toHex(), frame.toHex());
    }

    void blockReportLength()
    {
        QByteArray p = QByteArray::fromHex("01aa1f");
        p.append(QByteArray(128, char(0xAB)));
        const QByteArray f = kx::sim::buildReport(0, p);
        // A 131-byte payload still fits the one-byte length, so the frame adds six bytes: FA, 2A,
        // sequence, length, checksum and F5.
        QCOMPARE(f.size(), 131 + 6);
        QCOMPARE(uint8_t(f[3]), uint8_t(131));
        QCOMPARE(uint8_t(f[f.size() - 1]), uint8_t(0xF5));
    }
};

QTEST_GUILESS_MAIN(tst_SimFrames)
#include "tst_sim_frames.moc"
