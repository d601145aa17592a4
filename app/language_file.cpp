/*
 * Reads and writes the language file: chooseLanguageFiles picks where it is written and what is
 * read when it is missing, languageFileSelectsEnglish reads it, and writeLanguageFile replaces it
 * in one piece through QSaveFile.
 */
#include "app/language_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kx {

namespace {
const QString kFileName = QStringLiteral("Kestrix.LG");
}

QString languageFilePath() { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kFileName; }

LanguageFiles chooseLanguageFiles(const QString &executableDir, const QString &configDir,
                                  bool executableDirWritable)
{
    const QString beside = QDir(executableDir).filePath(kFileName);
    const QString config = QDir(configDir).filePath(kFileName);
    // A config file that already exists wins, even when the executable's directory is writable.
    if (QFileInfo::exists(config))
        return {config, beside};
    if (executableDirWritable)
        return {beside, QString()};
    // The config file is written, while the file beside the executable is still read until then.
    return {config, beside};
}

bool languageFileSelectsEnglish(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(kLanguageFileSize);
    f.close();
    // A file shorter than 4096 bytes reads as Chinese.
    if (bytes.size() != kLanguageFileSize)
        return false;
    for (char c : bytes)
        if (c != kLanguageEnglishByte)
            return false;
    return true;
}

bool writeLanguageFile(const QString &path, bool english)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes(kLanguageFileSize, english ? kLanguageEnglishByte : kLanguageChineseByte);
    // Cancelling a short write leaves the old file untouched.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace kx
