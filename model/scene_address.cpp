/*
 * Splits a command-line scene address into a path and an optional scene number, and reads or
 * writes one parameter image at that address. Reading checks the file's exact size against the
 * kind of address, then copies kImageSize bytes from offset (scene − 1) × kImageSize. Writing
 * without a scene hands the image straight to writeOutputFile. Writing a numbered scene first
 * loads a whole all-scenes file, either the target or else the seed, splices the image into its
 * slot and writes all nine back. Every failure returns false with a one-line reason in `why` when
 * `why` is given.
 */
#include "model/scene_address.h"

#include "model/output_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace kx {

SceneAddress parseSceneAddress(const QString &text)
{
    SceneAddress a;
    a.path = text;
    // The last colon is used so that a drive letter stays in the path: "C:\cars\a.ALL:3" splits at
    // its second colon.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return a;
    const QString tail = text.mid(colon + 1);
    // An empty tail ("CAR.ALL:") or any non-digit in it ("C:\cars\a.SCE" gives "\cars\a.SCE")
    // leaves the whole text as the path with no scene.
    if (tail.isEmpty())
        return a;
    for (const QChar ch : tail)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return a;
    a.path = text.left(colon);
    a.hasScene = true;
    bool ok = false;
    const qint64 n = tail.toLongLong(&ok);
    // ok is false only when the digits overflow qint64. Then -1 lies outside 1..9, so reads and
    // writes refuse it, and sceneOutside prints "(too large)".
    a.scene = ok ? n : -1; // too many digits: outside 1..9 all the same
    return a;
}

namespace {

// Returns false so callers can write `return refuse(...)`; a null `why` just drops the reason.
bool refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

QString sceneOutside(const SceneAddress &address)
{
    return QStringLiteral("%1: scene %2 is outside 1 to 9")
        .arg(address.path, address.scene < 0 ? QStringLiteral("(too large)") : QString::number(address.scene));
}

// The whole all-scenes file at `path`, or a reason.
bool readAllScenes(const QString &path, QByteArray *all, QString *why)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return refuse(why, QStringLiteral("%1: not a regular file; a scene goes into an all-scenes file of %2 bytes")
                               .arg(path)
                               .arg(kAllScenesFileSize));
    if (info.size() != kAllScenesFileSize)
        return refuse(why, QStringLiteral("%1: %2 bytes; an all-scenes file has exactly %3")
                               .arg(path)
                               .arg(info.size())
                               .arg(kAllScenesFileSize));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    *all = file.read(kAllScenesFileSize + 1);
    if (all->size() != kAllScenesFileSize)
        return refuse(why, QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    return true;
}

} // namespace

bool readSceneImage(const SceneAddress &address, ParamImage &out, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString &path = address.path;
    // The scene range is checked before the file is looked at, so an out-of-range scene gets that
    // reason even when the file is missing.
    if (address.hasScene && (address.scene < 1 || address.scene > kSceneSlots))
        return refuse(sceneOutside(address));
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("%1: no such file").arg(path));
    if (info.isDir())
        return refuse(QStringLiteral("%1: is a folder, not a scene file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (!address.hasScene) {
        // Without a scene, a 36864-byte file is refused rather than read as its first scene.
        if (size == kAllScenesFileSize)
            return refuse(QStringLiteral("%1: holds nine scenes; name one as %1:N (N 1 to 9)").arg(path));
        if (size != kSceneFileSize)
            return refuse(QStringLiteral("%1: %2 bytes; a single-scene file has exactly %3")
                              .arg(path)
                              .arg(size)
                              .arg(kSceneFileSize));
    } else if (size != kAllScenesFileSize) {
        return refuse(QStringLiteral("%1: %2 bytes; an all-scenes file has exactly %3")
                          .arg(path)
                          .arg(size)
                          .arg(kAllScenesFileSize));
    }
    // Example: scene 3 starts at 2 × 4096 = 8192.
    const qint64 offset = address.hasScene ? (address.scene - 1) * kImageSize : 0;
    QByteArray bytes;
    // A failed seek leaves `bytes` empty, which the size test below refuses.
    if (file.seek(offset))
        bytes = file.read(kImageSize);
    if (bytes.size() != kImageSize)
        return refuse(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    std::memcpy(out.data(), bytes.constData(), size_t(kImageSize));
    return true;
}

bool writeSceneImage(const SceneAddress &address, const ParamImage &image, QString *why, const QString &seed)
{
    const QString &path = address.path;
    const QByteArray one(reinterpret_cast<const char *>(image.data()), int(kImageSize));
    const QFileInfo info(path);
    if (!address.hasScene) {
        // Checking the suffix as well means a ".ALL" name is refused even when no such file exists
        // yet.
        if (info.suffix().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0
            || (info.isFile() && info.size() == kAllScenesFileSize))
            return refuse(why, QStringLiteral("%1: an all-scenes file of nine scenes; name the one to write as %1:N "
                                              "(N 1 to 9)")
                                   .arg(path));
        return writeOutputFile(path, one, why);
    }
    if (address.scene < 1 || address.scene > kSceneSlots)
        return refuse(why, sceneOutside(address));
    QByteArray all;
    // A dangling symbolic link reports exists() as false. Testing isSymLink sends it to
    // readAllScenes, which refuses it as not a regular file, instead of a seed copy being written
    // through it.
    if (info.exists() || info.isSymLink()) {
        if (!readAllScenes(path, &all, why))
            return false;
    } else if (seed.isEmpty()) {
        return refuse(why, QStringLiteral("%1: no such file; scene %2 goes into an existing all-scenes file")
                               .arg(path)
                               .arg(address.scene));
    } else if (!readAllScenes(seed, &all, why)) {
        return false;
    }
    // The replacement has the same length as the slot, so the file stays 36864 bytes and the other
    // eight slots keep their bytes.
    all.replace(int((address.scene - 1) * kImageSize), int(kImageSize), one);
    return writeOutputFile(path, all, why);
}

QString sceneAddressName(const SceneAddress &address)
{
    const QString name = QFileInfo(address.path).fileName();
    return address.hasScene ? name + QLatin1Char(':') + QString::number(address.scene) : name;
}

} // namespace kx
