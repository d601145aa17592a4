// Write commands lost on the way to the simulated machine: a lost command is
// not applied, the machine knows which image bytes it left behind and what
// they should hold, a later command for the same bytes heals them, and the
// same seed loses the same commands.
#include "console_peer.h"
#include "model/field_table.h"

#include <random>
#include <set>

using namespace kx;
using kx::test::ConsolePeer;

namespace {

// The image bytes of these field elements, ascending.
std::vector<uint16_t> bytesOf(std::initializer_list<fields::FieldRef> refs)
{
    std::set<uint16_t> out;
    for (const fields::FieldRef &r : refs)
        for (int k = 0; k < fields::field(r.id).width; ++k)
            out.insert(uint16_t(fields::offsetOf(r) + k));
    return {out.begin(), out.end()};
}

enum Command { EqBand, InputPhase, SourceSelect };

// Changes what `command` carries in the console's store and sends it; the
// bytes it carries.
std::vector<uint16_t> changeAndSend(ConsolePeer &peer, Command command, int step)
{
    ParamImage &img = peer.store.Param_Image;
    using fields::FieldId;
    switch (command) {
    case EqBand:
        img.EQ_Freq(2, 5) = uint16_t(1000 + step);
        img.EQ_Gain(2, 5) = uint16_t(100 + step);
        img.EQ_Q(2, 5) = uint8_t(30 + step);
        peer.cmd.CMD_EQ_BAND(2, 5);
        return bytesOf({{FieldId::EQ_Freq, 2, 5}, {FieldId::EQ_Gain, 2, 5}, {FieldId::EQ_Q, 2, 5}});
    case InputPhase: {
        // No page on the wire: the machine's selected source (3) names it.
        std::vector<uint16_t> out;
        for (int i = 0; i < kMatrixInputs; ++i) {
            img.Input_Phase(3, i) = uint8_t((i + step) % 2);
            for (uint16_t o : bytesOf({{FieldId::Input_Phase, 3, i}}))
                out.push_back(o);
        }
        peer.cmd.CMD_INPUT_PHASE(3);
        return out;
    }
    case SourceSelect:
        img.Source() = uint8_t(step % 2 ? 4 : 1);
        peer.cmd.CMD_SOURCE_SELECT();
        return bytesOf({{FieldId::Source}});
    }
    return {};
}

// The machine's bytes at these offsets differ from the console's.
bool differsAt(const ParamImage &a, const ParamImage &b, const std::vector<uint16_t> &offsets)
{
    for (uint16_t o : offsets)
        if (a[o] != b[o])
            return true;
    return false;
}

} // namespace

class tst_SimLostCommands : public QObject
{
    Q_OBJECT

private slots:
    void lostThenHealed_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("EQ band") << int(EqBand);
        QTest::newRow("input phase (page of the selected source)") << int(InputPhase);
        QTest::newRow("source select") << int(SourceSelect);
    }
    void lostThenHealed()
    {
        QFETCH(int, command);
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.image().Source() = 3;
        peer.store.Param_Image = peer.machine.image();
        const ParamImage before = peer.machine.image();
        // A channel volume lost first stays lost through all that follows.
        peer.store.Param_Image.CH_Volume(7) = 123;
        peer.cmd.CMD_CHANNEL_VOLUME(7);
        const std::vector<uint16_t> volume = bytesOf({{fields::FieldId::CH_Volume, 7}});

        peer.machine.setCommandLossRate(1.0);
        (void)changeAndSend(peer, Command(command), 1);
        const std::vector<uint16_t> carried = changeAndSend(peer, Command(command), 2);
        QVERIFY(peer.machineGot(3));
        QVERIFY(differsAt(peer.store.Param_Image, before, carried));
        QCOMPARE(peer.machine.stats().framesLost, 3);
        QVERIFY(peer.machine.image() == before); // nothing applied
        std::vector<uint16_t> expected = carried;
        expected.insert(expected.end(), volume.begin(), volume.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(peer.machine.lostOffsets(), expected);
        // What it should hold is what the latest lost command carried.
        QVERIFY(peer.machine.imageAsSent() == peer.store.Param_Image);

        // A later command for the same bytes heals them, and only them.
        peer.machine.setCommandLossRate(0.0);
        (void)changeAndSend(peer, Command(command), 3);
        QVERIFY(peer.machineGot(4));
        QCOMPARE(peer.machine.lostOffsets(), volume);
        QVERIFY(peer.machine.imageAsSent() == peer.store.Param_Image);
        QVERIFY(peer.machine.image() != peer.store.Param_Image);
        peer.cmd.CMD_CHANNEL_VOLUME(7);
        QVERIFY(peer.machineGot(5));
        QVERIFY(peer.machine.lostOffsets().empty());
        QVERIFY(peer.machine.image() == peer.store.Param_Image);
        QCOMPARE(peer.machine.stats().framesLost, 3);
    }

    // A lost reset leaves the whole image behind; read requests are never lost.
    void lostResetAndReadsKept()
    {
        ConsolePeer peer;
        QVERIFY(peer.open());
        peer.machine.setCommandLossRate(1.0);
        peer.cmd.CMD_SYSTEM_RESET();
        QVERIFY(!peer.ask(QByteArray::fromHex("0616")).isEmpty());
        QCOMPARE(int(peer.machine.lostOffsets().size()), kImageSize);
        QVERIFY(peer.machine.imageAsSent() == peer.machine.defaultImage());
        QVERIFY(peer.machine.image() != peer.machine.defaultImage());
        peer.machine.forgetLost();
        QVERIFY(peer.machine.lostOffsets().empty());
    }

    // The same seed and the same commands lose the same commands, whatever
    // the reports in between; another seed loses others.
    void seeded()
    {
        struct Run {
            int lost;
            std::vector<uint16_t> offsets;
            ParamImage asSent;
        };
        const auto run = [](quint32 seed, double drop) {
            ConsolePeer peer;
            if (!peer.open())
                return Run{-1, {}, {}};
            peer.machine.setSeed(seed);
            peer.machine.setDropRate(drop);
            peer.machine.setCommandLossRate(0.3);
            std::mt19937 rng(5);
            for (int k = 0; k < 200; ++k) {
                const int ch = int(rng() % kChannels), band = int(rng() % kBands);
                peer.store.Param_Image.EQ_Gain(ch, band) = uint16_t(rng() % 241);
                peer.cmd.CMD_EQ_BAND(ch, band);
                if (k % 10 == 0)
                    peer.cmd.CMD_IDENTITY_READ();
            }
            peer.machineGot(220);
            return Run{peer.machine.stats().framesLost, peer.machine.lostOffsets(), peer.machine.imageAsSent()};
        };
        const Run a = run(11, 0.0), b = run(11, 0.5), c = run(12, 0.0);
        QVERIFY(a.lost >= 0 && c.lost >= 0);
        QCOMPARE(a.lost, b.lost);
        QCOMPARE(a.offsets, b.offsets);
        QVERIFY(a.asSent == b.asSent);
        QVERIFY(a.offsets != c.offsets);
        // 200 draws at 0.3: far from none and far from all.
        QVERIFY(a.lost > 30 && a.lost < 90);
        QVERIFY(!a.offsets.empty());
    }
};

QTEST_GUILESS_MAIN(tst_SimLostCommands)
#include "tst_sim_lost_commands.moc"
