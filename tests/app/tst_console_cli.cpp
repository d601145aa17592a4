// The console executable's options, run as a separate process.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_ConsoleCli : public QObject
{
    Q_OBJECT

private slots:
    void versionAndHelp();
    void unknownOptionRefused();
    void withoutDisplay_data();
    void withoutDisplay();
    void sheetWithoutDisplay_data();
    void sheetWithoutDisplay();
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
    QTest::newRow("--help names the sheet")
        << QStringList{"--help"} << 0 << QByteArray("--sheet <IN>") << QByteArray();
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

// The offline tuning sheet: made without a window, a port or a display;
// every refusal is one line and exit status 2, and writes nothing.
void tst_ConsoleCli::sheetWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args"); // IN and OUT stand for the files of the test
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("scene file") << QStringList{"--sheet", "IN.SCE", "-o", "OUT"} << 0 << QByteArray();
    QTest::newRow("scene 9, Chinese") << QStringList{"--sheet", "IN.ALL:9", "-o", "OUT", "--lang", "zh"} << 0
                                      << QByteArray();
    QTest::newRow("Letter") << QStringList{"--sheet", "IN.SCE", "--output", "OUT", "--paper", "letter"} << 0
                            << QByteArray();
    QTest::newRow("wrong size") << QStringList{"--sheet", "IN.bad", "-o", "OUT"} << 2
                                << QByteArray("IN.bad: 100 bytes; a single-scene file has exactly 4096");
    QTest::newRow("scene 10") << QStringList{"--sheet", "IN.ALL:10", "-o", "OUT"} << 2
                              << QByteArray("IN.ALL: scene 10 is outside 1 to 9");
    QTest::newRow("scene 0") << QStringList{"--sheet", "IN.ALL:0", "-o", "OUT"} << 2
                             << QByteArray("scene 0 is outside 1 to 9");
    QTest::newRow("missing file") << QStringList{"--sheet", "IN.none", "-o", "OUT"} << 2
                                  << QByteArray("no such file");
    QTest::newRow("no output") << QStringList{"--sheet", "IN.SCE"} << 2 << QByteArray("needs -o");
    QTest::newRow("language") << QStringList{"--sheet", "IN.SCE", "-o", "OUT", "--lang", "de"} << 2
                              << QByteArray("--lang de");
    QTest::newRow("output without --sheet") << QStringList{"-o", "OUT"} << 2 << QByteArray("go with --sheet");
}

void tst_ConsoleCli::sheetWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("IN")), out = dir.filePath(QStringLiteral("sheet.pdf"));
    const auto write = [](const QString &path, int size) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, '\0')) == size;
    };
    QVERIFY(write(in + QStringLiteral(".SCE"), 4096));
    QVERIFY(write(in + QStringLiteral(".ALL"), 9 * 4096));
    QVERIFY(write(in + QStringLiteral(".bad"), 100));
    for (QString &a : args)
        a.replace(QLatin1String("IN"), in).replace(QLatin1String("OUT"), out);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX_CONSOLE_BIN), args);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QCOMPARE(QFileInfo::exists(out), exitCode == 0);
    if (exitCode == 0) {
        QFile pdf(out);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        return;
    }
    // One line of ours, naming what and where.
    QByteArrayList ours;
    for (const QByteArray &line : err.split('\n'))
        if (line.startsWith("kestrix-console: "))
            ours << line;
    QCOMPARE(ours.size(), 1);
    QVERIFY2(ours.first().contains(reason.replace("IN", in.toLocal8Bit())), err.constData());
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
