// Small helpers of the simulated machine's files: payload bytes and the
// 16-byte names of the machine and its scenes.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace kx::sim::bytes {

constexpr int kNameLen = 16;

inline uint8_t b(const QByteArray &p, int i) { return uint8_t(p[i]); }
inline uint16_t le16(const QByteArray &p, int i) { return uint16_t(b(p, i) | (b(p, i + 1) << 8)); }

// An empty scene slot's name as reported.
inline QByteArray emptyName() { return QByteArray(kNameLen, char(0xFF)); }

inline QByteArray paddedName(const QByteArray &name)
{
    QByteArray n = name.left(kNameLen);
    n.append(QByteArray(kNameLen - n.size(), char(0)));
    return n;
}

} // namespace kx::sim::bytes
