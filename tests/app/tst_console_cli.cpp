// The console executable's options, run as a separate process.
#include "model/field_table.h"
#include "model/store.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    void diffWithoutDisplay_data();
    void diffWithoutDisplay();
    void outputsThatAreNotFiles_data();
    void outputsThatAreNotFiles();
};


namespace {

// The console started as from a terminal without a display.
void startWithoutDisplay(QProcess &p, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the forced platform and both display variables leaves the console nothing to
    // connect a window to, as in an SSH session.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX_CONSOLE_BIN), args);
}

// What the --diff cases do to the second image (the first is the defaults).
enum class Change { None, EqGain, Delay, WholeChannel3, ReservedByte };

// The image a freshly defaulted Store holds; every --diff case uses it as A, and the device case
// uses it as the first scene.
kx::ParamImage defaults()
{
    kx::Store s;
    s.loadDefaults();
    return s.Param_Image;
}

// Every element of channel 3 moved to another valid value: its minimum, or
// its maximum where it is at the minimum. Returns how many elements.
int moveChannel3(kx::ParamImage &img)
{
    using namespace kx::fields;
    int n = 0;
    forEachImageElement([&](const FieldRef &r) {
        const Field &f = field(r.id);
        // Keeps only channel-indexed fields, and of those only index 2: indices start at 0, so
        // this is CH3, the channel the diff row expects as "CH3 FL-Woofer".
        if (f.rank == 0 || f.dims[0] != Dim::Channel || r.at[0] != 2)
            return;
        const Range range = kx::fields::range(r);
        const int v = read(img, r);
        // Takes the opposite end of the field's range from its current value, so the element is
        // moved to a value that is still in range.
        write(img, r, v == range.min ? range.max : range.min);
        ++n;
    });
    // The count becomes channelFields in diffWithoutDisplay and must equal the number of lines the
    // console prints.
    return n;
}

} // namespace

void tst_ConsoleCli::versionAndHelp()
{
    QProcess p;
    p.start(QStringLiteral(KX_CONSOLE_BIN), {QStringLiteral("--version")});
    // waitForFinished returns false on timeout, so a hung console fails the check instead of
    // stalling the run.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    // Only the major version "1." is pinned, so minor releases keep passing.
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
    // Only a nonzero status is required here; withoutDisplay pins it to 1.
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
    QTest::newRow("--help names the compare")
        << QStringList{"--help"} << 0 << QByteArray("--diff") << QByteArray();
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << QByteArray("--simulate") << QByteArray();
    // "-style fusion" is a Qt toolkit option; help must still be printed when it comes before
    // --help.
    QTest::newRow("help after a toolkit option")
        << QStringList{"-style", "fusion", "--help"} << 0 << QByteArray("--port <PATH>") << QByteArray();
    // Parse errors exit with 1, unlike the sheet and diff refusals, which use 2; stderr must name
    // the offending option.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << QByteArray() << QByteArray("bogus");
    QTest::newRow("port without its value") << QStringList{"--port"} << 1 << QByteArray() << QByteArray("port");
}

void tst_ConsoleCli::withoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, stdoutHas);
    QFETCH(QByteArray, stderrHas);
    QProcess p;
    startWithoutDisplay(p, args);
    QVERIFY(p.waitForFinished(20000));
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    // A crash or abort reports CrashExit, and then the exit code compared next would mean nothing.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit); // not aborted
    QCOMPARE(p.exitCode(), exitCode);
    // An empty expected array is contained in any output, so empty columns impose no requirement.
    QVERIFY2(out.contains(stdoutHas), out.constData());
    QVERIFY2(err.contains(stderrHas), err.constData());
    // Checked on every row, successes included: no message about a display may appear at all.
    QVERIFY2(!err.contains("display"), err.constData());
}

// The offline tuning sheet: made without a window, a port or a display;
// every refusal is one line and exit status 2, and writes nothing.
void tst_ConsoleCli::sheetWithoutDisplay_data()
{
    // IN and OUT are substituted at the replace loop below; the expected reason's IN is
    // substituted just before comparing.
    QTest::addColumn<QStringList>("args"); // IN and OUT stand for the files of the test
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("scene file") << QStringList{"--sheet", "IN.SCE", "-o", "OUT"} << 0 << QByteArray();
    // ":9" picks scene 9 of the nine-scene .ALL file.
    QTest::newRow("scene 9, Chinese") << QStringList{"--sheet", "IN.ALL:9", "-o", "OUT", "--lang", "zh"} << 0
                                      << QByteArray();
    QTest::newRow("Letter") << QStringList{"--sheet", "IN.SCE", "--output", "OUT", "--paper", "letter"} << 0
                            << QByteArray();
    QTest::newRow("wrong size") << QStringList{"--sheet", "IN.bad", "-o", "OUT"} << 2
                                << QByteArray("IN.bad: 100 bytes; a single-scene file has exactly 4096");
    // The ALL file holds exactly nine scenes, so 10 is one past the end; the row after it checks
    // 0, one below the start.
    QTest::newRow("scene 10") << QStringList{"--sheet", "IN.ALL:10", "-o", "OUT"} << 2
                              << QByteArray("IN.ALL: scene 10 is outside 1 to 9");
    QTest::newRow("scene 0") << QStringList{"--sheet", "IN.ALL:0", "-o", "OUT"} << 2
                             << QByteArray("scene 0 is outside 1 to 9");
    // IN.none is never written, so the file is absent.
    QTest::newRow("missing file") << QStringList{"--sheet", "IN.none", "-o", "OUT"} << 2
                                  << QByteArray("no such file");
    QTest::newRow("no output") << QStringList{"--sheet", "IN.SCE"} << 2 << QByteArray("needs -o");
    QTest::newRow("language") << QStringList{"--sheet", "IN.SCE", "-o", "OUT", "--lang", "de"} << 2
                              << QByteArray("--lang de");
    // -o alone is refused too, with the same status 2.
    QTest::newRow("output without --sheet") << QStringList{"-o", "OUT"} << 2 << QByteArray("go with --sheet");
}

void tst_ConsoleCli::sheetWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every row writes to the same sheet.pdf, whose existence is then checked against success, so
    // a refusal must leave no file behind.
    const QString in = dir.filePath(QStringLiteral("IN")), out = dir.filePath(QStringLiteral("sheet.pdf"));
    const auto write = [](const QString &path, int size) {
        QFile f(path);
        // The files are filled with zero bytes; the rows differ only in size: 4096 for one scene,
        // 9 × 4096 = 36864 for .ALL, 100 for the bad file.
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, '\0')) == size;
    };
    QVERIFY(write(in + QStringLiteral(".SCE"), 4096));
    QVERIFY(write(in + QStringLiteral(".ALL"), 9 * 4096));
    QVERIFY(write(in + QStringLiteral(".bad"), 100));
    for (QString &a : args)
        a.replace(QLatin1String("IN"), in).replace(QLatin1String("OUT"), out);

    QProcess p;
    startWithoutDisplay(p, args);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    // Success and the file's existence must agree: no PDF on any refusal, one on every success.
    QCOMPARE(QFileInfo::exists(out), exitCode == 0);
    if (exitCode == 0) {
        QFile pdf(out);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // "%PDF-" is the header every PDF file starts with.
        QVERIFY(pdf.read(5) == "%PDF-");
        return;
    }
    // One line of ours, naming what and where.
    QByteArrayList ours;
    // Only lines carrying the program's own prefix are counted, so Qt warnings on stderr cannot
    // break the one-line rule.
    for (const QByteArray &line : err.split('\n'))
        if (line.startsWith("kestrix-console: "))
            ours << line;
    QCOMPARE(ours.size(), 1);
    // The expected reason's IN becomes the real path in local 8-bit form, matching how the console
    // prints file names; rows without IN compare unchanged.
    QVERIFY2(ours.first().contains(reason.replace("IN", in.toLocal8Bit())), err.constData());
}

// With --simulate the console starts its own machine and keeps running
// (offscreen here) until it is told to stop.
void tst_ConsoleCli::simulateStartsAndRuns()
{
    QProcess p;
    // Merged, so the single readAll sees both streams when checking for a start failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Started with the inherited environment rather than through startWithoutDisplay.
    p.start(QStringLiteral(KX_CONSOLE_BIN), {QStringLiteral("--simulate")});
    QVERIFY(p.waitForStarted(20000));
    // A false return after 1.5 s means the console had not exited, which is the running state
    // wanted.
    QVERIFY(!p.waitForFinished(1500)); // still running
    QVERIFY(!p.readAll().contains("cannot start"));
    // terminate sends SIGTERM on Unix; the wait afterwards makes sure the process is gone before
    // the QProcess is destroyed.
    p.terminate();
    QVERIFY(p.waitForFinished(20000));
}

// Outputs that are not regular files: a device is written directly and never
// replaced (a full one gives status 2 and one line), /dev/stdout in a pipe
// gets the sheet, and a full standard output fails --diff with status 2.
void tst_ConsoleCli::outputsThatAreNotFiles_data()
{
    QTest::addColumn<QStringList>("args"); // IN: a scene file, FULL: a full device
    QTest::addColumn<bool>("stdoutFull");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("reason"); // on standard error; for 0, what starts standard output
    // Writes to this device fail with ENOSPC, so the console must report the failure in one line
    // with status 2.
    QTest::newRow("sheet to a full device") << QStringList{"--sheet", "IN", "-o", "FULL"} << false << 2
                                            << QByteArray("FULL: cannot be written (");
    // Under QProcess the child's standard output is a pipe, so /dev/stdout names that pipe and the
    // whole PDF must arrive through it.
    QTest::newRow("sheet to standard output, a pipe") << QStringList{"--sheet", "IN", "-o", "/dev/stdout"} << false
                                                      << 0 << QByteArray("%PDF-");
    // stdoutFull sends the child's standard output to /dev/full, so printing the diff lines fails.
    QTest::newRow("diff to a full standard output") << QStringList{"--diff", "IN", "OTHER"} << true << 2
                                                    << QByteArray("standard output: cannot be written");
}

void tst_ConsoleCli::outputsThatAreNotFiles()
{
    QFETCH(QStringList, args);
    QFETCH(bool, stdoutFull);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A node like /dev/full (1, 7) of the test's own, so that a writer
    // renaming over its target would replace only that copy; without the
    // right to make nodes, /dev/full itself.
    QString full = dir.filePath(QStringLiteral("full"));
    // Making a device node usually needs privilege such as CAP_MKNOD, so the fallback is the
    // common case for an unprivileged run.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = QStringLiteral("/dev/full");
    const auto isCharDevice = [](const QString &path) {
        struct stat st;
        // lstat, not stat, so a symlink or regular file put in the node's place is not mistaken
        // for the device.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
    };
    QVERIFY(isCharDevice(full));
    kx::ParamImage other = defaults();
    // Channel index 9 is CH10; a delay of 10 gives --diff a difference to print, so output is
    // actually attempted.
    other.CH_Delay(9) = 10;
    const auto write = [&](const QString &name, const kx::ParamImage &img) {
        QFile f(dir.filePath(name));
        // Exactly kImageSize raw bytes: the size a single-scene file must have.
        return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char *>(img.data()), kx::kImageSize) == kx::kImageSize;
    };
    QVERIFY(write(QStringLiteral("in.SCE"), defaults()));
    QVERIFY(write(QStringLiteral("other.SCE"), other));
    for (QString &a : args) {
        // Arguments are matched whole here, unlike the substring replace of the sheet test, so
        // "/dev/stdout" passes through untouched.
        if (a == QLatin1String("IN"))
            a = dir.filePath(QStringLiteral("in.SCE"));
        else if (a == QLatin1String("OTHER"))
            a = dir.filePath(QStringLiteral("other.SCE"));
        else if (a == QLatin1String("FULL"))
            a = full;
    }
    reason.replace("FULL", full.toLocal8Bit());

    QProcess p;
    if (stdoutFull)
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
    startWithoutDisplay(p, args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // When stdoutFull is set the output went to the file, so out is empty; only err matters then.
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), exitCode);
    // A writer that renamed a temporary file over the target would leave a regular file here,
    // which this catches.
    QVERIFY2(isCharDevice(full), "the device node was replaced");
    if (exitCode == 0) {
        QVERIFY(out.startsWith(reason));
        // "%%EOF" ends a PDF; trimmed drops any trailing newline first.
        QVERIFY(out.trimmed().endsWith("%%EOF"));
        return;
    }
    QByteArrayList ours;
    for (const QByteArray &line : err.split('\n'))
        if (line.startsWith("kestrix-console: "))
            ours << line;
    QCOMPARE(ours.size(), 1);
    // The reason with FULL replaced must appear in that single line, naming the node actually
    // used.
    QVERIFY2(ours.first().contains(reason), err.constData());
}

// No QApplication is needed here: every test drives the console as a separate process.
QTEST_APPLESS_MAIN(tst_ConsoleCli)
#include "tst_console_cli.moc"

void tst_ConsoleCli::diffWithoutDisplay_data()
{
    // A name with a scene suffix such as "A.ALL:4" stays one argument after dir.filePath.
    QTest::addColumn<QString>("a"); // SCE, ALL or a name; B is the changed image written as B.SCE
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out"); // exact lines; for the whole channel, their prefix
    // Channel names come from A's roles, here those of the defaults.
    const QString ch3 = QStringLiteral("CH3 FL-Woofer");
    QTest::newRow("identical") << "A.SCE" << "B.SCE" << int(Change::None) << 0 << QStringList();
    // EQ_Gain(2, 11) is CH3, band 12; lowering the raw value by 30 prints as 0.0 dB to -3.0 dB, so
    // one raw unit is 0.1 dB.
    QTest::newRow("one field apart") << "A.SCE" << "B.SCE" << int(Change::EqGain) << 1
                                     << QStringList{ch3 + " · EQ band 12 · gain · 0.0 dB · -3.0 dB"};
    // A raw delay of 10 is printed as 10 cm: one raw unit per centimetre.
    QTest::newRow("delay, as cm") << "A.SCE" << "B.SCE" << int(Change::Delay) << 1
                                  << QStringList{"CH10 Subwoofer · delay · 0 cm · 10 cm"};
    QTest::newRow("every field of one channel") << "A.SCE" << "B.SCE" << int(Change::WholeChannel3) << 1
                                                << QStringList{ch3 + " · "};
    // Offset 4000 is shown as a reserved byte, its two values in hex.
    QTest::newRow("reserved byte") << "A.SCE" << "B.SCE" << int(Change::ReservedByte) << 1
                                   << QStringList{"reserved byte 4000 · 0x00 · 0x5A"};
    // A.ALL is A repeated nine times, so any valid scene equals A.SCE.
    QTest::newRow(".ALL:N against .SCE, same image") << "A.ALL:4" << "B.SCE" << int(Change::None) << 0
                                                      << QStringList();
    QTest::newRow(".ALL:N against .SCE, one apart") << "A.ALL:9" << "B.SCE" << int(Change::EqGain) << 1
                                                     << QStringList{ch3 + " · EQ band 12 · gain · 0.0 dB · -3.0 dB"};
    QTest::newRow("scene 0") << "A.ALL:0" << "B.SCE" << int(Change::None) << 2
                             << QStringList{"A.ALL: scene 0 is outside 1 to 9"};
    QTest::newRow("scene 10") << "A.ALL:10" << "B.SCE" << int(Change::None) << 2
                              << QStringList{"A.ALL: scene 10 is outside 1 to 9"};
    // SHORT.SCE is A cut to its first 4095 bytes, one short of a scene.
    QTest::newRow("4095 bytes") << "SHORT.SCE" << "B.SCE" << int(Change::None) << 2
                                << QStringList{"SHORT.SCE: 4095 bytes; a single-scene file has exactly 4096"};
    QTest::newRow("missing file") << "A.SCE" << "NONE.SCE" << int(Change::None) << 2
                                  << QStringList{"NONE.SCE: no such file"};
    // An empty b means only one path is passed to --diff.
    QTest::newRow("one image only") << "A.SCE" << QString() << int(Change::None) << 2
                                    << QStringList{"--diff needs two scene images"};
}

// The offline compare: no window, no port, no display; one line a field in
// the dialog's words, channels named by A's roles; 0 agree, 1 differ, 2 refused.
void tst_ConsoleCli::diffWithoutDisplay()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, change);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const kx::ParamImage base = defaults();
    kx::ParamImage other = base;
    int channelFields = 0;
    switch (Change(change)) {
    case Change::None: break;
    // The uint16_t cast keeps the result in the 16-bit field type.
    case Change::EqGain: other.EQ_Gain(2, 11) = uint16_t(base.EQ_Gain(2, 11) - 30); break;
    case Change::Delay: other.CH_Delay(9) = 10; break;
    case Change::WholeChannel3: channelFields = moveChannel3(other); break;
    // Written straight into the raw bytes, since no field covers this offset.
    case Change::ReservedByte: other.data()[4000] = 0x5A; break;
    }
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray A(reinterpret_cast<const char *>(base.data()), kx::kImageSize);
    QVERIFY(write(QStringLiteral("A.SCE"), A));
    QVERIFY(write(QStringLiteral("A.ALL"), A.repeated(9)));
    QVERIFY(write(QStringLiteral("SHORT.SCE"), A.left(4095)));
    QVERIFY(write(QStringLiteral("B.SCE"), QByteArray(reinterpret_cast<const char *>(other.data()), kx::kImageSize)));

    QStringList args{QStringLiteral("--diff"), dir.filePath(a)};
    if (!b.isEmpty())
        args << dir.filePath(b);
    QProcess p;
    startWithoutDisplay(p, args);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    // SkipEmptyParts drops the empty piece after the final newline, so identical images give an
    // empty list.
    QStringList lines = stdOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A refusal prints nothing on stdout and exactly one prefixed line on stderr; the full path
    // printed ends in, say, "A.ALL", so "A.ALL: scene 0 …" is still found in it.
    if (exitCode == 2) {
        QVERIFY(lines.isEmpty());
        const QStringList err = stdErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.first().startsWith(QStringLiteral("kestrix-console: ")), qPrintable(stdErr));
        QVERIFY2(err.first().contains(out.first()), qPrintable(stdErr));
        return;
    }
    // A compare that runs, whether the images agree or differ, writes nothing to stderr.
    QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    if (Change(change) == Change::WholeChannel3) {
        // One line per element moved by moveChannel3, each only checked for the CH3 prefix.
        QCOMPARE(lines.size(), channelFields);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(out.first()), qPrintable(line));
        return;
    }
    // Exact comparison otherwise; for identical images both lists are empty.
    QCOMPARE(lines, out);
}
