// Where kestrix-eq writes: a scene goes into a single-scene file or into the
// one scene of an all-scenes file that the output names (never over all nine),
// and every output (scenes, filter lists) that is a device or a pipe is
// written directly, a failed write being a refusal with status 2.
#include "measure/eq_command.h"
#include "model/scene_address.h"
#include "tests/measure/cabin_response.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kx;
using namespace kx::measure;

namespace {

struct Run {
    int status = -1;
    QString out, err;
};

Run run(const QStringList &args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.status = runEqCommand(args, out, err);
    return r;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool isCharDevice(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Inputs of every subcommand in a folder of the test's own: a scene with
// bands set on channel 2 (car.SCE), nine such scenes told apart by their
// master volume (car.ALL), a measurement and channel 2's filter list.
struct Inputs {
    QTemporaryDir dir;
    QString scene, all, measurement, list;
    QByteArray allBytes;

    bool make()
    {
        ParamImage img;
        img.loadDefaults();
        for (int c = 0; c < kChannels; ++c)
            img.EQ_Enable(c) = 1;
        for (int b : {4, 11, 22}) {
            img.EQ_Gain(1, b) = uint16_t(120 + 4 * b);
            img.EQ_Q(1, b) = uint8_t(8 + b);
        }
        scene = dir.filePath(QStringLiteral("car.SCE"));
        all = dir.filePath(QStringLiteral("car.ALL"));
        measurement = dir.filePath(QStringLiteral("seat.txt"));
        list = dir.filePath(QStringLiteral("ch2.txt"));
        for (int s = 0; s < kSceneSlots; ++s) {
            img.Master_Volume() = uint16_t(500 + s);
            allBytes += QByteArray(reinterpret_cast<const char *>(img.data()), int(kImageSize));
        }
        return dir.isValid() && writeFile(scene, allBytes.left(int(kImageSize))) && writeFile(all, allBytes) &&
               writeFile(measurement, writeCurve(test::cabinResponse(3), QStringLiteral("seat"))) &&
               run({"export", scene, "--channel", "2", "-o", list}).status == 0;
    }

    // The arguments of `command` writing to `out`.
    QStringList args(const QString &command, const QString &out) const
    {
        if (command == QLatin1String("fit"))
            return {"fit", measurement, "--scene", scene, "--channel", "5", "-o", out};
        if (command == QLatin1String("import"))
            return {"import", list, "--scene", scene, "--channel", "5", "-o", out};
        return {"export", scene, "--channel", "2", "-o", out};
    }
};

} // namespace

class tst_EqOutputs : public QObject
{
    Q_OBJECT
private slots:
    void intoAllScenes_data();
    void intoAllScenes();
    void deviceOutputs_data();
    void deviceOutputs();
    void fifoOutput_data();
    void fifoOutput();
    void standardOutputOfAPipe();
    void fullStandardOutput();
};

void tst_EqOutputs::intoAllScenes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // "@A": the all-scenes file
    QTest::addColumn<int>("scene");      // the scene replaced; 0: refused
    QTest::addColumn<QString>("reason");
    for (const char *command : {"fit", "import"}) {
        QTest::addRow("%s, no scene named", command) << command << "@A" << 0 << "car.ALL: an all-scenes file of nine scenes; name the one to write as";
        QTest::addRow("%s, scene 3", command) << command << "@A:3" << 3 << "";
        QTest::addRow("%s, scene 9", command) << command << "@A:9" << 9 << "";
        QTest::addRow("%s, scene 10", command) << command << "@A:10" << 0 << "scene 10 is outside 1 to 9";
    }
}

void tst_EqOutputs::intoAllScenes()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(int, scene);
    QFETCH(QString, reason);
    Inputs in;
    QVERIFY(in.make());
    const Run r = run(in.args(command, target.replace(QStringLiteral("@A"), in.all)));
    const QByteArray after = readFile(in.all);
    QCOMPARE(after.size(), in.allBytes.size());
    if (scene == 0) {
        QCOMPARE(r.status, kEqCommandRefused);
        QVERIFY2(r.err.startsWith("kestrix-eq: ") && r.err.count('\n') == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(after, in.allBytes);
        return;
    }
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const int from = (scene - 1) * int(kImageSize);
    QCOMPARE(after.left(from), in.allBytes.left(from));
    QCOMPARE(after.mid(from + int(kImageSize)), in.allBytes.mid(from + int(kImageSize)));
    QVERIFY(after.mid(from, int(kImageSize)) != in.allBytes.mid(from, int(kImageSize)));
    // The scene written is the single-scene input with channel 5's bands:
    // its master volume is car.SCE's, not the replaced scene's.
    ParamImage written;
    QString why;
    QVERIFY(readSceneImage(parseSceneAddress(in.all + QStringLiteral(":%1").arg(scene)), written, &why));
    QCOMPARE(int(written.Master_Volume()), 500);
}

// A full device: status 2 and one line, and the node is still the device.
// Made in the test's folder (as /dev/full: 1, 7) so that a writer renaming
// over it would replace only that copy; without the right to make nodes,
// /dev/full itself.
void tst_EqOutputs::deviceOutputs_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("fit") << "fit";
    QTest::newRow("import") << "import";
    QTest::newRow("export") << "export";
}

void tst_EqOutputs::deviceOutputs()
{
    QFETCH(QString, command);
    Inputs in;
    QVERIFY(in.make());
    QString full = in.dir.filePath(QStringLiteral("full"));
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = QStringLiteral("/dev/full");
    QVERIFY(isCharDevice(full));
    const Run r = run(in.args(command, full));
    QCOMPARE(r.status, kEqCommandRefused);
    QVERIFY2(r.err.startsWith(QStringLiteral("kestrix-eq: %1: cannot be written (").arg(full)), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(isCharDevice(full), "the device node was replaced");
}

// A named pipe with a reader gets exactly what a regular file gets.
void tst_EqOutputs::fifoOutput_data()
{
    deviceOutputs_data();
}

void tst_EqOutputs::fifoOutput()
{
    QFETCH(QString, command);
    Inputs in;
    QVERIFY(in.make());
    const QString file = in.dir.filePath(QStringLiteral("out.SCE"));
    QCOMPARE(run(in.args(command, file)).status, 0);
    const QString fifo = in.dir.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const Run r = run(in.args(command, fifo));
    QByteArray got;
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        got.append(buf, int(n));
    ::close(reader);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(got, readFile(file));
}

// The installed program in a pipe: -o /dev/stdout (a link to the pipe)
// sends the filter list down the pipe.
void tst_EqOutputs::standardOutputOfAPipe()
{
    Inputs in;
    QVERIFY(in.make());
    QProcess p;
    p.start(QStringLiteral(KX_EQ_PROGRAM), in.args(QStringLiteral("export"), QStringLiteral("/dev/stdout")));
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The list, then the count the command prints.
    QCOMPARE(p.readAllStandardOutput(), readFile(in.list) + "channel 2: 3 filters written\n");
}

// What kestrix-eq prints (response) to a full standard output is a failed
// write: status 2, not a silent 0.
void tst_EqOutputs::fullStandardOutput()
{
    Inputs in;
    QVERIFY(in.make());
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(KX_EQ_PROGRAM), {"response", in.scene, "--channel", "2"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), kEqCommandRefused);
    QVERIFY2(p.readAllStandardError().contains("standard output: cannot be written"), "no reason given");
}

QTEST_GUILESS_MAIN(tst_EqOutputs)
#include "tst_eq_outputs.moc"
