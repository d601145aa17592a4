// Writing a file the user named as an output (-o OUT, a save dialog's
// choice), the same way for every command.
#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

// Writes `bytes` to `path` in one piece.
//
// A new file or an existing regular file is written beside the target and
// renamed over it only when every byte reached the disc (QSaveFile, flushed
// and its size counted: a full disc or a file-size limit leaves the old file
// as it was).
//
// An existing target that is not a regular file (a character device such as
// /dev/null or /dev/full, a FIFO, /dev/stdout on a pipe) is opened and
// written directly, never renamed over; a short write or a failed flush is a
// failure. A folder is refused.
//
// False with a one-line reason naming the path in `why`.
bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *why);

} // namespace kx
