// `kestrix-console --diff A B`: two scene images compared field by field,
// printed one line a differing field, without a window or a port.
#pragma once

#include <QString>
#include <QStringList>

namespace kx {

constexpr int kDiffAgree = 0;
constexpr int kDiffDiffer = 1;
constexpr int kDiffRefused = 2;

// A and B are .SCE files or FILE.ALL:N. The lines (English, channels named
// by A's roles) go to `lines`; on kDiffRefused, `why` says which file and
// what is wrong in one line.
int runDiffCommand(const QString &a, const QString &b, QStringList *lines, QString *why);

} // namespace kx
