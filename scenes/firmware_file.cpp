#include "scenes/firmware_file.h"

#include <QFile>
#include <QFileInfo>

namespace kx {

FirmwareFile checkFirmware(qint64 fileSize, const QByteArray &read)
{
    FirmwareFile f;
    if (fileSize > kFirmwareMaxFileSize) {
        f.verdict = FirmwareVerdict::TooLarge;
        return f;
    }
    // The signature is checked on the bytes that will be sent.
    if (fileSize < 3 || !read.startsWith("MVO")) {
        f.verdict = FirmwareVerdict::WrongSignature;
        return f;
    }
    if (read.size() != fileSize) {
        f.verdict = FirmwareVerdict::ShortRead;
        return f;
    }
    f.verdict = FirmwareVerdict::Accepted;
    f.size = uint32_t(fileSize);
    const int frames = int((fileSize + kFirmwareFrameBytes - 1) / kFirmwareFrameBytes);
    f.image = read;
    f.image.append(QByteArray(frames * kFirmwareFrameBytes - read.size(), char(0xFF)));
    return f;
}

FirmwareFile readFirmwareFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    // Refused before anything is read into the transfer.
    if (size > kFirmwareMaxFileSize)
        return checkFirmware(size, QByteArray());
    // One byte more than the size says: a file that grew since is not read whole.
    return checkFirmware(size, file.read(size + 1));
}

QString firmwareRefusal(FirmwareVerdict verdict, bool english)
{
    switch (verdict) {
    case FirmwareVerdict::TooLarge:
        return english ? QStringLiteral("Firmware file too large!") : QStringLiteral("升级固件过大！");
    case FirmwareVerdict::WrongSignature:
        return QStringLiteral("升级固件不匹配！");
    case FirmwareVerdict::ShortRead:
        return english ? QStringLiteral("Firmware error！") : QStringLiteral("升级固件读取不正确！");
    case FirmwareVerdict::Accepted:
    case FirmwareVerdict::Unreadable:
        break;
    }
    return QString();
}

} // namespace kx
