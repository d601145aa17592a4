// kestrix-sim as a user runs it: a separate process that prints its port,
// answers there according to its options, and ends cleanly on a signal.
#include "link/frame_codec.h"

#include <QProcess>
#include <QSerialPort>
#include <QTest>

#include <csignal>

// Runs the built simulator binary (KESTRIX_SIM_EXE) as a separate process and talks to it only
// through the port it prints and its exit status.
class tst_SimCli : public QObject
{
    Q_OBJECT

    // Starts kestrix-sim and returns the port path it prints (empty on failure).
    static QString launch(QProcess &sim, const QStringList &args)
    {
        // Allows 5 s to start, and then 5 s for each wait until a whole first line arrives. A
        // timeout at either step gives an empty path.
        sim.start(QStringLiteral(KESTRIX_SIM_EXE), args);
        if (!sim.waitForStarted(5000))
            return QString();
        while (!sim.canReadLine())
            if (!sim.waitForReadyRead(5000))
                return QString();
        return QString::fromLocal8Bit(sim.readLine()).trimmed();
    }

    // Sends one request and returns the reports that came within `ms`.
    static QList<QByteArray> ask(QSerialPort &port, kx::FrameWriter &writer, const QByteArray &payload,
                                 int ms)
    {
        // A fresh ring on each call, so any unfinished bytes from an earlier call are dropped
        // rather than joined to new ones.
        kx::RxRing ring;
        writer.send_frame(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size());
        // Waits the whole interval before reading, so every reply expected within ms is collected
        // in one readAll.
        QTest::qWait(ms);
        ring.append(port.readAll());
        QList<QByteArray> reports;
        // parseOne may consume bytes without producing a report. The loop stops only when nothing
        // was consumed, which avoids spinning on an incomplete report.
        while (ring.available() >= 7) {
            const uint16_t before = ring.available();
            if (ring.parseOne())
                reports.append(
                    QByteArray(reinterpret_cast<const char *>(ring.Rx_Payload), ring.Rx_Payload_Length));
            else if (ring.available() == before)
                break; // a report not yet complete
        }
        return reports;
    }

private slots:
    void runs_data()
    {
        QTest::addColumn<QStringList>("args");
        // The data bytes expected after the two-byte reply header to the identity request.
        QTest::addColumn<QByteArray>("identity"); // the 30 data bytes
        QTest::addColumn<int>("blockReports");    // reports to one sync block request
        QTest::newRow("defaults") << QStringList()
                                  << QByteArray::fromHex(
                                         "4b657374726978ffffffffffffffffff50415353574f5244ffffff000000")
                                  << 1;
        // In this failure mode, the identity request is still answered, but the block request gets
        // no report at all.
        QTest::newRow("name, password, a failure mode")
            << QStringList{"--name", "Other", "--password", "123456", "--failure", "never-answered"}
            << QByteArray::fromHex("4f74686572ffffffffffffffffffffff50415353574f5244313233343536") << 0;
        QTest::newRow("paced, delayed, seeded")
            << QStringList{"--paced", "--delay-ms", "20", "--seed", "9", "--drop", "0", "--corrupt", "0", "--lose", "0.5"}
            << QByteArray::fromHex("4b657374726978ffffffffffffffffff50415353574f5244ffffff000000") << 1;
    }
    void runs()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, identity);
        QFETCH(int, blockReports);

        QProcess sim;
        const QString path = launch(sim, args);
        // The message includes stderr, so a failed start shows the simulator's own complaint.
        QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path + sim.readAllStandardError()));

        QSerialPort port(path);
        port.setBaudRate(QSerialPort::Baud115200);
        QVERIFY(port.open(QIODevice::ReadWrite));
        kx::FrameWriter writer;
        writer.setDevice(&port);
        // Exactly one report must come back, and it must equal the header followed by the
        // identity.
        QCOMPARE(ask(port, writer, QByteArray::fromHex("0616"), 300),
                 QList<QByteArray>{QByteArray::fromHex("0116") + identity});
        QCOMPARE(ask(port, writer, QByteArray::fromHex("06aa1f"), 300).size(), blockReports);
        port.close();

        ::kill(pid_t(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(sim.readAllStandardError().contains("frames received"));
    }

    // Each row breaks one option's rule: a rate outside 0 .. 1 or not a number, a negative delay,
    // a wrong-length password or name, or an unknown mode.
    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("drop above 1") << QStringList{"--drop", "1.5"};
        QTest::newRow("corrupt not a number") << QStringList{"--corrupt", "x"};
        QTest::newRow("lose below 0") << QStringList{"--lose", "-0.1"};
        QTest::newRow("negative delay") << QStringList{"--delay-ms", "-5"};
        QTest::newRow("password of 5") << QStringList{"--password", "12345"};
        QTest::newRow("name of 17") << QStringList{"--name", "ABCDEFGHIJKLMNOPQ"};
        QTest::newRow("unknown failure mode") << QStringList{"--failure", "sometimes"};
    }
    void refusesBadOptions()
    {
        QFETCH(QStringList, args);
        QProcess sim;
        sim.start(QStringLiteral(KESTRIX_SIM_EXE), args);
        QVERIFY(sim.waitForFinished(5000));
        // Bad options must end the process with code 2 before any port is printed.
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(sim.readAllStandardOutput().isEmpty()); // no port announced
    }

    void listsFailureModes()
    {
        QProcess sim;
        sim.start(QStringLiteral(KESTRIX_SIM_EXE), {"--list-failures"});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
        // One name per line, and the order is compared too.
        const QList<QByteArray> names = sim.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(names, (QList<QByteArray>{"first-request-unanswered", "never-answered", "wrong-block",
                                           "duplicate-report", "garbage-between-reports"}));
    }
};

QTEST_GUILESS_MAIN(tst_SimCli)
#include "tst_sim_cli.moc"
