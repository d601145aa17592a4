// Payloads of the command set, written from the wire format. Each builder runs
// against a store holding the defaults (or the value the row sets first); the
// frame around it is stripped and the payload compared byte for byte.
#include "link/commands.h"
#include "link/frame_codec.h"
#include "link/transfers.h"
#include "model/store.h"

#include <QBuffer>
#include <QtTest>
#include <functional>

using namespace kx;

namespace {
// Fresh fixture for each case: a store loaded with defaults, a writer aimed at an in-memory
// buffer, and a CommandSet that reads the store and writes through the writer. Members are built
// in declaration order, so cmd must stay below store, writer and xfer; otherwise it would get
// references to objects not yet constructed.
struct Rig {
    Store store;
    FrameWriter writer;
    Transfers xfer;
    CommandSet cmd{store, writer, xfer};
    QBuffer out;
    Rig()
    {
        // Rows named "at defaults" depend on this load. Rows that set a field do so afterwards, so
        // their value wins.
        store.loadDefaults();
        out.open(QIODevice::WriteOnly);
        writer.setDevice(&out);
    }
    // Payload of the single frame written so far.
    QByteArray payload() const
    {
        const QByteArray f = out.data();
        // A frame is a 4-byte header (start, type, sequence, length), then the payload, then
        // checksum and end byte. A 10-byte frame therefore yields mid(4, 4). Anything under 6
        // bytes, such as nothing written, gives an empty payload.
        return f.size() < 6 ? QByteArray() : f.mid(4, f.size() - 6);
    }
};

// One table row: the QTest row name, an action that may edit the store before calling one builder,
// and the expected payload in hex. Adjacent string literals in the hex join into one string.
struct Case {
    const char *name;
    std::function<void(Rig &)> send;
    const char *payloadHex;
};

// Aggregate initialisation zero-fills the remaining 126 bytes. Rows only compare the leading
// bytes, so AB CD marks where the block begins.
const uint8_t kBlock[128] = {0xAB, 0xCD}; // rest zero
// Zero-initialised as a global; blockPayloadLengths fills it with a counting pattern. The firmware
// rows check only the first four payload bytes, so its content does not affect them.
uint8_t kChunk[512];

// Payloads begin with 05 for writes or 06 for reads, then the command code. Multi-byte values are
// little-endian: in "0504025802" channel index 2 is followed by 0x0258 = 600.
const Case kCases[] = {
    {"channel 3 volume 600", [](Rig &r) { r.cmd.CMD_CHANNEL_VOLUME(2); }, "0504025802"},
    {"EQ band 1 of ch1 at defaults", [](Rig &r) { r.cmd.CMD_EQ_BAND(0, 0); }, "05080000140096001e"},
    {"HPF ch1 at defaults", [](Rig &r) { r.cmd.CMD_HPF(0); }, "0506000014000301"},
    {"LPF ch10 at defaults", [](Rig &r) { r.cmd.CMD_LPF(9); }, "050709" "00204e0301"},
    {"EQ band 31 ch10 after edit",
     [](Rig &r) {
         // Expected fields: frequency 1000 = e803, gain 300 = 2c01, and Q 100 as the single byte
         // 64.
         r.store.Param_Image.EQ_Freq(9, 30) = 1000;
         r.store.Param_Image.EQ_Gain(9, 30) = 300;
         r.store.Param_Image.EQ_Q(9, 30) = 100;
         r.cmd.CMD_EQ_BAND(9, 30);
     },
     "0508091ee8032c0164"},
    {"recall slot 1", [](Rig &r) { r.cmd.CMD_SCENE_RECALL(1); }, "050f01"},
    {"delete slot 9", [](Rig &r) { r.cmd.CMD_SCENE_DELETE(9); }, "051109"},
    {"save slot 2 takes its name",
     [](Rig &r) { r.cmd.CMD_SCENE_SAVE(2); },
     "050e02" "4d6f64653200" "00000000000000000000"},
    {"read-back block 5", [](Rig &r) { r.cmd.CMD_SYNC_BLOCK_READ(5); }, "06aa05"},
    {"live read block 31", [](Rig &r) { r.cmd.CMD_LIVE_BLOCK_READ(31); }, "06411f"},
    {"stored read scene 2 block 31", [](Rig &r) { r.cmd.CMD_STORED_BLOCK_READ(2, 31); }, "0615021f"},
    {"identity", [](Rig &r) { r.cmd.CMD_IDENTITY_READ(); }, "0616"},
    {"scene names", [](Rig &r) { r.cmd.CMD_SCENE_NAMES_READ(); }, "0610"},
    {"system reset", [](Rig &r) { r.cmd.CMD_SYSTEM_RESET(); }, "050101"},
    {"factory reset", [](Rig &r) { r.cmd.CMD_FACTORY_RESET(); }, "05a55a"},
    {"master volume 600", [](Rig &r) { r.cmd.CMD_MASTER_VOLUME(); }, "050d5802"},
    {"source COAX",
     [](Rig &r) {
         r.store.Param_Image.Source() = 4;
         r.cmd.CMD_SOURCE_SELECT();
     },
     "050204"},
    {"input gain 5 at +3 dB",
     [](Rig &r) {
         // 630 = 0x0276, sent as 76 02.
         r.store.Param_Image.Input_Gain(4) = 630;
         r.cmd.CMD_INPUT_GAIN(4);
     },
     "0503047602"},
    {"mute ch4",
     [](Rig &r) {
         r.store.Param_Image.CH_Mute(3) = 1;
         r.cmd.CMD_CHANNEL_MUTE(3);
     },
     "05050301"},
    {"delay ch10 668",
     [](Rig &r) {
         r.store.Param_Image.CH_Delay(9) = 668;
         r.cmd.CMD_CHANNEL_DELAY(9);
     },
     "0509099c02"},
    {"phase ch2 inverted",
     [](Rig &r) {
         r.store.Param_Image.CH_Phase(1) = 1;
         r.cmd.CMD_CHANNEL_PHASE(1);
     },
     "050a0101"},
    {"EQ in circuit ch1",
     [](Rig &r) {
         r.store.Param_Image.EQ_Enable(0) = 1;
         r.cmd.CMD_EQ_BYPASS(0);
     },
     "050b0001"},
    {"matrix point off", [](Rig &r) { r.cmd.CMD_MATRIX_POINT(1, 2, 9, 0x80); }, "050c01020980"},
    {"noise gate level 3",
     [](Rig &r) {
         r.store.Param_Image.NoiseGate_Level() = 3;
         r.store.Param_Image.NoiseGate_On() = 1;
         r.cmd.CMD_NOISE_GATE();
     },
     "05130301"},
    // Whatever the image holds, a builder sends values inside the field's range.
    {"master volume 752 goes out as its maximum 600",
     [](Rig &r) {
         // 752 is above the field's maximum, so the builder sends 600 (58 02), not the stored
         // value.
         r.store.Param_Image.Master_Volume() = 752;
         r.cmd.CMD_MASTER_VOLUME();
     },
     "050d5802"},
    {"EQ band gain 65535, Q 0, frequency 5 go out as 300, Q 4, 20 Hz",
     [](Rig &r) {
         // Fields go out in the order frequency, gain, Q, each raised or lowered to its bound: 5
         // becomes 20 (1400), 65535 becomes 300 (2c01), and 0 becomes 4.
         r.store.Param_Image.EQ_Gain(1, 3) = 65535;
         r.store.Param_Image.EQ_Q(1, 3) = 0;
         r.store.Param_Image.EQ_Freq(1, 3) = 5;
         r.cmd.CMD_EQ_BAND(1, 3);
     },
     "050801031400" "2c0104"},
    {"HPF type 7, slope 9, off flag 5, 30000 Hz go out as 2, 7, 1, 20000 Hz",
     [](Rig &r) {
         // Expected bytes after the channel: type 02, frequency 20000 = 204e, slope 07, off flag
         // 01.
         r.store.Param_Image.HPF_Type(0) = 7;
         r.store.Param_Image.HPF_Slope(0) = 9;
         r.store.Param_Image.HPF_Off(0) = 5;
         r.store.Param_Image.HPF_Freq(0) = 30000;
         r.cmd.CMD_HPF(0);
     },
     "05060002204e0701"},
    {"delay 1000 goes out as 668",
     [](Rig &r) {
         r.store.Param_Image.CH_Delay(9) = 1000;
         r.cmd.CMD_CHANNEL_DELAY(9);
     },
     "0509099c02"},
    {"low shelf gain 250 goes out as 240", [](Rig &r) {
         r.store.Param_Image.LowShift_Gain(0) = 250;
         r.cmd.CMD_LOW_SHELF(0);
     },
     "055200204ef0"},
    {"matrix point on at 120 goes out at 100", [](Rig &r) { r.cmd.CMD_MATRIX_POINT(1, 2, 9, 120); }, "050c01020964"},
    {"output roles at defaults", [](Rig &r) { r.cmd.CMD_OUTPUT_ROLES(); }, "0517010203050607080c1312"},
    {"input phase page 2",
     [](Rig &r) {
         // The payload carries only page 2's eight entries, with no page number. The bytes 01 at
         // entries 0 and 7 come from this page; page 1's entry does not appear.
         r.store.Param_Image.Input_Phase(2, 0) = 1;
         r.store.Param_Image.Input_Phase(2, 7) = 1;
         r.store.Param_Image.Input_Phase(1, 3) = 1; // another page: not sent
         r.cmd.CMD_INPUT_PHASE(2);
     },
     "05200100000000000001"},
    {"high shelf ch1 at defaults", [](Rig &r) { r.cmd.CMD_HIGH_SHELF(0); }, "055100140078"},
    {"low shelf ch1 at defaults", [](Rig &r) { r.cmd.CMD_LOW_SHELF(0); }, "055200204e78"},
    {"mix volume 600",
     [](Rig &r) {
         r.store.Param_Image.Mix_Volume() = 600;
         r.cmd.CMD_MIX_VOLUME();
     },
     "05605802"},
    {"mix step 5",
     [](Rig &r) {
         r.store.Param_Image.Mix_Step() = 5;
         r.cmd.CMD_MIX_STEP();
     },
     "056105"},
    {"input sensitivity",
     [](Rig &r) {
         const uint8_t values[7] = {85, 33, 0, 35, 70, 101, 120};
         for (int k = 0; k < 7; ++k)
             r.store.Param_Image.Input_Sensitivity(k) = values[k];
         r.cmd.CMD_INPUT_SENSITIVITY();
     },
     "05625521002346" "6578"},
    {"input sensitivity outside each setting's range goes out at its nearest",
     [](Rig &r) {
         // Each of the seven settings has its own bounds. For example, 255 in the sixth goes out
         // as 120 (78), and 0 in the seventh as 85 (55).
         const uint8_t values[7] = {1, 2, 200, 3, 4, 255, 0};
         for (int k = 0; k < 7; ++k)
             r.store.Param_Image.Input_Sensitivity(k) = values[k];
         r.cmd.CMD_INPUT_SENSITIVITY();
     },
     "0562550f46030478" "55"},
    {"auto source switch on",
     [](Rig &r) {
         r.store.Param_Image.Auto_Source_Switch() = 1;
         r.cmd.CMD_AUTO_SOURCE_SWITCH();
     },
     "05b601"},
    {"live block write 31", [](Rig &r) { r.cmd.CMD_LIVE_BLOCK_WRITE(31, kBlock); },
     "05411fabcd"},
    {"stored block write scene 8 block 2", [](Rig &r) { r.cmd.CMD_STORED_BLOCK_WRITE(8, 2, kBlock); },
     "05150802abcd"},
    {"firmware frame 258 (big-endian)", [](Rig &r) { r.cmd.CMD_FIRMWARE_FRAME(258, kChunk); }, "05b00102"},
    {"last firmware frame", [](Rig &r) { r.cmd.CMD_FIRMWARE_FRAME(0xFFFF, kChunk); }, "05b0ffff"},
};
} // namespace

class tst_Commands : public QObject
{
    Q_OBJECT

private slots:
    void payload_data();
    void payload();
    void blockPayloadLengths();
    void chainedReadsArmTheirCountdown();
    void notSentWhilePortClosed();
};

void tst_Commands::payload_data()
{
    QTest::addColumn<int>("index");
    // The row index, not the Case itself, is the test data; payload() looks the case up in kCases.
    for (int k = 0; k < int(sizeof kCases / sizeof kCases[0]); ++k)
        QTest::newRow(kCases[k].name) << k;
}

// Rows with block data compare the leading bytes; full lengths are checked below.
void tst_Commands::payload()
{
    QFETCH(int, index);
    const Case &c = kCases[index];
    Rig r;
    c.send(r);
    const QByteArray expected = QByteArray::fromHex(c.payloadHex);
    // Hex with spaces makes a failure show which byte differs. Block and firmware payloads are
    // longer than their hex, so only their prefix is compared here.
    QCOMPARE(r.payload().left(expected.size()).toHex(' '), expected.toHex(' '));
    // Payloads of 100 bytes or more are the block and firmware ones; blockPayloadLengths checks
    // their sizes.
    if (r.payload().size() < 100)
        QCOMPARE(r.payload().size(), expected.size());
}

void tst_Commands::blockPayloadLengths()
{
    Rig r;
    r.cmd.CMD_LIVE_BLOCK_WRITE(0, kBlock);
    // 3 command bytes (05, 41, block) plus 128 block bytes.
    QCOMPARE(r.payload().size(), 131);
    QCOMPARE(r.payload().mid(3), QByteArray(reinterpret_cast<const char *>(kBlock), 128));
    // Clearing the buffer and rewinding keeps payload() reading exactly one frame. Without the
    // seek, the next frame would be written after the old position.
    r.out.buffer().clear();
    r.out.seek(0);
    r.cmd.CMD_STORED_BLOCK_WRITE(0, 0, kBlock);
    // The stored write has one more byte, for the scene: 4 + 128.
    QCOMPARE(r.payload().size(), 132);
    r.out.buffer().clear();
    r.out.seek(0);
    for (int k = 0; k < 512; ++k)
        kChunk[k] = uint8_t(k);
    r.cmd.CMD_FIRMWARE_FRAME(1, kChunk);
    const QByteArray f = r.out.data();
    // 4 header bytes + 4 command bytes + 512 chunk bytes + checksum and end byte. The chunk
    // therefore starts at offset 8.
    QCOMPARE(f.size(), 522);
    QCOMPARE(int(uint8_t(f[1])), 0xA3); // the only long frame
    QCOMPARE(f.mid(8, 512), QByteArray(reinterpret_cast<const char *>(kChunk), 512));
}

void tst_Commands::chainedReadsArmTheirCountdown()
{
    Rig r;
    r.cmd.CMD_SYNC_BLOCK_READ(7);
    // Each chained read arms its countdown at 10 and records which block, and for stored reads
    // which scene, it asked for.
    QCOMPARE(int(r.xfer.Sync_Countdown), 10);
    QCOMPARE(int(r.xfer.Sync_Block), 7);
    r.cmd.CMD_LIVE_BLOCK_READ(12);
    QCOMPARE(int(r.xfer.LiveRead_Countdown), 10);
    QCOMPARE(int(r.xfer.LiveRead_Block), 12);
    r.cmd.CMD_STORED_BLOCK_READ(4, 30);
    QCOMPARE(int(r.xfer.SceneRead_Countdown), 10);
    QCOMPARE(int(r.xfer.SceneRead_Scene), 4);
    QCOMPARE(int(r.xfer.SceneRead_Block), 30);
    // Other reads leave the chains alone.
    Rig q;
    q.cmd.CMD_IDENTITY_READ();
    q.cmd.CMD_SCENE_NAMES_READ();
    QCOMPARE(int(q.xfer.Sync_Countdown + q.xfer.LiveRead_Countdown + q.xfer.SceneRead_Countdown), 0);
}

void tst_Commands::notSentWhilePortClosed()
{
    Rig r;
    // With the buffer closed, builders must neither write nor advance the sequence counter. The
    // counter stays at the 0 a fresh writer holds.
    r.out.close();
    r.cmd.CMD_CHANNEL_VOLUME(0);
    r.cmd.CMD_HIGH_SHELF(0);
    QCOMPARE(int(r.writer.Tx_Sequence), 0);
    QVERIFY(r.out.data().isEmpty());
}

// The tests need no application object. The moc include is required because the Q_OBJECT class is
// declared in this .cpp.
QTEST_APPLESS_MAIN(tst_Commands)
#include "tst_commands.moc"
