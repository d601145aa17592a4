// Scene-file addresses ("CAR.SCE", "CAR.ALL:3") and the image they name:
// the split at the last colon, and every refusal with its one-line reason;
// writing by the same rule, so that one scene never replaces nine.
#include "model/scene_address.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kx;

// Tests parsing of "path[:scene]" addresses, reading one image from a single-scene or all-scenes
// file, and writing one back. The shared folder holds the read fixtures, while each write row
// makes its own folder, so no row can see another row's output.
class tst_SceneAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void read_data();
    void read();
    void write_data();
    void write();

private:
    // Fixture folder made once for the whole class. read() resolves every address inside it, and
    // the folder is removed when the test object is destroyed.
    QTemporaryDir dir;
};

void tst_SceneAddress::initTestCase()
{
    QVERIFY(dir.isValid());
    // Byte 0x1E of scene k (1..9) is k, so a read shows which image it took.
    QByteArray all(int(kAllScenesFileSize), '\0');
    // Scene k starts at (k - 1) * kImageSize, so with 4096-byte images scene 3's marker sits at 2
    // * 4096 + 0x1E = 8222.
    for (int k = 1; k <= kSceneSlots; ++k)
        all[(k - 1) * kImageSize + 0x1E] = char(k);
    // The fixtures cover each size rule: exactly one image, one byte short of it and one byte
    // over, the full nine-image file, one byte short of that, and a single file whose name holds a
    // colon, which parses as no scene because "name.SCE" is not all digits.
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"one.SCE", all.left(kImageSize)},
        {"short.SCE", QByteArray(4095, '\0')},
        {"long.SCE", QByteArray(4097, '\0')},
        {"car.ALL", all},
        {"short.ALL", all.left(int(kAllScenesFileSize) - 1)},
        {"weird:name.SCE", all.left(kImageSize)},
    };
    for (const auto &f : files) {
        QFile file(dir.filePath(QString::fromUtf8(f.name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(f.bytes), qint64(f.bytes.size()));
    }
    // A folder named like a scene file, so that the refusal says it is a folder rather than that
    // it is missing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.SCE")));
}

void tst_SceneAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("hasScene");
    QTest::addColumn<qint64>("scene");
    QTest::newRow("single file") << "car.SCE" << "car.SCE" << false << qint64(0);
    QTest::newRow("scene 3") << "car.ALL:3" << "car.ALL" << true << qint64(3);
    // Only the text after the last colon is tried as a scene, so "a:b.ALL:9" keeps "a:b.ALL" as
    // the path. When that text is not all digits, the whole input stays the path, which keeps
    // drive letters and colons in names intact.
    QTest::newRow("last colon counts") << "a:b.ALL:9" << "a:b.ALL" << true << qint64(9);
    QTest::newRow("drive letter") << "C:\\cars\\a.SCE" << "C:\\cars\\a.SCE" << false << qint64(0);
    QTest::newRow("not only digits") << "car.ALL:3a" << "car.ALL:3a" << false << qint64(0);
    QTest::newRow("sign is not a digit") << "car.ALL:-1" << "car.ALL:-1" << false << qint64(0);
    QTest::newRow("empty after colon") << "car.ALL:" << "car.ALL:" << false << qint64(0);
    // Parsing does not check the range: 0 counts as a scene here and is refused later by read and
    // write.
    QTest::newRow("scene 0") << "car.ALL:0" << "car.ALL" << true << qint64(0);
    QTest::newRow("leading zero") << "car.ALL:07" << "car.ALL" << true << qint64(7);
    // Digits that overflow still count as a scene but come back as -1, so the read rejects them as
    // out of range instead of wrapping to a number that looks valid.
    QTest::newRow("too many digits") << "car.ALL:99999999999999999999" << "car.ALL" << true << qint64(-1);
}

void tst_SceneAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(bool, hasScene);
    QFETCH(qint64, scene);
    const SceneAddress a = parseSceneAddress(text);
    QCOMPARE(a.path, path);
    QCOMPARE(a.hasScene, hasScene);
    QCOMPARE(a.scene, scene);
}

void tst_SceneAddress::read_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("marker"); // byte 0x1E of the image read; -1: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("single") << "one.SCE" << 1 << "";
    QTest::newRow("colon in the name") << "weird:name.SCE" << 1 << "";
    QTest::newRow("scene 1") << "car.ALL:1" << 1 << "";
    QTest::newRow("scene 9") << "car.ALL:9" << 9 << "";
    QTest::newRow("scene 0") << "car.ALL:0" << -1 << "car.ALL: scene 0 is outside 1 to 9";
    QTest::newRow("scene 10") << "car.ALL:10" << -1 << "car.ALL: scene 10 is outside 1 to 9";
    // Only the tail of the reason is pinned, since the test leaves open how the overflowing number
    // is shown.
    QTest::newRow("huge scene") << "car.ALL:99999999999999999999" << -1 << "is outside 1 to 9";
    // An all-scenes file named without a scene is refused rather than read as some default scene.
    QTest::newRow("all without a scene") << "car.ALL" << -1 << "car.ALL: holds nine scenes";
    // Naming a scene makes the file be judged as an all-scenes file, so a 4096-byte file given :1
    // fails on its size.
    QTest::newRow("single with a scene") << "one.SCE:1" << -1 << "one.SCE: 4096 bytes; an all-scenes file has exactly 36864";
    QTest::newRow("short single") << "short.SCE" << -1 << "short.SCE: 4095 bytes; a single-scene file has exactly 4096";
    QTest::newRow("long single") << "long.SCE" << -1 << "long.SCE: 4097 bytes";
    QTest::newRow("short all") << "short.ALL:2" << -1 << "short.ALL: 36863 bytes";
    QTest::newRow("missing") << "none.SCE" << -1 << "none.SCE: no such file";
    QTest::newRow("folder") << "folder.SCE" << -1 << "folder.SCE: is a folder";
}

void tst_SceneAddress::read()
{
    QFETCH(QString, address);
    QFETCH(int, marker);
    QFETCH(QString, reason);
    ParamImage img;
    // 0xEE cannot come from any fixture, whose byte 0x1E is 0 or 1 to 9, so it shows whether a
    // refused read wrote into the image.
    img[0x1E] = 0xEE;
    QString why;
    // dir.filePath is applied to the whole address, scene suffix included, so parsing has to split
    // at the last colon, after the folder part.
    const bool ok = readSceneImage(parseSceneAddress(dir.filePath(address)), img, &why);
    QCOMPARE(ok, marker >= 0);
    if (ok) {
        QCOMPARE(int(img[0x1E]), marker);
        return;
    }
    // The rows pin only part of the reason, from the file name on, so the test checks with
    // contains rather than equality.
    QVERIFY2(why.contains(reason), qPrintable(why));
    QVERIFY(!why.contains(QLatin1Char('\n')));
    QCOMPARE(int(img[0x1E]), 0xEE); // a refusal leaves the image alone
}

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Nine scenes, every byte of scene k (1..9) equal to k + base.
QByteArray nineScenes(int base = 0)
{
    QByteArray all;
    for (int k = 1; k <= kSceneSlots; ++k)
        all += QByteArray(int(kImageSize), char(k + base));
    return all;
}

} // namespace

void tst_SceneAddress::write_data()
{
    QTest::addColumn<QString>("address");  // in the row's own folder
    QTest::addColumn<QString>("existing"); // what the target holds: "", "single", "all"
    QTest::addColumn<bool>("seeded");      // seed.ALL given to start a new all-scenes file from
    QTest::addColumn<int>("scene");        // 0: written as a single-scene file; 1..9: that scene; -1: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("new single") << "new.SCE" << "" << false << 0 << "";
    QTest::newRow("single replaced") << "one.SCE" << "single" << false << 0 << "";
    QTest::newRow("all without a scene") << "car.ALL" << "all" << false << -1 << "car.ALL: an all-scenes file of nine scenes; name the one to write as ";
    // Both rows are refused for lack of a scene: one because the existing file has the 36864-byte
    // size despite its .SCE name, the other because of a lowercase .all name on a file that does
    // not exist yet, even with a seed given.
    QTest::newRow("all-scenes file named .SCE") << "nine.SCE" << "all" << false << -1 << "nine.SCE: an all-scenes file";
    QTest::newRow("new .all without a scene") << "new.all" << "" << true << -1 << "new.all: an all-scenes file";
    QTest::newRow("scene 4") << "car.ALL:4" << "all" << false << 4 << "";
    // When the target already exists, the seed is ignored and the expected bytes come from the
    // target's own nine scenes.
    QTest::newRow("scene 9, seed not used") << "car.ALL:9" << "all" << true << 9 << "";
    QTest::newRow("scene 0") << "car.ALL:0" << "all" << false << -1 << "car.ALL: scene 0 is outside 1 to 9";
    QTest::newRow("scene 10") << "car.ALL:10" << "all" << false << -1 << "car.ALL: scene 10 is outside 1 to 9";
    QTest::newRow("scene of a single-scene file") << "one.SCE:2" << "single" << false << -1 << "one.SCE: 4096 bytes; an all-scenes file has exactly 36864";
    // A new all-scenes file can only be built from the seed's other eight scenes. Without a seed
    // the write is refused as a missing file.
    QTest::newRow("new all-scenes file from the seed") << "new.ALL:2" << "" << true << 2 << "";
    QTest::newRow("new all-scenes file, no seed") << "new.ALL:2" << "" << false << -1 << "new.ALL: no such file";
}

void tst_SceneAddress::write()
{
    QFETCH(QString, address);
    QFETCH(QString, existing);
    QFETCH(bool, seeded);
    QFETCH(int, scene);
    QFETCH(QString, reason);
    QTemporaryDir here;
    QVERIFY(here.isValid());
    const SceneAddress a = parseSceneAddress(here.filePath(address));
    // "all" fills the target with nineScenes(), "single" with 4096 bytes of 0x11, and "" leaves it
    // absent.
    const QByteArray before = existing == QLatin1String("all")      ? nineScenes()
                              : existing == QLatin1String("single") ? QByteArray(int(kImageSize), char(0x11))
                                                                    : QByteArray();
    if (!existing.isEmpty()) {
        QFile f(a.path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    // The seed is written for every row, even unseeded ones, so the check after the write can
    // prove it is never modified.
    const QString seed = here.filePath(QStringLiteral("seed.ALL"));
    {
        QFile f(seed);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(nineScenes(0x20)) == kAllScenesFileSize);
    }
    ParamImage img;
    // Marking the first and last byte shows that the image is copied whole, from offset 0 to
    // kImageSize - 1, into the slot it targets.
    img.data()[0] = 0xA5;
    img.data()[kImageSize - 1] = 0x5A;
    const QByteArray one(reinterpret_cast<const char *>(img.data()), int(kImageSize));

    QString why;
    const bool ok = writeSceneImage(a, img, &why, seeded ? seed : QString());
    QCOMPARE(contentOf(seed), nineScenes(0x20)); // the seed is only read
    if (scene < 0) {
        QVERIFY(!ok);
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(!why.contains(QLatin1Char('\n')));
        // A refusal must neither create a missing target nor change an existing one. contentOf
        // yields an empty array for an absent file, which matches the empty before.
        QCOMPARE(QFileInfo::exists(a.path), !existing.isEmpty());
        QCOMPARE(contentOf(a.path), before); // untouched
        return;
    }
    QVERIFY2(ok, qPrintable(why));
    if (scene == 0) {
        QCOMPARE(contentOf(a.path), one);
        return;
    }
    // The target's own other scenes, or the seed's for a new file.
    QByteArray want = existing.isEmpty() ? nineScenes(0x20) : nineScenes();
    // Worked case, scene 4: bytes 3 * 4096 = 12288 up to 16383 become the image, and the rest keep
    // their original scene values.
    want.replace((scene - 1) * int(kImageSize), int(kImageSize), one);
    QCOMPARE(contentOf(a.path), want);
}

QTEST_APPLESS_MAIN(tst_SceneAddress)
#include "tst_scene_address.moc"
