#include "model/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kx {

namespace {

bool refuse(QString *why, const QString &path, const QString &reason)
{
    if (why)
        *why = QStringLiteral("%1: cannot be written (%2)").arg(path, reason);
    return false;
}

// A device or a pipe: a temporary file renamed over it would replace the
// node itself (as root, in /dev) or fail for want of a writable folder, and
// a reader on the pipe would get nothing.
bool writeDirect(const QString &path, const QByteArray &bytes, QString *why)
{
    QFile file(path);
    // Unbuffered: every write goes to the device at once and reports its
    // own failure (ENOSPC on /dev/full), not a later flush that close()
    // would swallow.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return refuse(why, path, file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return refuse(why, path, file.errorString());
        done += n;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return refuse(why, path, file.errorString());
    return true;
}

bool writeReplacing(const QString &path, const QByteArray &bytes, QString *why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return refuse(why, path, file.errorString());
    // commit() alone may report success for a file that a size limit cut
    // short: flush first and count what reached the file.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size();
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return refuse(why, path, reason);
    }
    if (!file.commit())
        return refuse(why, path, file.errorString());
    return true;
}

} // namespace

bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *why)
{
    if (path.isEmpty())
        return refuse(why, QStringLiteral("\"\""), QStringLiteral("no file name"));
    const QFileInfo info(path); // follows symbolic links (/dev/stdout)
    if (info.isDir())
        return refuse(why, path, QStringLiteral("it is a folder"));
    if (info.exists() && !info.isFile())
        return writeDirect(path, bytes, why);
    return writeReplacing(path, bytes, why);
}

} // namespace kx
