// Output files (-o OUT, a save dialog's choice): a regular file is replaced in
// one piece by a rename, a device or a pipe is written directly and never
// replaced, and a write that fails is reported with the path.
#include "model/output_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kx;

namespace {

// 10 KB of a counter: less than a pipe's buffer, more than one write block.
QByteArray payload()
{
    QByteArray b(10 * 1024, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i * 7 + 3);
    return b;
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

// A character device node like /dev/full (1, 7) or /dev/null (1, 3) in the
// test's own folder, so that a writer that renames over its target replaces
// only that copy. Without the right to make nodes, the system's own node
// (which such a writer could not replace without that right either).
QString deviceNode(const QString &dir, const char *name, unsigned minor)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0)
        return path;
    return QStringLiteral("/dev/") + QLatin1String(name);
}

bool isCharDevice(const QString &path, dev_t *rdev = nullptr)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    if (rdev)
        *rdev = st.st_rdev;
    return true;
}

} // namespace

class tst_OutputFile : public QObject
{
    Q_OBJECT

private slots:
    void regularFiles_data();
    void regularFiles();
    void devices_data();
    void devices();
    void fifoGetsTheBytes();
    void refusals_data();
    void refusals();
};

// A new file, and an existing one replaced by a rename: a second name (hard
// link) of the old file still holds the old bytes, so the old file was never
// truncated or written in place.
void tst_OutputFile::regularFiles_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file replaced") << true;
}

void tst_OutputFile::regularFiles()
{
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    const QString second = dir.filePath(QStringLiteral("second-name.bin"));
    if (existing) {
        QVERIFY(writeFile(target, QByteArray("old contents")));
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(second).constData()) == 0);
    }
    QString why;
    QVERIFY2(writeOutputFile(target, payload(), &why), qPrintable(why));
    QVERIFY(why.isEmpty());
    QCOMPARE(readFile(target), payload());
    if (existing)
        QCOMPARE(readFile(second), QByteArray("old contents"));
    // Nothing left beside it (no temporary file).
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing ? 2 : 1);
}

// Devices are written directly and stay devices; a full one fails the write.
// A symbolic link to a device (as /dev/stdout is) stays a link.
void tst_OutputFile::devices_data()
{
    QTest::addColumn<QString>("node");    // "full" or "null"
    QTest::addColumn<bool>("viaLink");    // named through a symbolic link
    QTest::addColumn<bool>("written");
    QTest::newRow("full device") << "full" << false << false;
    QTest::newRow("full device through a link") << "full" << true << false;
    QTest::newRow("null device") << "null" << false << true;
    QTest::newRow("null device through a link") << "null" << true << true;
}

void tst_OutputFile::devices()
{
    QFETCH(QString, node);
    QFETCH(bool, viaLink);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = deviceNode(dir.path(), node == QLatin1String("full") ? "full" : "null",
                                      node == QLatin1String("full") ? 7 : 3);
    dev_t before = 0, after = 0;
    QVERIFY(isCharDevice(device, &before));
    QString target = device;
    if (viaLink) {
        target = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(device, target));
    }
    QString why;
    QCOMPARE(writeOutputFile(target, payload(), &why), written);
    if (!written) {
        QVERIFY2(why.startsWith(target + QStringLiteral(": cannot be written (")), qPrintable(why));
        QVERIFY(!why.contains(QLatin1Char('\n')));
    }
    QVERIFY2(isCharDevice(device, &after), "the device node was replaced");
    QCOMPARE(after, before);
    if (viaLink)
        QCOMPARE(QFileInfo(target).symLinkTarget(), QFileInfo(device).absoluteFilePath());
    // Nothing was left beside the target (no temporary file).
    const int made = (device.startsWith(dir.path()) ? 1 : 0) + (viaLink ? 1 : 0);
    const QDir::Filters all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(dir.path()).entryList(all).size(), made);
}

// A named pipe with a reader: every byte arrives, in order.
void tst_OutputFile::fifoGetsTheBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // The reading end first (not blocking), so the writer's open returns.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QString why;
    const bool ok = writeOutputFile(fifo, payload(), &why);
    QByteArray got;
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        got.append(buf, int(n));
    ::close(reader);
    QVERIFY2(ok, qPrintable(why));
    QCOMPARE(got, payload());
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

void tst_OutputFile::refusals_data()
{
    QTest::addColumn<QString>("name"); // inside the test's folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder" << "folder: cannot be written (it is a folder)";
    QTest::newRow("missing folder") << "none/out.pdf" << "none/out.pdf: cannot be written (";
}

void tst_OutputFile::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QString why;
    QVERIFY(!writeOutputFile(dir.filePath(name), payload(), &why));
    QVERIFY2(why.endsWith(reason) || why.contains(reason), qPrintable(why));
    QVERIFY(!why.contains(QLatin1Char('\n')));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
}

QTEST_APPLESS_MAIN(tst_OutputFile)
#include "tst_output_file.moc"
