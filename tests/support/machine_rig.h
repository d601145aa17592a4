// A main window wired to a simulated machine through a real pseudo-terminal:
// its own language file, scripted message boxes, a sped-up wait, and helpers
// to connect and to read back what the machine received.
#pragma once

#include "app/tarnell.h"
#include "link/protocol.h"
#include "sim/simulated_machine.h"
#include "tests/support/scripted_ui.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace kx::test {

struct MachineRig {
    QTemporaryDir dir;
    SimulatedMachine machine;
    Console con;
    ScriptedUi answers;
    std::unique_ptr<Tarnell> window;
    const QByteArray kMarker = QByteArray::fromHex("0610"); // scene-name request

    MachineRig()
    {
        con.ui = &answers;
        con.languageFile = dir.filePath(QStringLiteral("Kestrix.LG"));
        con.waiter.speedup = 20;
        answers.tolerated << QStringLiteral("设备联机异常");
        if (!machine.start())
            qFatal("simulated machine: %s", qPrintable(machine.errorString()));
        window = std::make_unique<Tarnell>(con);
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
    }

    Ui::Tarnell &ui() { return *window->form(); }

    // Connects and waits for the end of the read-back; then forgets what the
    // machine received so far.
    bool connectAndSync()
    {
        QTest::mouseClick(ui().BT_CONNECT, Qt::LeftButton);
        const bool ok = QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 20000);
        forgetReceived();
        return ok;
    }

    // Frames leave in order: once a harmless read request sent now has
    // arrived, so has everything sent before it. (Nothing arrives while the
    // port is closed; then there is nothing in flight either.)
    void drain()
    {
        if (!window->serialPort()->isOpen())
            return;
        const int before = framesWith(kMarker);
        con.cmd.CMD_SCENE_NAMES_READ();
        (void)QTest::qWaitFor([&] { return framesWith(kMarker) > before; }, 5000);
    }
    // Lets the frames in flight arrive, then forgets them.
    void forgetReceived()
    {
        drain();
        machine.clearReceivedFrames();
    }
    // Frames received that begin with `prefix` (the drain requests left out).
    QList<QByteArray> received(const QByteArray &prefix)
    {
        drain();
        QList<QByteArray> out;
        for (const QByteArray &f : machine.receivedFrames())
            if (f.startsWith(prefix) && f != kMarker)
                out << f;
        return out;
    }
    int framesWith(const QByteArray &prefix) const
    {
        int n = 0;
        for (const QByteArray &f : machine.receivedFrames())
            n += f.startsWith(prefix);
        return n;
    }
    void checkNoUnexpectedMessages() const
    {
        QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join('|')));
    }
};

inline QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

} // namespace kx::test
