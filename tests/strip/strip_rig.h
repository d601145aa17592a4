// A window connected to the simulated machine through a real pseudo-terminal,
// read back and synchronised, for the strip and graph tests; and the decoding
// of the frames the machine received.
#pragma once

#include "app/tarnell.h"
#include "graph/graph_view.h"
#include "link/protocol.h"
#include "resources/resources.h"
#include "sim/simulated_machine.h"
#include "strip/channel_select.h"
#include "tests/support/gestures.h"
#include "tests/support/scripted_ui.h"

#include <QtTest>
#include <cstring>
#include <memory>

namespace kx::test {

// One CMD_EQ_BAND as the machine received it.
struct EqFrame {
    int ch = -1, band = -1, freq = 0, gain = 0, q = 0;
    bool operator==(const EqFrame &o) const
    {
        return ch == o.ch && band == o.band && freq == o.freq && gain == o.gain && q == o.q;
    }
};

inline bool decodeEq(const QByteArray &p, EqFrame *out)
{
    if (p.size() != 9 || uint8_t(p[0]) != proto::kWrite || uint8_t(p[1]) != proto::EqBand)
        return false;
    const auto u = [&](int k) { return int(uint8_t(p[k])); };
    *out = EqFrame{u(2), u(3), u(4) | (u(5) << 8), u(6) | (u(7) << 8), u(8)};
    return true;
}

struct StripRig {
    SimulatedMachine machine;
    Console con;
    ScriptedUi answers;
    std::unique_ptr<Tarnell> window;
    int barrierCount = 0;

    // Connected and read back unless `connect` is false (then the port stays closed).
    explicit StripRig(bool connect = true)
    {
        con.ui = &answers;
        con.waiter.speedup = 10;
        answers.tolerated << QStringLiteral("设备联机异常");
        window = std::make_unique<Tarnell>(con);
        if (!connect)
            return;
        if (!machine.start())
            return;
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
        QTest::mouseClick(window->form()->BT_CONNECT, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 20000);
        settle();
    }
    bool synchronised() const { return con.session.Link_State == 2; }
    Ui::Tarnell &ui() { return *window->form(); }
    const WidgetTables &tables() { return window->tables(); }
    ParamImage &img() { return con.store.Param_Image; }

    // Sends a frame of its own after everything written so far and waits
    // until the machine has it: every earlier frame has then arrived.
    bool barrier()
    {
        const uint16_t mark = uint16_t(++barrierCount);
        const QByteArray payload = QByteArray::fromHex("057e") + QByteArray(1, char(mark & 0xFF));
        const uint8_t raw[] = {proto::kWrite, 0x7E, uint8_t(mark & 0xFF)};
        con.writer.writeFrame(raw, sizeof raw);
        return QTest::qWaitFor([&] { return machine.receivedFrames().contains(payload); }, 5000);
    }
    // Waits for what is in flight, then forgets every frame received.
    void settle()
    {
        (void)barrier();
        machine.clearReceivedFrames();
    }
    // Frames received before the last barrier, the barriers left out.
    QList<QByteArray> frames()
    {
        (void)barrier();
        QList<QByteArray> out;
        for (const QByteArray &f : machine.receivedFrames())
            if (!(f.size() == 3 && uint8_t(f[1]) == 0x7E))
                out << f;
        return out;
    }
    QList<EqFrame> eqFrames()
    {
        QList<EqFrame> out;
        for (const QByteArray &f : frames()) {
            EqFrame e;
            if (decodeEq(f, &e))
                out << e;
        }
        return out;
    }
    // Store and machine agree on every band of every channel, once what was
    // sent has arrived.
    bool bandsAgree()
    {
        (void)barrier();
        const ParamImage &a = con.store.Param_Image;
        const ParamImage &m = machine.image();
        for (int c = 0; c < kChannels; ++c)
            for (int b = 0; b < kBands; ++b)
                if (a.EQ_Freq(c, b) != m.EQ_Freq(c, b) || a.EQ_Gain(c, b) != m.EQ_Gain(c, b) ||
                    a.EQ_Q(c, b) != m.EQ_Q(c, b))
                    return false;
        return true;
    }
    // Sets band b of channel c on both sides, selects c and forgets the frames.
    void setBand(int c, int b, int freq, int gain, int q)
    {
        for (ParamImage *i : {&img(), &machine.image()}) {
            i->EQ_Freq(c, b) = uint16_t(freq);
            i->EQ_Gain(c, b) = uint16_t(gain);
            i->EQ_Q(c, b) = uint8_t(q);
        }
        window->channels().select(c);
        settle();
    }
    void type(QLineEdit *field, const QString &text) { typeInto(field, text); }
};

} // namespace kx::test
