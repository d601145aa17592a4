#include "model/scene_address.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace kx {

SceneAddress parseSceneAddress(const QString &text)
{
    SceneAddress a;
    a.path = text;
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return a;
    const QString tail = text.mid(colon + 1);
    if (tail.isEmpty())
        return a;
    for (const QChar ch : tail)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return a;
    a.path = text.left(colon);
    a.hasScene = true;
    bool ok = false;
    const qint64 n = tail.toLongLong(&ok);
    a.scene = ok ? n : -1; // too many digits: outside 1..9 all the same
    return a;
}

bool readSceneImage(const SceneAddress &address, ParamImage &out, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString &path = address.path;
    if (address.hasScene && (address.scene < 1 || address.scene > kSceneSlots))
        return refuse(QStringLiteral("%1: scene %2 is outside 1 to 9")
                          .arg(path, address.scene < 0 ? QStringLiteral("(too large)") : QString::number(address.scene)));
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
    const qint64 offset = address.hasScene ? (address.scene - 1) * kImageSize : 0;
    QByteArray bytes;
    if (file.seek(offset))
        bytes = file.read(kImageSize);
    if (bytes.size() != kImageSize)
        return refuse(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    std::memcpy(out.data(), bytes.constData(), size_t(kImageSize));
    return true;
}

QString sceneAddressName(const SceneAddress &address)
{
    const QString name = QFileInfo(address.path).fileName();
    return address.hasScene ? name + QLatin1Char(':') + QString::number(address.scene) : name;
}

} // namespace kx
