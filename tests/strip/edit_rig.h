// The strip editors' tests: the window synchronised with the simulated
// machine (StripRig), the write frames it received as payloads, and builders
// of the payloads each command should carry.
#pragma once

#include "tests/strip/strip_rig.h"

namespace kx::test {

inline QByteArray payload(std::initializer_list<int> bytes)
{
    QByteArray p;
    for (int b : bytes)
        p.append(char(uint8_t(b)));
    return p;
}
inline QByteArray hpf(int ch, int type, int f, int slope, int off)
{
    return payload({0x05, 0x06, ch, type, f & 0xFF, f >> 8, slope, off});
}
inline QByteArray lpf(int ch, int type, int f, int slope, int off)
{
    return payload({0x05, 0x07, ch, type, f & 0xFF, f >> 8, slope, off});
}
inline QByteArray highShelf(int ch, int f, int g) { return payload({0x05, 0x51, ch, f & 0xFF, f >> 8, g}); }
inline QByteArray lowShelf(int ch, int f, int g) { return payload({0x05, 0x52, ch, f & 0xFF, f >> 8, g}); }
inline QByteArray volume(int ch, int v) { return payload({0x05, 0x04, ch, v & 0xFF, v >> 8}); }
inline QByteArray mute(int ch, int m) { return payload({0x05, 0x05, ch, m}); }
inline QByteArray delay(int ch, int d) { return payload({0x05, 0x09, ch, d & 0xFF, d >> 8}); }
inline QByteArray phase(int ch, int p) { return payload({0x05, 0x0A, ch, p}); }
inline QByteArray bypass(int ch, int on) { return payload({0x05, 0x0B, ch, on}); }
inline QByteArray master(int v) { return payload({0x05, 0x0D, v & 0xFF, v >> 8}); }
inline QByteArray eqBand(int ch, int b, int f, int g, int q)
{
    return payload({0x05, 0x08, ch, b, f & 0xFF, f >> 8, g & 0xFF, g >> 8, q});
}

struct EditRig : StripRig {
    // Write frames received so far (read requests and barriers left out),
    // once everything sent before has arrived.
    QList<QByteArray> writes()
    {
        QList<QByteArray> w;
        for (const QByteArray &f : frames())
            if (!f.isEmpty() && uint8_t(f[0]) == proto::kWrite)
                w << f;
        return w;
    }
    // Forgets what was received (after what is in flight has arrived).
    void clear() { settle(); }
};

inline QString hexList(const QList<QByteArray> &frames)
{
    QStringList s;
    for (const QByteArray &f : frames)
        s << QString::fromLatin1(f.toHex(' '));
    return s.join(QStringLiteral(" | "));
}

} // namespace kx::test

// Compares frame lists and shows both in hex on failure.
#define KX_COMPARE_FRAMES(actual, expected)                                                                    \
    do {                                                                                                       \
        const auto a_ = (actual);                                                                              \
        const auto e_ = (expected);                                                                            \
        QVERIFY2(a_ == e_, qPrintable(QStringLiteral("\n  got      %1\n  expected %2")                        \
                                          .arg(kx::test::hexList(a_), kx::test::hexList(e_))));                \
    } while (0)
