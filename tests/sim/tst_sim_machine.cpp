// The simulated machine driven through its pseudo-terminal by a real
// QSerialPort: what the console sends is applied to the machine's image, and
// what the machine reports is what the console's parser accepts.
#include "console_peer.h"

#include <cstring>

using kx::ParamImage;
using kx::SimulatedMachine;
using kx::test::bytesOf;
using kx::test::ConsolePeer;

namespace {

// "offset:hex offset:hex ...": expected bytes at image offsets.
using Patch = QList<QPair<int, QByteArray>>;
} // namespace
// Registering Patch lets it serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Patch)
namespace {
// Splits space-separated "offset:hex" items into pairs. Offsets are parsed as hex, so "02e:2c01"
// means bytes 2C 01 at offset 46.
Patch patch(const char *text)
{
    Patch p;
    for (const QByteArray &item : QByteArray(text).split(' ')) {
        const QList<QByteArray> kv = item.split(':');
        p.append({kv[0].toInt(nullptr, 16), QByteArray::fromHex(kv[1])});
    }
    return p;
}

// Describes the lowest offset where the images differ, for example "offset 0x02e: got 00, want
// 2c", or returns an empty string when they are equal. It serves as the failure message for image
// comparisons.
QString firstDifference(const ParamImage &got, const ParamImage &want)
{
    for (int i = 0; i < kx::kImageSize; ++i)
        if (got[i] != want[i])
            return QStringLiteral("offset 0x%1: got %2, want %3")
                .arg(i, 3, 16, QLatin1Char('0'))
                .arg(got[i], 2, 16, QLatin1Char('0'))
                .arg(want[i], 2, 16, QLatin1Char('0'));
    return QString();
}

// Gives byte i the value (i * 13 + 7) mod 256, so byte 0 holds 7 and byte 1 holds 20. The
// block-write tests use it as a file unlike the machine's own state.
ParamImage pattern()
{
    ParamImage img;
    for (int i = 0; i < kx::kImageSize; ++i)
        img[i] = uint8_t(i * 13 + 7);
    return img;
}

// Pads with NUL bytes, or cuts, to the 16-byte name field, so "Daily" becomes five letters and
// eleven zeros.
QByteArray name16(const char *text)
{
    QByteArray n(text);
    return n.leftJustified(16, '\0', true);
}

} // namespace

// init gives each test and data row a fresh ConsolePeer and cleanup deletes it, so every test
// starts from the machine's initial state.
class tst_SimMachine : public QObject
{
    Q_OBJECT

    ConsolePeer *peer = nullptr;

private slots:
    void init()
    {
        peer = new ConsolePeer;
        // On failure the message joins the port's and the machine's error strings.
        QVERIFY2(peer->open(), qPrintable(peer->port.errorString() + peer->machine.errorString()));
    }
    void cleanup()
    {
        delete peer;
        peer = nullptr;
    }

    void identity_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("password"); // empty: leave the default
        // 16 bytes of name, 8 fixed bytes and 6 bytes of password; unused name bytes read back as
        // 0xFF.
        QTest::addColumn<QByteArray>("data");     // the 30 bytes after 01 16
        QTest::newRow("default") << QByteArray() << QByteArray()
                                 << QByteArray::fromHex("4b657374726978ffffffffffffffffff"
                                                        "50415353574f5244"
                                                        "ffffff000000");
        QTest::newRow("other name, password set") << QByteArray("Other") << QByteArray("123456")
                                                  << QByteArray::fromHex("4f74686572ffffffffffffffffffffff"
                                                                         "50415353574f5244"
                                                                         "313233343536");
        // A name of exactly 16 bytes fills the field with no 0xFF padding.
        QTest::newRow("name of 16 bytes") << QByteArray("ABCDEFGHIJKLMNOP") << QByteArray()
                                          << QByteArray::fromHex("4142434445464748494a4b4c4d4e4f50"
                                                                 "50415353574f5244"
                                                                 "ffffff000000");
    }
    void identity()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, data);
        if (!name.isEmpty())
            peer->machine.setDeviceName(name);
        if (!password.isEmpty())
            peer->machine.setPassword(password);
        peer->cmd.CMD_IDENTITY_READ();
        const QList<QByteArray> r = peer->reports(1);
        QCOMPARE(r.size(), 1);
        // Two header bytes, 01 16, followed by the 30 data bytes.
        QCOMPARE(r[0].size(), 32);
        QCOMPARE(r[0].toHex(), (QByteArray::fromHex("0116") + data).toHex());
    }

    // The chained read-back of 32 blocks yields the machine's image byte for
    // byte; the machine starts from a used, non-default state.
    void readBack_data()
    {
        QTest::addColumn<int>("code");
        // scene is a zero-based slot index, while the row names count slots from 1.
        QTest::addColumn<int>("scene");
        QTest::newRow("sync read 0xAA") << 0xAA << 0;
        QTest::newRow("live read 0x41") << 0x41 << 0;
        QTest::newRow("stored read 0x15, slot 2") << 0x15 << 1;
        QTest::newRow("stored read 0x15, slot 9") << 0x15 << 8;
    }
    void readBack()
    {
        QFETCH(int, code);
        QFETCH(int, scene);
        ParamImage got;
        QVERIFY(peer->readImage(uint8_t(code), scene, &got));
        // A stored read must match that slot's image, and the sync and live reads must match the
        // live image.
        const ParamImage &want = code == 0x15 ? peer->machine.sceneImage(scene) : peer->machine.image();
        QVERIFY2(got == want, qPrintable(firstDifference(got, want)));
    }

    void startsInUse()
    {
        const ParamImage &m = peer->machine.image();
        // With a zero firmware version or a default image, the write and reset tests could pass
        // without the machine changing anything.
        QVERIFY(m[kx::off::Firmware_Version] != 0);
        QVERIFY(m != peer->machine.defaultImage());
        QCOMPARE(peer->machine.sceneName(0), name16("Daily"));
        // An empty slot's name is 16 bytes of 0xFF.
        QCOMPARE(peer->machine.sceneName(2), QByteArray(16, char(0xFF)));
    }

    // Each write lands at its field's offset and nowhere else, and a read-back
    // returns it.
    void writeCommand_data()
    {
        QTest::addColumn<QByteArray>("payloads"); // hex, frames separated by '|'
        QTest::addColumn<Patch>("expected");
        // A payload is 05, then the write code, indices and values. In "channel 3 volume" (05 04
        // 02 2C01), zero-based channel 2 gets 0x012C = 300, stored low byte first at offset 0x2E.
        QTest::newRow("source") << QByteArray("050203") << patch("008:03");
        QTest::newRow("input gain 5") << QByteArray("0503042c01") << patch("012:2c01");
        QTest::newRow("channel 3 volume") << QByteArray("0504022c01") << patch("02e:2c01");
        QTest::newRow("channel 10 mute") << QByteArray("05050900") << patch("047:00");
        // One filter command spreads its fields over four separate places in the image.
        QTest::newRow("channel 2 high-pass")
            << QByteArray("0506010250000501") << patch("6b3:02 68c:5000 69f:05 6a9:01");
        QTest::newRow("channel 10 low-pass")
            << QByteArray("0507090110270700") << patch("70b:01 6ec:1027 6f7:07 701:00");
        QTest::newRow("channel 3 band 31")
            << QByteArray("0508021ee803b40028") << patch("134:e803 3a0:b400 5b0:28");
        QTest::newRow("channel 1 band 1")
            << QByteArray("05080000190064000a") << patch("07c:1900 2e8:6400 554:0a");
        QTest::newRow("channel 5 delay 668") << QByteArray("0509049c02") << patch("050:9c02");
        QTest::newRow("channel 6 phase") << QByteArray("050a0501") << patch("061:01");
        QTest::newRow("channel 8 EQ bypass") << QByteArray("050b0700") << patch("06d:00");
        QTest::newRow("matrix page 1 input 0 output 9") << QByteArray("050c0100092a") << patch("783:2a");
        QTest::newRow("matrix point off, page 4 input 7") << QByteArray("050c040700b2") << patch("8b0:b2");
        QTest::newRow("master volume 600") << QByteArray("050d5802") << patch("01e:5802");
        QTest::newRow("noise gate") << QByteArray("05130501") << patch("070:0501");
        QTest::newRow("output roles") << QByteArray("05170001020304050607081c")
                                      << patch("020:0001020304050607081c");
        // The phase command carries no page index; the source select to 3 sent before it decides
        // which page it writes.
        QTest::newRow("input phase of the selected source")
            << QByteArray("050203|05200100010000000001") << patch("008:03 8d2:0100010000000001");
        QTest::newRow("channel 4 high shelf") << QByteArray("0551031027f0")
                                              << patch("6c2:1027 6d3:f0");
        QTest::newRow("channel 9 low shelf") << QByteArray("055208640000") << patch("71c:6400 728:00");
        QTest::newRow("mix volume") << QByteArray("05602c01") << patch("8f4:2c01");
        QTest::newRow("mix step") << QByteArray("056105") << patch("8f6:05");
        QTest::newRow("input sensitivity") << QByteArray("0562550f0046237864") << patch("8f7:550f0046237864");
        QTest::newRow("auto source switch") << QByteArray("05b601") << patch("8fe:01");
    }
    void writeCommand()
    {
        QFETCH(QByteArray, payloads);
        QFETCH(Patch, expected);

        // want is the live image with each expected patch laid over it.
        ParamImage want = peer->machine.image();
        for (const auto &item : expected) {
            // A row that writes what is already there would prove nothing.
            QVERIFY(std::memcmp(want.data() + item.first, item.second.constData(),
                                size_t(item.second.size())) != 0);
            std::memcpy(want.data() + item.first, item.second.constData(), size_t(item.second.size()));
        }
        const QList<QByteArray> frames = payloads.split('|');
        for (const QByteArray &hex : frames)
            peer->send(QByteArray::fromHex(hex));
        // Frames travel over the pseudo-terminal, so the image is checked only after the machine
        // has received all of them.
        QVERIFY(peer->machineGot(frames.size()));
        QVERIFY2(peer->machine.image() == want, qPrintable(firstDifference(peer->machine.image(), want)));
        // Every frame in these rows must be accepted; an ignored frame would fail the image check
        // for the wrong reason.
        QCOMPARE(peer->machine.stats().framesIgnored, 0);

        ParamImage back;
        // Reading back through the sync read shows the machine reports what it applied.
        QVERIFY(peer->readImage(0xAA, 0, &back));
        QVERIFY2(back == want, qPrintable(firstDifference(back, want)));
    }

    // Frames with indices out of range, the wrong length or an unknown code
    // change nothing and get no answer.
    void ignoredFrame_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // 256 hex digits decode to 128 bytes of 0xCC, one full block.
        const QByteArray block(256, 'c'); // 128 bytes in hex
        // Channel indices run 0 to 9, so 0A is one past the end; the band, input and matrix rows
        // also go one past their ranges.
        QTest::newRow("volume of channel 11") << QByteArray("05040a2c01");
        QTest::newRow("EQ band 32") << QByteArray("0508001f190064000a");
        QTest::newRow("input gain 6") << QByteArray("0503052c01");
        QTest::newRow("matrix page 5") << QByteArray("050c05000010");
        QTest::newRow("matrix input 8") << QByteArray("050c00080010");
        QTest::newRow("matrix output 10") << QByteArray("050c00000a10");
        QTest::newRow("master volume one byte short") << QByteArray("050d58");
        QTest::newRow("master volume one byte long") << QByteArray("050d580200");
        // Save, recall and delete number slots 1 to 9 on the wire, so slots 0 and 10 are out of
        // range.
        QTest::newRow("scene save slot 0") << QByteArray("050e00") + QByteArray(32, 'a');
        QTest::newRow("recall slot 0") << QByteArray("050f00");
        QTest::newRow("delete slot 10") << QByteArray("05110a");
        QTest::newRow("live block 32") << QByteArray("054120") + block;
        // Stored block writes and reads count scenes from 0, so 09 is the tenth scene.
        QTest::newRow("stored block of scene 10") << QByteArray("05150900") + block;
        QTest::newRow("stored block 32") << QByteArray("05150020") + block;
        // The factory reset needs the argument 5A and the system reset needs 01.
        QTest::newRow("factory reset, wrong confirmation") << QByteArray("05a500");
        QTest::newRow("system reset, wrong argument") << QByteArray("050100");
        QTest::newRow("unknown write code") << QByteArray("057f00");
        QTest::newRow("neither write nor read") << QByteArray("070d5802");
        QTest::newRow("sync read of block 32") << QByteArray("06aa20");
        QTest::newRow("stored read of scene 10") << QByteArray("06150900");
        QTest::newRow("empty payload") << QByteArray();
    }
    void ignoredFrame()
    {
        QFETCH(QByteArray, payload);
        // Snapshots of the live image, one scene image and one name show that no kind of state
        // changed.
        const ParamImage before = peer->machine.image();
        const QByteArray name2 = peer->machine.sceneName(1);
        const ParamImage scene1 = peer->machine.sceneImage(0);
        peer->send(QByteArray::fromHex(payload));
        // An ignored frame still counts as received, so this wait succeeds.
        QVERIFY(peer->machineGot(1));
        QCOMPARE(peer->machine.stats().framesIgnored, 1);
        QVERIFY(peer->machine.image() == before);
        QVERIFY(peer->machine.sceneImage(0) == scene1);
        QCOMPARE(peer->machine.sceneName(1), name2);
        // No report may follow an ignored frame.
        QCOMPARE(peer->reportsWithin(100).size(), 0);
    }

    void sceneNames()
    {
        peer->cmd.CMD_SCENE_NAMES_READ();
        const QList<QByteArray> r = peer->reports(9);
        QCOMPARE(r.size(), 9);
        for (int k = 0; k < 9; ++k) {
            QCOMPARE(r[k].size(), 19);
            // Each report is 01 10, the slot number from 1 to 9, then the 16-byte name.
            QCOMPARE(r[k].left(3).toHex(), QByteArray::fromHex("0110").append(char(k + 1)).toHex());
            QCOMPARE(r[k].mid(3), peer->machine.sceneName(k));
        }
        QCOMPARE(r[1].mid(3), name16("Bass Boost"));
        QCOMPARE(r[8].mid(3), QByteArray(16, char(0xFF)));
    }

    // Save stores the live image and the name, recall brings it back, delete
    // empties the slot.
    void saveRecallDelete()
    {
        // The value goes low byte first: 2C 01 is 0x012C.
        peer->sendHex("050d2c01"); // master volume 300
        QVERIFY(peer->machineGot(1));
        const ParamImage saved = peer->machine.image();

        // Save takes the name from the console's store, so slot 3's name goes into index 2 before
        // the command is sent.
        std::memcpy(peer->store.Scene_Names[2], name16("Bass1").constData(), 16);
        peer->cmd.CMD_SCENE_SAVE(3);
        QVERIFY(peer->machineGot(2));
        ParamImage stored;
        // Slot 3 on the wire is index 2 for the stored read.
        QVERIFY(peer->readImage(0x15, 2, &stored));
        QVERIFY2(stored == saved, qPrintable(firstDifference(stored, saved)));
        peer->cmd.CMD_SCENE_NAMES_READ();
        QList<QByteArray> names = peer->reports(9);
        QCOMPARE(names.size(), 9);
        QCOMPARE(names[2].mid(3), name16("Bass1"));

        peer->sendHex("050d0000"); // master volume 0
        // Sets channel 1 volume to 0, a second change that the recall must undo.
        peer->sendHex("0504000000");
        peer->cmd.CMD_SCENE_RECALL(3);
        // Volume, save, 32 block reads, names, two writes and recall make 38 frames.
        QVERIFY(peer->machineGot(6 + 32));
        ParamImage live;
        QVERIFY(peer->readImage(0xAA, 0, &live));
        QVERIFY2(live == saved, qPrintable(firstDifference(live, saved)));
        QCOMPARE(int(live.Master_Volume()), 300);

        peer->cmd.CMD_SCENE_DELETE(3);
        peer->cmd.CMD_SCENE_NAMES_READ();
        names = peer->reports(9);
        QCOMPARE(names.size(), 9);
        QCOMPARE(names[2].mid(3), QByteArray(16, char(0xFF)));
        QCOMPARE(names[1].mid(3), name16("Bass Boost")); // neighbours untouched
        // A deleted slot holds the default image, and its name reads back as 0xFF bytes.
        QVERIFY(peer->machine.sceneImage(2) == peer->machine.defaultImage());
        QVERIFY(peer->machine.image() == saved); // delete leaves the live image alone
    }

    void liveBlockWrites()
    {
        const ParamImage file = pattern();
        for (int b = 0; b < kx::kBlockCount; ++b)
            peer->cmd.CMD_LIVE_BLOCK_WRITE(b, file.block(b));
        QVERIFY(peer->machineGot(32));
        ParamImage want = file;
        // Block writes never overwrite byte 0, so the expected image keeps the machine's firmware
        // version there. The next check makes sure the pattern really differed at byte 0.
        want[0] = peer->machine.image()[0]; // byte 0 is the machine's firmware version
        QVERIFY(want[0] != file[0]);
        ParamImage back;
        QVERIFY(peer->readImage(0x41, 0, &back));
        QVERIFY2(back == want, qPrintable(firstDifference(back, want)));
    }

    void storedBlockWrites()
    {
        const ParamImage file = pattern();
        const ParamImage liveBefore = peer->machine.image();
        // Zero-based scene 8 is the slot that recall numbers 9 below.
        for (int b = 0; b < kx::kBlockCount; ++b)
            peer->cmd.CMD_STORED_BLOCK_WRITE(8, b, file.block(b));
        QVERIFY(peer->machineGot(32));
        ParamImage back;
        QVERIFY(peer->readImage(0x15, 8, &back));
        QVERIFY2(back == file, qPrintable(firstDifference(back, file)));
        // Writing stored blocks leaves the live image alone.
        QVERIFY(peer->machine.image() == liveBefore);

        peer->cmd.CMD_SCENE_RECALL(9);
        // 32 block writes, 32 block reads and the recall make 65 frames.
        QVERIFY(peer->machineGot(33 + 32));
        ParamImage want = file;
        // Recall copies the slot into the live image except byte 0, which keeps the live firmware
        // version.
        want[0] = liveBefore[0];
        QVERIFY2(peer->machine.image() == want, qPrintable(firstDifference(peer->machine.image(), want)));
    }

    void resets_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("factory");
        QTest::newRow("system reset") << QByteArray("050101") << false;
        QTest::newRow("factory reset") << QByteArray("05a55a") << true;
    }
    void resets()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, factory);
        SimulatedMachine &m = peer->machine;
        // A password is set first so the check below shows which reset keeps it.
        m.setPassword("123456");
        const ParamImage slot1 = m.sceneImage(0);
        QVERIFY(m.image() != m.defaultImage());

        peer->send(QByteArray::fromHex(payload));
        QVERIFY(peer->machineGot(1));
        ParamImage live;
        QVERIFY(peer->readImage(0xAA, 0, &live));
        ParamImage defaults;
        defaults.loadDefaults();
        // Both resets leave the live image at defaults, except for the firmware version.
        defaults.Firmware_Version() = m.image().Firmware_Version();
        QVERIFY2(live == defaults, qPrintable(firstDifference(live, defaults)));
        QVERIFY(live.Firmware_Version() != 0);

        const QByteArray id = peer->ask(QByteArray::fromHex("0616"));
        // The password is the last six of the 32 bytes, after the 2 header bytes, 16 name bytes
        // and 8 fixed bytes.
        QCOMPARE(id.mid(26).toHex(), factory ? QByteArray("ffffff000000") : QByteArray("313233343536"));
        peer->cmd.CMD_SCENE_NAMES_READ();
        const QList<QByteArray> names = peer->reports(9);
        QCOMPARE(names.size(), 9);
        QCOMPARE(names[0].mid(3), factory ? QByteArray(16, char(0xFF)) : name16("Daily"));
        // Factory reset empties slot 1 to defaults; system reset leaves it as it was.
        QVERIFY((m.sceneImage(0) == defaults) == factory);
        QVERIFY((m.sceneImage(0) == slot1) == !factory);
    }

    // Driven as the console drives an upgrade: frame n, wait for the
    // acknowledgement, frame n + 1; the last frame is numbered 0xFFFF.
    void firmware_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("frames");
        // frames is size / 512 rounded up.
        QTest::newRow("512 bytes: one frame, the last") << 512 << 1;
        QTest::newRow("513 bytes: frame 0 and the last") << 513 << 2;
        QTest::newRow("1300 bytes: three frames") << 1300 << 3;
    }
    void firmware()
    {
        QFETCH(int, size);
        QFETCH(int, frames);
        // The file starts with the signature MVO; firmwareWithoutSignature shows that a lowercase
        // one is never installed.
        QByteArray file("MVO");
        for (int k = 3; k < size; ++k)
            file.append(char(k * 31 + 5));
        QByteArray padded = file;
        // Pads to whole frames with 0xFF, and the installed image keeps the padding.
        padded.append(QByteArray(frames * 512 - size, char(0xFF)));
        QSignalSpy installed(&peer->machine, &SimulatedMachine::firmwareInstalled);
        const uint8_t version = peer->machine.image().Firmware_Version();

        for (int n = 0; n < frames; ++n) {
            // For 1300 bytes, n = 0 gives 512 and n = 1 gives 1024, both short of 1300, but n = 2
            // gives 1536, so the third frame is numbered 0xFFFF. For 512 bytes the first frame is
            // already the last.
            const bool last = 512 * (n + 1) >= size;
            peer->cmd.CMD_FIRMWARE_FRAME(last ? 0xFFFF : uint16_t(n),
                                         reinterpret_cast<const uint8_t *>(padded.constData()) + 512 * n);
            if (!last)
                QCOMPARE(peer->reports(1), QList<QByteArray>{QByteArray::fromHex("01b001")});
        }
        QVERIFY(peer->machineGot(frames));
        QCOMPARE(peer->reportsWithin(100).size(), 0); // the last frame is not acknowledged
        QCOMPARE(installed.size(), 1);
        QCOMPARE(peer->machine.installedFirmware(), padded);
        // Each install raises the firmware version by one.
        QCOMPARE(int(peer->machine.image().Firmware_Version()), version + 1);
    }

    // Frames in a refused, repeated or out-of-order sequence.
    void firmwareSequence_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<QList<int>>("sent");       // frame numbers; 0xFFFF last
        QTest::addColumn<QByteArray>("acks");       // data[0] of each acknowledgement
        QTest::addColumn<QByteArray>("installed");  // which frame each installed 512 bytes came from
        // A refusal setting of -1 refuses every frame, so nothing is installed even after the last
        // frame; 1 refuses only the first. An ack of 00 means refused and 01 accepted, and the
        // last frame shows in installed as 7F, the low 7 bits of 0xFFFF.
        QTest::newRow("refused for ever") << -1 << QList<int>{0, 0, 0, 0xFFFF} << QByteArray("000000")
                                          << QByteArray();
        QTest::newRow("first refusal, then accepted")
            << 1 << QList<int>{0, 0, 1, 0xFFFF} << QByteArray("000101") << QByteArray("00017f");
        // A repeated frame is acknowledged again but stored only once.
        QTest::newRow("repeat after a lost acknowledgement")
            << 0 << QList<int>{0, 1, 1, 2, 0xFFFF} << QByteArray("01010101") << QByteArray("0001027f");
        // Frame 2 sent before frame 1 is refused; sent again after frame 1, it is accepted.
        QTest::newRow("gap refused, then filled")
            << 0 << QList<int>{0, 2, 1, 2, 0xFFFF} << QByteArray("01000101") << QByteArray("0001027f");
        // A second frame 0 discards the frame 1 already received.
        QTest::newRow("frame 0 starts a new transfer")
            << 0 << QList<int>{0, 1, 0, 0xFFFF} << QByteArray("010101") << QByteArray("007f");
    }
    void firmwareSequence()
    {
        QFETCH(int, refusals);
        QFETCH(QList<int>, sent);
        QFETCH(QByteArray, acks);
        QFETCH(QByteArray, installed);
        peer->machine.setFirmwareRefusals(refusals);
        QByteArray got;
        for (int n : sent) {
            // Each frame's data carries its number (low 7 bits) after the signature.
            QByteArray data("MVO");
            // 3 signature bytes and 509 marker bytes make one 512-byte frame.
            data.append(QByteArray(509, char(n & 0x7F)));
            peer->cmd.CMD_FIRMWARE_FRAME(uint16_t(n), reinterpret_cast<const uint8_t *>(data.constData()));
            if (n != 0xFFFF) {
                const QList<QByteArray> r = peer->reports(1);
                QCOMPARE(r.size(), 1);
                QCOMPARE(r[0].left(2).toHex(), QByteArray("01b0"));
                // The third byte of the acknowledgement is 01 for accepted and 00 for refused.
                got.append(r[0][2]);
            }
        }
        QVERIFY(peer->machineGot(sent.size()));
        // The last frame gets no acknowledgement in any row, including the all-refused one.
        QCOMPARE(peer->reportsWithin(50).size(), 0);
        QCOMPARE(got.toHex(), acks);
        const QByteArray fw = peer->machine.installedFirmware();
        QByteArray from;
        // Byte 3 of each installed 512-byte chunk is the marker of the frame it came from.
        for (int at = 0; at < fw.size(); at += 512)
            from.append(fw[at + 3]);
        QCOMPARE(from.toHex(), installed);
    }

    void firmwareWithoutSignature()
    {
        QByteArray data("mvo");
        data.append(QByteArray(509, 'x'));
        const uint8_t version = peer->machine.image().Firmware_Version();
        // Frame 0 is still acknowledged as accepted; the missing signature shows only in that
        // nothing is installed and the version stays the same.
        peer->cmd.CMD_FIRMWARE_FRAME(0, reinterpret_cast<const uint8_t *>(data.constData()));
        peer->cmd.CMD_FIRMWARE_FRAME(0xFFFF, reinterpret_cast<const uint8_t *>(data.constData()));
        QVERIFY(peer->machineGot(2));
        QCOMPARE(peer->reports(1), QList<QByteArray>{QByteArray::fromHex("01b001")});
        QVERIFY(peer->machine.installedFirmware().isEmpty());
        QCOMPARE(peer->machine.image().Firmware_Version(), version);
    }

    void unaskedReports()
    {
        // Fields written straight into the machine's image, with no command, show up in the
        // reports it pushes.
        peer->machine.image().Source() = 3;
        peer->machine.image().Input_Status() = 0x41;
        peer->machine.image().Master_Volume() = 600;
        peer->machine.sendSourceReport();
        peer->machine.sendMasterVolumeReport();
        // The source report carries the source and then the input status; the volume report
        // carries the volume low byte first.
        QCOMPARE(peer->reports(2), (QList<QByteArray>{QByteArray::fromHex("01020341"),
                                                      QByteArray::fromHex("010d5802")}));
    }

    // Every good frame is recorded in order; a bad one is counted, not recorded.
    void recordsFrames()
    {
        peer->sendHex("050d5802");
        // Written raw to the port, skipping the console's own framing.
        peer->port.write(QByteArray::fromHex("faa20004050d58020df5")); // checksum off by one
        // A read request is recorded by its payload, 06 AA 05, just like a write.
        peer->cmd.CMD_SYNC_BLOCK_READ(5);
        peer->cmd.CMD_SCENE_RECALL(1);
        QVERIFY(peer->machineGot(3));
        QCOMPARE(peer->machine.receivedFrames(),
                 (QList<QByteArray>{QByteArray::fromHex("050d5802"), QByteArray::fromHex("06aa05"),
                                    QByteArray::fromHex("050f01")}));
        // The bad frame counts only in badFrames and is not included in framesReceived.
        QCOMPARE(peer->machine.stats().badFrames, 1);
        QCOMPARE(peer->machine.stats().framesReceived, 3);
    }
};

QTEST_GUILESS_MAIN(tst_SimMachine)
#include "tst_sim_machine.moc"
