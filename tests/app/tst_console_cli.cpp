// The console executable's options, run as a separate process.
#include <QProcess>
#include <QtTest>

class tst_ConsoleCli : public QObject
{
    Q_OBJECT

private slots:
    void versionAndHelp();
    void unknownOptionRefused();
    void simulateStartsAndRuns();
};

void tst_ConsoleCli::versionAndHelp()
{
    QProcess p;
    p.start(QStringLiteral(KX_CONSOLE_BIN), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().startsWith("Kestrix Console 1."));

    p.start(QStringLiteral(KX_CONSOLE_BIN), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray help = p.readAllStandardOutput();
    QVERIFY(help.contains("--port <PATH>"));
    QVERIFY(help.contains("--simulate"));
}

void tst_ConsoleCli::unknownOptionRefused()
{
    QProcess p;
    p.start(QStringLiteral(KX_CONSOLE_BIN), {QStringLiteral("--bogus")});
    QVERIFY(p.waitForFinished(20000));
    QVERIFY(p.exitCode() != 0);
}

// With --simulate the console starts its own machine and keeps running
// (offscreen here) until it is told to stop.
void tst_ConsoleCli::simulateStartsAndRuns()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KX_CONSOLE_BIN), {QStringLiteral("--simulate")});
    QVERIFY(p.waitForStarted(20000));
    QVERIFY(!p.waitForFinished(1500)); // still running
    QVERIFY(!p.readAll().contains("cannot start"));
    p.terminate();
    QVERIFY(p.waitForFinished(20000));
}

QTEST_APPLESS_MAIN(tst_ConsoleCli)
#include "tst_console_cli.moc"
