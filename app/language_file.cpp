#include "app/language_file.h"

#include <QCoreApplication>
#include <QFile>

namespace kx {

QString languageFilePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Kestrix.LG"); }

bool languageFileSelectsEnglish(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(kLanguageFileSize);
    f.close();
    if (bytes.size() != kLanguageFileSize)
        return false;
    for (char c : bytes)
        if (c != kLanguageEnglishByte)
            return false;
    return true;
}

} // namespace kx
