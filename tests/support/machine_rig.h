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
        // The scene-name request follows the last block.
        (void)QTest::qWaitFor([&] { return framesWith(QByteArray::fromHex("0610")) > 0; }, 2000);
        QTest::qWait(50);
        machine.clearReceivedFrames();
        return ok;
    }

    // Lets the frames in flight arrive, then forgets them.
    void forgetReceived()
    {
        QTest::qWait(60);
        machine.clearReceivedFrames();
    }
    // Frames received that begin with `prefix`, after the bytes in flight arrived.
    QList<QByteArray> received(const QByteArray &prefix)
    {
        QTest::qWait(60);
        QList<QByteArray> out;
        for (const QByteArray &f : machine.receivedFrames())
            if (f.startsWith(prefix))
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
