// The console executable's options, run as a separate process.
#include <QProcess>
#include <QtTest>

class tst_ConsoleCli : public QObject
{
    Q_OBJECT

private slots:
    void versionAndHelp();
    void unknownOptionRefused();
    void withoutDisplay_data();
    void withoutDisplay();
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

// In a terminal without a display (over SSH, in a script) every mode that
// opens no window prints and exits; none may need the windowing system.
void tst_ConsoleCli::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("stdoutHas");
    QTest::addColumn<QByteArray>("stderrHas");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Kestrix Console 1.") << QByteArray();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QByteArray("Kestrix Console 1.") << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("--port <PATH>") << QByteArray();
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << QByteArray("--simulate") << QByteArray();
    QTest::newRow("help after a toolkit option")
        << QStringList{"-style", "fusion", "--help"} << 0 << QByteArray("--port <PATH>") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << QByteArray() << QByteArray("bogus");
    QTest::newRow("port without its value") << QStringList{"--port"} << 1 << QByteArray() << QByteArray("port");
}

void tst_ConsoleCli::withoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, stdoutHas);
    QFETCH(QByteArray, stderrHas);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX_CONSOLE_BIN), args);
    QVERIFY(p.waitForFinished(20000));
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit); // not aborted
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.contains(stdoutHas), out.constData());
    QVERIFY2(err.contains(stderrHas), err.constData());
    QVERIFY2(!err.contains("display"), err.constData());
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
