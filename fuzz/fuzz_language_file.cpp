// Feeds arbitrary file contents to the reader of the language file, through
// a real file: English only when at least 4096 bytes are there and the first
// 4096 are all 0x55, Chinese for everything else, and the same answer every
// time the same file is read.
#include "app/language_file.h"
#include "fuzz/scratch_dir.h"

#include <QFile>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> dir;
QString path;

bool selectsEnglish(const uint8_t *data, size_t size)
{
    if (size < size_t(kx::kLanguageFileSize))
        return false;
    for (int k = 0; k < kx::kLanguageFileSize; ++k)
        if (data[k] != 0x55)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = kx::fuzz::scratchDir();
    path = dir->filePath(QStringLiteral("Kestrix.LG"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        if (f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const bool english = kx::languageFileSelectsEnglish(path);
    if (english != selectsEnglish(data, size))
        std::abort();
    // Reading does not change the file: a second start decides the same.
    if (kx::languageFileSelectsEnglish(path) != english || QFile(path).size() != qint64(size))
        std::abort();
    return 0;
}
