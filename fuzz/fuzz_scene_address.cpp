// Feeds scene-file addresses and files to the reader behind --sheet (and the
// other commands that name a scene file as FILE.SCE or FILE.ALL:N).
// Input: byte 0 chooses the file's size (0: as given; 1: exactly 4096;
// 2: exactly 36864; 3: one byte off either size, by byte 1), byte 1 the
// length L (0..15) of the address text that follows the file's path, the
// next L bytes that text (Latin-1: ":3", ":0", ":", digits, a slash), the
// rest the file's bytes, repeated to the size. Checked: the address splits
// as specified (a scene only after the last colon and only of digits); an
// image is taken only from a file of exactly its format's size with a scene
// 1..9 where one is named, and is those bytes; a refusal names the file and
// leaves the image as it was.
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "model/scene_address.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace kx;

using kx::fuzz::check;

namespace {
std::unique_ptr<QTemporaryDir> dir;
QString path;


QByteArray sized(const QByteArray &seed, qint64 size)
{
    QByteArray b;
    b.reserve(int(size));
    if (seed.isEmpty())
        return QByteArray(int(size), char(0x5A));
    while (b.size() < size)
        b.append(seed.left(int(size - b.size())));
    return b;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = kx::fuzz::scratchDir();
    path = dir->filePath(QStringLiteral("car.SCE"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int how = data[0] % 4;
    const int length = std::min<int>(data[1] % 16, int(size) - 2);
    const QString suffix = QString::fromLatin1(reinterpret_cast<const char *>(data + 2), length);
    const QByteArray seed(reinterpret_cast<const char *>(data + 2 + length), int(size) - 2 - length);

    QByteArray file = seed;
    if (how == 1)
        file = sized(seed, kSceneFileSize);
    else if (how == 2)
        file = sized(seed, kAllScenesFileSize);
    else if (how == 3)
        file = sized(seed, (data[1] & 0x10 ? kAllScenesFileSize : kSceneFileSize) + (data[1] & 0x20 ? 1 : -1));
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(file) == file.size());
    }

    // The split: a scene only after the last colon, only of digits.
    const QString text = path + suffix;
    const SceneAddress a = parseSceneAddress(text);
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    const QString tail = colon < 0 ? QString() : text.mid(colon + 1);
    bool digits = !tail.isEmpty();
    for (const QChar ch : tail)
        digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    check(a.hasScene == (colon >= 0 && digits));
    check(a.hasScene ? a.path + QLatin1Char(':') + tail == text : a.path == text);

    ParamImage out;
    std::memset(out.data(), 0xA5, size_t(kImageSize));
    const ParamImage untouched = out;
    QString why;
    const bool ok = readSceneImage(a, out, &why);
    if (!ok) {
        // A refusal says which file, and takes nothing.
        check(!why.isEmpty() && why.contains(a.path));
        check(out == untouched);
        return 0;
    }
    // Accepted: the named file, of exactly its format's size, the right image.
    check(a.path == path);
    if (a.hasScene) {
        check(a.scene >= 1 && a.scene <= kSceneSlots && file.size() == kAllScenesFileSize);
        check(std::memcmp(out.data(), file.constData() + (a.scene - 1) * kImageSize, size_t(kImageSize)) == 0);
    } else {
        check(file.size() == kSceneFileSize);
        check(std::memcmp(out.data(), file.constData(), size_t(kImageSize)) == 0);
    }
    return 0;
}
