// A main window synchronised with the simulated machine through a real
// pseudo-terminal, and the write frames the machine received since the last
// clear, as payloads ("05 06 ch type f_lo f_hi slope off").
#pragma once

#include "app/tarnell.h"
#include "sim/simulated_machine.h"
#include "tests/support/scripted_ui.h"

#include <QtTest>
#include <memory>

namespace kx::test {

inline QByteArray payload(std::initializer_list<int> bytes)
{
    QByteArray p;
    for (int b : bytes)
        p.append(char(uint8_t(b)));
    return p;
}
inline QByteArray lo(int v) { return payload({v & 0xFF}); }
inline QByteArray hpf(int ch, int type, int f, int slope, int off)
{
    return payload({0x05, 0x06, ch, type, f & 0xFF, f >> 8, slope, off});
}
inline QByteArray lpf(int ch, int type, int f, int slope, int off)
{
    return payload({0x05, 0x07, ch, type, f & 0xFF, f >> 8, slope, off});
}
inline QByteArray highShelf(int ch, int f, int g) { return payload({0x05, 0x51, ch, f & 0xFF, f >> 8, g}); }
inline QByteArray lowShelf(int ch, int f, int g) { return payload({0x05, 0x52, ch, f & 0xFF, f >> 8, g}); }
inline QByteArray volume(int ch, int v) { return payload({0x05, 0x04, ch, v & 0xFF, v >> 8}); }
inline QByteArray mute(int ch, int m) { return payload({0x05, 0x05, ch, m}); }
inline QByteArray delay(int ch, int d) { return payload({0x05, 0x09, ch, d & 0xFF, d >> 8}); }
inline QByteArray phase(int ch, int p) { return payload({0x05, 0x0A, ch, p}); }
inline QByteArray bypass(int ch, int on) { return payload({0x05, 0x0B, ch, on}); }
inline QByteArray master(int v) { return payload({0x05, 0x0D, v & 0xFF, v >> 8}); }
inline QByteArray eqBand(int ch, int b, int f, int g, int q)
{
    return payload({0x05, 0x08, ch, b, f & 0xFF, f >> 8, g & 0xFF, g >> 8, q});
}

struct StripRig {
    SimulatedMachine machine;
    Console con;
    ScriptedUi answers;
    std::unique_ptr<Tarnell> window;
    Ui::Tarnell *ui = nullptr;

    // connect: read back from the machine until synchronised.
    explicit StripRig(bool connect = true)
    {
        con.ui = &answers;
        con.waiter.speedup = 10;
        answers.tolerated << QStringLiteral("设备联机异常");
        if (connect && !machine.start())
            return;
        window = std::make_unique<Tarnell>(con);
        ui = window->form();
        if (!connect)
            return;
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
        QTest::mouseClick(ui->BT_CONNECT, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 15000))
            return; // the tests check synchronised()
        // Let the scene-name request and the read-back's own sends go by.
        QTest::qWait(150);
        machine.clearReceivedFrames();
    }
    bool synchronised() const { return con.session.Link_State == 2; }

    // Write frames received so far (read requests left out).
    QList<QByteArray> writes() const
    {
        QList<QByteArray> w;
        for (const QByteArray &f : machine.receivedFrames())
            if (!f.isEmpty() && uint8_t(f[0]) == 0x05)
                w << f;
        return w;
    }
    // Waits until at least n write frames arrived and a short while more,
    // so that a frame too many is seen too.
    QList<QByteArray> writesAfter(int n, int settleMs = 60)
    {
        // Too few frames show in the caller's comparison.
        (void)QTest::qWaitFor([&] { return writes().size() >= n; }, 3000);
        QTest::qWait(settleMs);
        return writes();
    }
    void clear() { machine.clearReceivedFrames(); }
};

inline QString hexList(const QList<QByteArray> &frames)
{
    QStringList s;
    for (const QByteArray &f : frames)
        s << QString::fromLatin1(f.toHex(' '));
    return s.join(QStringLiteral(" | "));
}

} // namespace kx::test

// Compares frame lists and shows both in hex on failure.
#define KX_COMPARE_FRAMES(actual, expected)                                                                    \
    do {                                                                                                       \
        const auto a_ = (actual);                                                                              \
        const auto e_ = (expected);                                                                            \
        QVERIFY2(a_ == e_, qPrintable(QStringLiteral("\n  got      %1\n  expected %2")                        \
                                          .arg(kx::test::hexList(a_), kx::test::hexList(e_))));                \
    } while (0)
