// The check of a firmware file before an upgrade, on bytes and on real files:
// which refusal each fault gets, that a refusal takes nothing, and that an
// accepted file goes out as itself padded with 0xFF to whole 512-byte frames.
#include "scenes/firmware_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kx;

// Lets FirmwareVerdict serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(kx::FirmwareVerdict)

class tst_FirmwareFile : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void realFiles();
    void refusalsSaySomething();
};

namespace {
// Starts with the "MVO" signature, followed by bytes varying with offset (the low byte of k × 37 +
// 11). left(size) trims the result to exactly size bytes.
QByteArray firmware(int size)
{
    QByteArray b("MVO");
    for (int k = 3; k < size; ++k)
        b.append(char(k * 37 + 11));
    return b.left(size);
}
} // namespace

// frames is the size rounded up to 512-byte frames: 513 gives 2, and 1 MiB = 1048576 / 512 gives
// 2048.
void tst_FirmwareFile::verdicts_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<FirmwareVerdict>("verdict");
    QTest::addColumn<int>("frames");
    const auto A = FirmwareVerdict::Accepted;
    QTest::newRow("signature only") << qint64(3) << firmware(3) << A << 1;
    QTest::newRow("512: one frame") << qint64(512) << firmware(512) << A << 1;
    QTest::newRow("513: two frames") << qint64(513) << firmware(513) << A << 2;
    QTest::newRow("1 MiB: 2048 frames") << qint64(1 << 20) << firmware(1 << 20) << A << 2048;
    // The verdict comes from the stated size alone, so the empty read does not matter here.
    QTest::newRow("1 MiB + 1") << qint64((1 << 20) + 1) << QByteArray() << FirmwareVerdict::TooLarge << 0;
    // A file too short to hold the signature is a wrong signature, not a short read.
    QTest::newRow("empty") << qint64(0) << QByteArray() << FirmwareVerdict::WrongSignature << 0;
    QTest::newRow("2 bytes") << qint64(2) << QByteArray("MV") << FirmwareVerdict::WrongSignature << 0;
    // The signature check is case-sensitive.
    QTest::newRow("lower case") << qint64(600) << QByteArray("mvo").append(597, 'x') << FirmwareVerdict::WrongSignature
                                << 0;
    // The size says 3 but the read gave less: the signature is not there.
    QTest::newRow("signature cut") << qint64(3) << QByteArray("MV") << FirmwareVerdict::WrongSignature << 0;
    // With the signature present, a read one byte shorter than the stated size is a short read.
    QTest::newRow("one byte short") << qint64(1000) << firmware(999) << FirmwareVerdict::ShortRead << 0;
    // A read longer than the stated size is also refused as a short read.
    QTest::newRow("more than its size") << qint64(1000) << firmware(1001) << FirmwareVerdict::ShortRead << 0;
}

void tst_FirmwareFile::verdicts()
{
    QFETCH(qint64, fileSize);
    QFETCH(QByteArray, read);
    QFETCH(FirmwareVerdict, verdict);
    QFETCH(int, frames);
    const FirmwareFile f = checkFirmware(fileSize, read);
    QCOMPARE(f.verdict, verdict);
    // A refusal keeps neither the size nor the image.
    if (verdict != FirmwareVerdict::Accepted) {
        QCOMPARE(f.size, 0u);
        QVERIFY(f.image.isEmpty());
        return;
    }
    QCOMPARE(qint64(f.size), fileSize);
    QCOMPARE(f.image.size(), frames * kFirmwareFrameBytes);
    QCOMPARE(f.image.left(read.size()), read);
    // The rest is 0xFF: 513 bytes become a 1024-byte image with 511 padding bytes.
    QCOMPARE(f.image.mid(read.size()), QByteArray(f.image.size() - read.size(), char(0xFF)));
}

// Through the file system: a directory and a missing file are refused
// quietly; a file is checked as its bytes are.
void tst_FirmwareFile::realFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty path, a missing file and a directory all give Unreadable.
    QCOMPARE(readFirmwareFile(QString()).verdict, FirmwareVerdict::Unreadable);
    QCOMPARE(readFirmwareFile(dir.filePath("missing.Kestrix")).verdict, FirmwareVerdict::Unreadable);
    QVERIFY(QDir(dir.path()).mkdir("dir.Kestrix"));
    QCOMPARE(readFirmwareFile(dir.filePath("dir.Kestrix")).verdict, FirmwareVerdict::Unreadable);

    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(write("ok.Kestrix", firmware(1025)));
    const FirmwareFile ok = readFirmwareFile(dir.filePath("ok.Kestrix"));
    QCOMPARE(ok.verdict, FirmwareVerdict::Accepted);
    QCOMPARE(ok.size, 1025u);
    // 1025 bytes exceed two frames (1024), so the image is 3 × 512.
    QCOMPARE(ok.image.size(), 3 * 512);
    QVERIFY(write("big.Kestrix", firmware((1 << 20) + 1)));
    QCOMPARE(readFirmwareFile(dir.filePath("big.Kestrix")).verdict, FirmwareVerdict::TooLarge);
}

// Only ShortRead text depends on the flag. Accepted and Unreadable give empty text, which is why
// Unreadable is refused quietly.
void tst_FirmwareFile::refusalsSaySomething()
{
    QCOMPARE(firmwareRefusal(FirmwareVerdict::WrongSignature, true), QStringLiteral("升级固件不匹配！"));
    QCOMPARE(firmwareRefusal(FirmwareVerdict::WrongSignature, false), QStringLiteral("升级固件不匹配！"));
    QCOMPARE(firmwareRefusal(FirmwareVerdict::ShortRead, true), QStringLiteral("Firmware error！"));
    QCOMPARE(firmwareRefusal(FirmwareVerdict::ShortRead, false), QStringLiteral("升级固件读取不正确！"));
    QCOMPARE(firmwareRefusal(FirmwareVerdict::TooLarge, false), QStringLiteral("升级固件过大！"));
    QVERIFY(!firmwareRefusal(FirmwareVerdict::TooLarge, true).isEmpty());
    QVERIFY(firmwareRefusal(FirmwareVerdict::Accepted, true).isEmpty());
    QVERIFY(firmwareRefusal(FirmwareVerdict::Unreadable, false).isEmpty());
}

// The checks need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(tst_FirmwareFile)
#include "tst_firmware_file.moc"
