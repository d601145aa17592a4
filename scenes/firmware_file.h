// The check of a firmware file before an upgrade, without widgets: what the
// file must be (the "MVO" signature, at most the 1 MiB firmware buffer, read
// whole) and the image that goes out, padded with 0xFF to whole 512-byte
// frames. The upgrade asks for the file and shows the refusal; the check
// itself only looks at bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kx {

constexpr int kFirmwareMaxFileSize = 1024 * 1024; // the firmware buffer
constexpr int kFirmwareFrameBytes = 512;

enum class FirmwareVerdict {
    Accepted,
    Unreadable,     // no file there, a directory, or it does not open
    TooLarge,       // more than kFirmwareMaxFileSize bytes
    WrongSignature, // shorter than 3 bytes, or not beginning with "MVO"
    ShortRead,      // fewer bytes read than the file's size
};

struct FirmwareFile {
    FirmwareVerdict verdict = FirmwareVerdict::Unreadable;
    uint32_t size = 0; // bytes of the file; 0 unless accepted
    QByteArray image;  // the file padded with 0xFF to whole frames; empty unless accepted
};

// The check on what was read: `fileSize` is the size the file reports,
// `read` what reading at most fileSize + 1 bytes of it gave.
// The size is checked first (nothing of a file too large is taken), then the
// signature, then that the read was whole.
FirmwareFile checkFirmware(qint64 fileSize, const QByteArray &read);
// Opens the file at `path`, reads it and checks it.
FirmwareFile readFirmwareFile(const QString &path);

// The refusal's notice for a verdict: what is wrong, in Chinese and in
// English (the signature refusal reads the same in both). Empty for
// Accepted and Unreadable, which say nothing.
QString firmwareRefusal(FirmwareVerdict verdict, bool english);

} // namespace kx
