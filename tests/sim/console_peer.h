// The console's end of a simulated cable, for the machine's tests: a real
// QSerialPort on the machine's slave path, frames built by the console's
// writer and command set, reports taken apart by the console's receive ring.
#pragma once

#include "link/commands.h"
#include "link/frame_codec.h"
#include "link/transfers.h"
#include "model/store.h"
#include "sim/simulated_machine.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

namespace kx::test {

class ConsolePeer
{
public:
    SimulatedMachine machine;
    QSerialPort port;
    Store store;
    FrameWriter writer;
    Transfers transfers;
    CommandSet cmd{store, writer, transfers};
    RxRing ring;
    QByteArray raw; // every byte the port delivered, in order

    // Starts the machine and opens its slave path at 115200 8N1.
    bool open()
    {
        if (!machine.start())
            return false;
        port.setPortName(machine.slavePath());
        port.setBaudRate(QSerialPort::Baud115200);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        QObject::connect(&port, &QSerialPort::readyRead, [this] {
            const QByteArray got = port.readAll();
            raw.append(got);
            ring.append(got);
        });
        writer.setDevice(&port);
        return port.open(QIODevice::ReadWrite);
    }

    void send(const QByteArray &payload)
    {
        writer.send_frame(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size());
    }
    void sendHex(const char *hex) { send(QByteArray::fromHex(hex)); }

    // Waits until the machine has taken `count` frames in all.
    bool machineGot(int count, int timeoutMs = 3000)
    {
        return waitFor([&] { return machine.receivedFrames().size() >= count; }, timeoutMs);
    }

    // Reports parsed so far are taken from here.
    QList<QByteArray> parsed;

    // Waits until `count` reports are parsed (or the time is up) and takes them.
    QList<QByteArray> reports(int count, int timeoutMs = 3000)
    {
        waitFor([&] { return parsed.size() >= count; }, timeoutMs);
        return takeParsed();
    }
    // Everything parsed within `ms`.
    QList<QByteArray> reportsWithin(int ms)
    {
        QTest::qWait(ms);
        parse();
        return takeParsed();
    }
    // One request, its one report (empty when none came).
    QByteArray ask(const QByteArray &payload, int timeoutMs = 3000)
    {
        send(payload);
        const QList<QByteArray> r = reports(1, timeoutMs);
        return r.isEmpty() ? QByteArray() : r.first();
    }

    // Reads a whole image with a chain of 32 block requests, as the console's
    // read-back does. code 0xAA or 0x41, or 0x15 with a scene.
    bool readImage(uint8_t code, int scene, ParamImage *out)
    {
        for (int block = 0; block < kBlockCount; ++block) {
            QByteArray req;
            req.append(char(proto::kRead)).append(char(code));
            if (code == proto::StoredBlock)
                req.append(char(scene));
            req.append(char(block));
            const QByteArray r = ask(req);
            const int head = code == proto::StoredBlock ? 4 : 3;
            if (r.size() != head + kBlockSize || uint8_t(r[1]) != code || uint8_t(r[head - 1]) != block)
                return false;
            if (code == proto::StoredBlock && uint8_t(r[2]) != scene)
                return false;
            out->setBlock(block, reinterpret_cast<const uint8_t *>(r.constData()) + head);
        }
        return true;
    }

    template <typename Pred> bool waitFor(Pred done, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            parse();
            if (done())
                return true;
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(2);
        }
    }

private:
    QList<QByteArray> takeParsed()
    {
        QList<QByteArray> r;
        r.swap(parsed);
        return r;
    }

    // Runs the console's parser until it finds nothing more to consume; a
    // report the pseudo-terminal handed over in two reads waits in the ring.
    void parse()
    {
        while (ring.available() >= 7) {
            const uint16_t before = ring.Rx_Read_Index;
            if (ring.parseOne())
                parsed.append(
                    QByteArray(reinterpret_cast<const char *>(ring.Rx_Payload), ring.Rx_Payload_Length));
            else if (ring.Rx_Read_Index == before)
                return;
        }
    }
};

inline QByteArray bytesOf(const ParamImage &img)
{
    return QByteArray(reinterpret_cast<const char *>(img.data()), img.size());
}

} // namespace kx::test
