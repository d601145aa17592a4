// The bits of PDF's content syntax the sheet's writer and its paint engine
// both write: numbers, points, colours and two-byte codes.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <cmath>

namespace kx::pdf {

// A number as PDF writes it: at most `decimals` places, no trailing zeros.
inline void put(QByteArray &out, double v, int decimals = 2)
{
    static const long long scale[] = {1, 10, 100, 1000};
    if (!std::isfinite(v))
        v = 0;
    long long n = std::llround(v * double(scale[decimals]));
    char buf[32];
    int at = sizeof buf;
    buf[--at] = ' ';
    const bool negative = n < 0;
    if (negative)
        n = -n;
    long long whole = n / scale[decimals];
    long long part = n % scale[decimals];
    int places = decimals;
    while (places > 0 && part % 10 == 0) {
        part /= 10;
        --places;
    }
    if (places > 0) {
        for (int k = 0; k < places; ++k) {
            buf[--at] = char('0' + part % 10);
            part /= 10;
        }
        buf[--at] = '.';
    }
    do {
        buf[--at] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative && (n != 0))
        buf[--at] = '-';
    out.append(buf + at, int(sizeof buf) - at);
}

inline void putPoint(QByteArray &out, const QPointF &p)
{
    put(out, p.x());
    put(out, p.y());
}

inline void putColour(QByteArray &out, const QColor &c, const char *op)
{
    put(out, c.redF(), 3);
    put(out, c.greenF(), 3);
    put(out, c.blueF(), 3);
    out += op;
    out += '\n';
}

inline void putHex16(QByteArray &out, quint32 v)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += kHex[(v >> 12) & 15];
    out += kHex[(v >> 8) & 15];
    out += kHex[(v >> 4) & 15];
    out += kHex[v & 15];
}

} // namespace kx::pdf
