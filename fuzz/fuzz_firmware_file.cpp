// Feeds arbitrary firmware files to the check that runs before an upgrade.
// Input: byte 0 chooses how the file arrives (0: a real file on disk; 1: a
// read that stops `byte 1` bytes short of the file's size; 2: a file that
// reports `byte 1` x 4112 bytes more than were read, up to past the 1 MiB
// limit), the rest is the file. Checked: the verdict names what is wrong
// (size first, then signature, then a whole read), every refusal has its
// words and takes nothing, and what is accepted fits the firmware buffer and
// is the file itself padded with 0xFF to whole 512-byte frames.
#include "fuzz/fuzz_check.h"
#include "scenes/firmware_file.h"
#include "fuzz/scratch_dir.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace kx;

using kx::fuzz::check;

namespace {
std::unique_ptr<QTemporaryDir> dir;
QString path;


FirmwareVerdict expectedVerdict(qint64 fileSize, const QByteArray &read)
{
    if (fileSize > 1024 * 1024)
        return FirmwareVerdict::TooLarge;
    if (fileSize < 3 || read.size() < 3 || read[0] != 'M' || read[1] != 'V' || read[2] != 'O')
        return FirmwareVerdict::WrongSignature;
    if (read.size() != fileSize)
        return FirmwareVerdict::ShortRead;
    return FirmwareVerdict::Accepted;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = kx::fuzz::scratchDir();
    path = dir->filePath(QStringLiteral("fw.Kestrix"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int how = data[0] % 3;
    const int param = data[1];
    const QByteArray file(reinterpret_cast<const char *>(data + 2), int(size - 2));

    qint64 fileSize = file.size();
    QByteArray read = file;
    FirmwareFile got;
    if (how == 0) {
        {
            QFile f(path);
            check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            check(f.write(file) == file.size());
        }
        got = readFirmwareFile(path);
    } else if (how == 1) {
        read = file.left(std::max(0, file.size() - param));
        got = checkFirmware(fileSize, read);
    } else {
        fileSize += qint64(param) * 4112;
        got = checkFirmware(fileSize, read);
    }

    // The refusal names what is wrong, in both languages, and takes nothing.
    check(got.verdict == expectedVerdict(fileSize, read));
    if (got.verdict != FirmwareVerdict::Accepted) {
        check(got.size == 0 && got.image.isEmpty());
        check(!firmwareRefusal(got.verdict, false).isEmpty() && !firmwareRefusal(got.verdict, true).isEmpty());
        return 0;
    }
    check(firmwareRefusal(got.verdict, true).isEmpty());

    // Accepted: the file itself, within the buffer, in whole frames of 0xFF
    // padding, with fewer frames than the number that marks the last one.
    check(got.size == uint32_t(fileSize) && got.size >= 3 && got.size <= uint32_t(kFirmwareMaxFileSize));
    const int frames = got.image.size() / kFirmwareFrameBytes;
    check(got.image.size() % kFirmwareFrameBytes == 0 && frames >= 1 && frames < 0xFFFF);
    check(qint64(frames - 1) * kFirmwareFrameBytes < fileSize && qint64(frames) * kFirmwareFrameBytes >= fileSize);
    check(got.image.left(int(fileSize)) == file);
    for (int k = int(fileSize); k < got.image.size(); ++k)
        check(uint8_t(got.image[k]) == 0xFF);
    return 0;
}
