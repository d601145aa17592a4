// The console against the simulated machine through a real pseudo-terminal,
// connected and read back, with a directory of its own for files. Shared by
// the scene, scene-file and firmware tests.
#pragma once

#include "app/tarnell.h"
#include "resources/resources.h"
#include "scenes/firmware_upgrade.h"
#include "scenes/scene_files.h"
#include "scenes/scenes.h"
#include "sim/simulated_machine.h"
#include "tests/support/scripted_ui.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace kx::test {

inline QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// A report frame as the machine sends it, for feeding the receive ring.
inline QByteArray reportFrame(const QByteArray &payloadAfterMark)
{
    QByteArray f = hex("fa2a00");
    f.append(char(payloadAfterMark.size() + 1)).append(char(0x01)).append(payloadAfterMark);
    uint8_t sum = 0;
    for (char c : f)
        sum = uint8_t(sum + uint8_t(c));
    return f.append(char(sum)).append(char(0xF5));
}

// Bytes that differ at every offset and from run to run of the seed.
inline QByteArray pattern(int size, int seed)
{
    QByteArray b(size, 0);
    for (int k = 0; k < size; ++k)
        b[k] = char((k * 31 + seed * 7 + (k >> 8)) & 0xFF);
    return b;
}

struct SceneRig {
    SimulatedMachine machine;
    Console con;
    ScriptedUi answers;
    QTemporaryDir dir;
    std::unique_ptr<Tarnell> window;

    SceneRig()
    {
        con.ui = &answers;
        con.waiter.speedup = 50;
        con.languageFile = dir.filePath(QStringLiteral("Kestrix.LG"));
        answers.tolerated << QStringLiteral("设备联机异常");
        if (!machine.start())
            qFatal("%s", qPrintable(machine.errorString()));
        window = std::make_unique<Tarnell>(con);
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
    }
    ~SceneRig()
    {
        // Nothing of a transfer may outlive the window's controllers.
        con.xfer.stopChains();
        window.reset();
    }

    Scenes &scenes() { return window->sceneControl(); }
    SceneFiles &files() { return scenes().files(); }
    FirmwareUpgrade &firmware() { return scenes().firmware(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Connects and waits for the read-back and the name reports.
    bool connectAndSync()
    {
        int lastName = 0;
        QObject::connect(&window->link(), &LinkController::sceneNameReported, window.get(),
                         [&lastName](int slot) { lastName = slot; });
        QTest::mouseClick(window->form()->BT_CONNECT, Qt::LeftButton);
        const bool ok = QTest::qWaitFor([&] { return con.session.Link_State == 2 && !con.xfer.busy() && lastName == 9; },
                                        20000);
        QObject::disconnect(&window->link(), &LinkController::sceneNameReported, window.get(), nullptr);
        machine.clearReceivedFrames();
        return ok;
    }
    bool idle(int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return !con.xfer.busy() && con.xfer.LiveRead_Start_Countdown == 0; }, timeoutMs);
    }
    // Received payloads that begin with `prefix`.
    QList<QByteArray> received(const QByteArray &prefix) const
    {
        QList<QByteArray> out;
        for (const QByteArray &f : machine.receivedFrames())
            if (f.startsWith(prefix))
                out << f;
        return out;
    }
    bool writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QByteArray readFile(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString unexpected() const { return answers.unexpected.join(QLatin1Char('|')); }
};

} // namespace kx::test
