// A scratch folder for the targets that read real files: in memory
// (/dev/shm) where there is one, as a disk-backed temporary folder makes
// each input hundreds of times slower.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace kx::fuzz {

inline std::unique_ptr<QTemporaryDir> scratchDir()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString root = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    auto dir = std::make_unique<QTemporaryDir>(root + QStringLiteral("/kx-fuzz-XXXXXX"));
    if (!dir->isValid())
        std::abort();
    return dir;
}

} // namespace kx::fuzz
